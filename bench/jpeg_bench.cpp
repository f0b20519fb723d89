// The JPEG loader against the library alone, on a 4000 x 3000 colour JPEG.
//
//   BM_LibjpegFromMemory  libjpeg-turbo decoding the bytes from memory (jpeg_mem_src) into one
//                         row buffer that is thrown away: the floor for any loader
//   BM_DecodeJpeg         our decoder on the same bytes: adds our source manager's copies, the
//                         Image and the packing of every row into pixel words
//   BM_LoadJpeg           image_load on the same bytes in a file: adds reading and recognising it
//   BM_DecodeJpegExif/<o> our decoder on the picture with an EXIF block of orientation o: 1
//                         adds only reading the block; 6, a photo stored sideways, decodes
//                         the stored picture whole and turns it
#include <benchmark/benchmark.h>
#include <unistd.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "image/image_load.h"
#include "image/jpeg.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/targa_write.h"

namespace {

const std::string& JpegFile() {
  return BenchFile(".jpg", BenchJpegBytes());
}

void BM_LibjpegFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BenchJpegBytes();
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<JSAMPLE> row(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height) {
      jpeg_read_scanlines(&cinfo, rows, 1);
      benchmark::DoNotOptimize(row.data());
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LibjpegFromMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BenchJpegBytes();
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenJpegRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_LoadJpeg(benchmark::State& state) {
  const std::string& path = JpegFile();
  for (auto _ : state) {
    ImagePtr image = image_load(path.c_str());
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeJpegExif(benchmark::State& state) {
  static std::vector<uint8_t> files[9];
  const int orientation = int(state.range(0));
  std::vector<uint8_t>& bytes = files[orientation];
  if (bytes.empty()) {
    JpegLayout layout;
    layout.app1 = {ExifBlock(orientation)};
    bytes = EncodeJpeg(BenchPicture(), layout);
  }
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenJpegRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeJpegExif)->ArgName("orientation")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
