// Benchmarks of the picture-to-samples path on a 4000 x 3000 picture.
//
//   BM_BuildWaveform/<channel>   time per pixel in the "per_pixel" counter
//   BM_PlainRead vs BM_LoadTarga the Targa loader against reading the same file's bytes
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "image/targa.h"
#include "image/targa_write.h"
#include "sound/preferences.h"
#include "sound/waveform.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photograph-like picture: smooth gradients with a little noise, so that the values vary.
const Image& Picture() {
  static ImagePtr image = [] {
    ImagePtr p = image_create(kWidth, kHeight);
    std::mt19937 random(1);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t noise = random() & 15;
        const uint32_t r = (x * 255 / kWidth + noise) & 255, g = (y * 255 / kHeight) & 255;
        const uint32_t b = ((x + y) / 32 + noise) & 255;
        p->pixels[size_t(y) * kWidth + x] = r << 16 | g << 8 | b;
      }
    }
    return p;
  }();
  return *image;
}

void BM_BuildWaveform(benchmark::State& state) {
  const Image& image = Picture();
  const int32_t channel = int32_t(state.range(0));
  for (auto _ : state) {
    SampleBlock block = BuildWaveform(image, channel, kAlternate);
    benchmark::DoNotOptimize(block.samples.get());
  }
  // Seconds per pixel; shown with an SI prefix, so "1.2n" reads 1.2 ns a pixel.
  state.counters["per_pixel"] =
      benchmark::Counter(double(image.pixel_count()) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildWaveform)->ArgName("channel")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

bool targa_written = false;

const std::string& TargaFile() {
  static std::string path = [] {
    targa_written = true;
    std::string p = "/tmp/sonigraf-bench-" + std::to_string(getpid()) + ".tga";
    WriteFileBytes(p, EncodeTarga(Picture()));
    return p;
  }();
  return path;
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
    Buffer<uint8_t> buffer(huge_pages ? buffer_new<uint8_t>(size_t(size))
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
    ImagePtr image = LoadTarga(path.c_str());
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_LoadTarga)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (targa_written) unlink(TargaFile().c_str());
  return 0;
}
