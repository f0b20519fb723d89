// The TIFF loader against libtiff alone, on the 4000 x 3000 picture as an 8-bit RGB TIFF, in
// libtiff's default strips, uncompressed (/1) and LZW-compressed (/5) as scanners write it.
//
//   BM_LibtiffFromMemory  libtiff's RGBA interface decoding the bytes, read from memory, into
//                         one raster allocated once: the floor for any loader
//   BM_DecodeTiff         our decoder on the same bytes: adds a fresh Image (the raster it
//                         decodes into) and our put step instead of libtiff's
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "bench/bench_support.h"
#include "image/tiff.h"
#include "image/writers/tiff_write.h"

namespace {

const std::vector<uint8_t>& TiffBytes(int compression) {
  static std::map<int, std::vector<uint8_t>> files;
  auto [entry, added] = files.try_emplace(compression);
  if (added) entry->second = EncodeTiff(BenchPicture(), compression);
  return entry->second;
}

void BM_LibtiffFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TiffBytes(int(state.range(0)));
  Buffer<uint32_t> raster = buffer_new<uint32_t>(size_t(kBenchWidth) * kBenchHeight);
  for (auto _ : state) {
    const TiffPtr tif = OpenTiffBytes(bytes.data(), bytes.size());
    TIFFReadRGBAImageOriented(tif.get(), kBenchWidth, kBenchHeight, raster.get(),
                              ORIENTATION_TOPLEFT, 1);
    benchmark::DoNotOptimize(raster.get());
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LibtiffFromMemory)
    ->ArgName("compression")
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

void BM_DecodeTiff(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TiffBytes(int(state.range(0)));
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenTiffRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeTiff)->ArgName("compression")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
