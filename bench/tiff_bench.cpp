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

struct Reader {
  const uint8_t* data;
  uint64_t size, at;
};

tmsize_t Read(thandle_t h, void* out, tmsize_t n) {
  Reader& r = *static_cast<Reader*>(h);
  const uint64_t count = std::min<uint64_t>(uint64_t(n), r.size - std::min(r.at, r.size));
  std::memcpy(out, r.data + r.at, size_t(count));
  r.at += count;
  return tmsize_t(count);
}
tmsize_t Write(thandle_t, void*, tmsize_t) {
  return 0;
}
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  Reader& r = *static_cast<Reader*>(h);
  r.at = (whence == SEEK_CUR ? r.at : whence == SEEK_END ? r.size : 0) + offset;
  return r.at;
}
int Close(thandle_t) {
  return 0;
}
toff_t Size(thandle_t h) {
  return static_cast<Reader*>(h)->size;
}
int Map(thandle_t h, void** base, toff_t* size) {
  *base = const_cast<uint8_t*>(static_cast<Reader*>(h)->data);
  *size = static_cast<Reader*>(h)->size;
  return 1;
}
void Unmap(thandle_t, void*, toff_t) {}

void BM_LibtiffFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TiffBytes(int(state.range(0)));
  Buffer<uint32_t> raster = buffer_new<uint32_t>(size_t(kBenchWidth) * kBenchHeight);
  for (auto _ : state) {
    Reader reader{bytes.data(), bytes.size(), 0};
    TIFF* tif = TIFFClientOpen("", "r", &reader, Read, Write, Seek, Close, Size, Map, Unmap);
    TIFFReadRGBAImageOriented(tif, kBenchWidth, kBenchHeight, raster.get(), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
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
