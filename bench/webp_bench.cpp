// The WebP loader against libwebp alone, on a 4000 x 3000 lossy WebP (quality 90).
//
//   BM_LibwebpFromMemory  libwebp decoding the bytes into one BGRA buffer, allocated once and
//                         thrown away: the floor for any loader
//   BM_DecodeWebp         our decoder on the same bytes: adds the demuxer, a fresh buffer for
//                         the frame, and the copy of its rows into a fresh Image
//   BM_LoadWebp           image_load on the same bytes in a file: adds reading and recognising it
#include <benchmark/benchmark.h>
#include <webp/decode.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "image/image_load.h"
#include "image/webp.h"
#include "image/writers/webp_write.h"

namespace {

const std::vector<uint8_t>& WebpBytes() {
  static const std::vector<uint8_t> bytes = EncodeWebp(BenchPicture());
  return bytes;
}

void BM_LibwebpFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = WebpBytes();
  const size_t stride = 4 * size_t(kBenchWidth);
  std::vector<uint8_t> pixels(stride * size_t(kBenchHeight));
  for (auto _ : state) {
    WebPDecodeBGRAInto(bytes.data(), bytes.size(), pixels.data(), pixels.size(), int(stride));
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LibwebpFromMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeWebp(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = WebpBytes();
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenWebpRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeWebp)->Unit(benchmark::kMillisecond);

void BM_LoadWebp(benchmark::State& state) {
  const std::string& path = BenchFile(".webp", WebpBytes());
  for (auto _ : state) {
    ImagePtr image = image_load(path.c_str());
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_LoadWebp)->Unit(benchmark::kMillisecond);

}  // namespace
