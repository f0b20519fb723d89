// The BMP loader against SDL's, on the 4000 x 3000 picture as a 24-bit BMP, bottom row first,
// as Windows tools write it.
//
//   BM_SdlLoadBmp  SDL 2 reading the bytes from memory into a surface of its own: a library's
//                  own decoding into memory (it refuses many of the files ours reads)
//   BM_CopyPixels  the file's pixel bytes copied into a fresh buffer of the picture's size:
//                  the floor for any loader
//   BM_DecodeBmp   our decoder on the same bytes: a fresh Image, each row packed into pixel
//                  words
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "image/bmp.h"
#include "image/writers/bmp_write.h"

namespace {

const std::vector<uint8_t>& BmpBytes() {
  static const std::vector<uint8_t> bytes = EncodeBmp(BenchPicture());
  return bytes;
}

void BM_SdlLoadBmp(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BmpBytes();
  for (auto _ : state) {
    SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    benchmark::DoNotOptimize(surface->pixels);
    SDL_FreeSurface(surface);
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_SdlLoadBmp)->Unit(benchmark::kMillisecond);

void BM_CopyPixels(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BmpBytes();
  for (auto _ : state) {
    Buffer<uint8_t> copy = buffer_new<uint8_t>(bytes.size() - 54);
    std::memcpy(copy.get(), bytes.data() + 54, bytes.size() - 54);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_CopyPixels)->Unit(benchmark::kMillisecond);

void BM_DecodeBmp(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BmpBytes();
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenBmpRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeBmp)->Unit(benchmark::kMillisecond);

}  // namespace
