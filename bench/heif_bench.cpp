// The HEIF loader against libheif alone, on the 4000 x 3000 picture as HEIC (/0, x265's
// fastest preset, quality 90), as AVIF (/1, aom's fastest speed, quality 90) and as HEIC in a
// grid of 512 x 512 tiles, as phones store their photos (/2: 8 x 6 tiles, each coded on its
// own). Encoding them takes a while the first time they are asked for.
//
//   BM_LibheifFromMemory  libheif reading the bytes and decoding the primary image to
//                         interleaved RGB: the floor for any loader
//   BM_DecodeHeif         our decoder on the same bytes: adds a fresh Image and the packing
//                         of every row into pixel words
//   BM_HeifExtent         the part of it that reads, from the file's own boxes, what libheif
//                         would decode (every coded picture's size), before libheif is asked
#include <benchmark/benchmark.h>
#include <libheif/heif.h>

#include <vector>

#include "bench/bench_support.h"
#include "image/heif.h"
#include "image/heif_extent.h"
#include "image/writers/heif_write.h"

namespace {

const std::vector<uint8_t>& HeifBytes(int kind) {
  static const std::vector<uint8_t> files[3] = {
      EncodeHeif(BenchPicture(), {HeifLayout::Codec::kHevc}),
      EncodeHeif(BenchPicture(), {HeifLayout::Codec::kAv1}),
      EncodeHeifGrid(BenchPicture(), {512, 512}, {HeifLayout::Codec::kHevc}),
  };
  return files[kind];
}

void BM_LibheifFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = HeifBytes(int(state.range(0)));
  for (auto _ : state) {
    heif_context* context = heif_context_alloc();
    heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    int stride = 0;
    benchmark::DoNotOptimize(
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LibheifFromMemory)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_DecodeHeif(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = HeifBytes(int(state.range(0)));
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenHeifRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeHeif)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_HeifExtent(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = HeifBytes(int(state.range(0)));
  std::string why;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HeifDecodes(bytes.data(), bytes.size(), 16384, &why));
  }
}
BENCHMARK(BM_HeifExtent)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
