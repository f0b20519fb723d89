// The PNG loader against libpng alone, on a 4000 x 3000 8-bit RGB PNG (zlib level 6).
//
//   BM_LibpngFromMemory  libpng reading the bytes from memory into one row buffer that is
//                        thrown away, rows as stored: the floor for any loader
//   BM_DecodePng         our decoder on the same bytes: adds the Image and the packing of
//                        every row into pixel words
//   BM_LoadPng           image_load on the same bytes in a file: adds reading and recognising it
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "image/image_load.h"
#include "image/png.h"
#include "image/writers/png_write.h"

namespace {

const std::vector<uint8_t>& PngBytes() {
  static const std::vector<uint8_t> bytes = EncodePng(BenchPicture());
  return bytes;
}

struct Reader {
  const uint8_t* data;
  size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  Reader& reader = *static_cast<Reader*>(png_get_io_ptr(png));
  std::memcpy(out, reader.data + reader.position, count);
  reader.position += count;
}

void BM_LibpngFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = PngBytes();
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{bytes.data(), 0};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (uint32_t y = 0; y < png_get_image_height(png, info); ++y) {
      png_read_row(png, row.data(), nullptr);
      benchmark::DoNotOptimize(row.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LibpngFromMemory)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = PngBytes();
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenPngRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_LoadPng(benchmark::State& state) {
  const std::string& path = BenchFile(".png", PngBytes());
  for (auto _ : state) {
    ImagePtr image = image_load(path.c_str());
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

}  // namespace
