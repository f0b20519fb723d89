// Benchmarks of the picture-to-samples path on a 4000 x 3000 picture.
//
//   BM_BuildWaveform/<channel>   time per pixel in the "per_pixel" counter
//   BM_PlainRead vs BM_LoadTarga the Targa loader against reading the same file's bytes
//   BM_ScaleToSmall              scaling the picture to the Small listening size (320 x 240),
//                                to set against BM_DecodeJpeg of the same picture: scaling a
//                                photo should cost a small part of opening it
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "image/image_load.h"
#include "image/scale.h"
#include "image/targa.h"
#include "image/writers/targa_write.h"
#include "sound/preferences.h"
#include "sound/waveform.h"

namespace {

// The waveform's rows into samples that are already in memory, each vector width in turn
// (0 plain, 1 AVX2, 2 AVX-512; a width the processor lacks runs the next narrower one).
void BM_Waveform(benchmark::State& state) {
  const Image& image = BenchPicture();
  const int32_t channel = int32_t(state.range(0));
  const VectorWidth asked = VectorWidth(state.range(1));
  if (UseVectorWidth(asked) != asked) state.SetLabel("not at hand: a narrower width ran");
  Buffer<uint16_t> samples = buffer_new<uint16_t>(image.pixel_count());
  for (auto _ : state) {
    WaveformBuilder builder(image.width, image.height, channel, kAlternate, samples.get());
    for (int32_t y = 0; y < image.height; ++y) {
      builder.AddRow(image.pixels.get() + size_t(y) * size_t(image.width));
    }
    benchmark::DoNotOptimize(builder.Offset());
  }
  UseVectorWidth(VectorWidth::kAvx512);
  // Seconds per pixel; shown with an SI prefix, so "1.2n" reads 1.2 ns a pixel.
  state.counters["per_pixel"] =
      benchmark::Counter(double(image.pixel_count()) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Waveform)
    ->ArgNames({"channel", "width"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

const std::string& TargaFile() {
  return BenchFile(".tga", EncodeTarga(BenchPicture()));
}

// The floor for any loader: the file's bytes from the page cache into a fresh buffer, from
// plain malloc (/0) or from the same huge-page buffers the loaders use (/1).
void BM_PlainRead(benchmark::State& state) {
  const std::string& path = TargaFile();
  const bool huge_pages = state.range(0) == 1;
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    Buffer<uint8_t> buffer(huge_pages
                               ? buffer_new<uint8_t>(size_t(size))
                               : Buffer<uint8_t>(static_cast<uint8_t*>(malloc(size_t(size)))));
    size_t done = 0;
    while (done < size_t(size)) done += size_t(read(fd, buffer.get() + done, size_t(size) - done));
    close(fd);
    benchmark::DoNotOptimize(buffer.get());
  }
}
BENCHMARK(BM_PlainRead)->ArgName("huge_pages")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadTarga(benchmark::State& state) {
  const std::string& path = TargaFile();
  for (auto _ : state) {
    ImagePtr image = image_load(path.c_str());
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_LoadTarga)->Unit(benchmark::kMillisecond);

void BM_ScaleToSmall(benchmark::State& state) {
  const Image& image = BenchPicture();
  const PictureSize small = FitInside(image.width, image.height, 320, 240);
  for (auto _ : state) {
    ImagePtr scaled = ScaleImage(image, small);
    benchmark::DoNotOptimize(scaled->pixels.get());
  }
  state.counters["per_pixel"] =
      benchmark::Counter(double(image.pixel_count()) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScaleToSmall)->Unit(benchmark::kMillisecond);

}  // namespace
