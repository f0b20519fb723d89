/*
 * Builds the shared inputs once, on first use, and supplies the program's main. BenchPicture feeds
 * BenchJpegBytes, and BenchFile records each path it hands out in ScratchFiles, whose files main
 * deletes after the benchmarks have run; the --write modes return before the benchmark library is
 * set up.
 */
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>

#include "image/writers/heif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/targa_write.h"

namespace {

std::map<std::string, std::string>& ScratchFiles() {
  static std::map<std::string, std::string> files;
  return files;
}

}  // namespace

const Image& BenchPicture() {
  static const ImagePtr image = [] {
    ImagePtr p = image_create(kBenchWidth, kBenchHeight);
    // The fixed seed gives each run the same pixels, so timings can be compared.
    std::mt19937 random(1);
    for (int y = 0; y < kBenchHeight; ++y) {
      for (int x = 0; x < kBenchWidth; ++x) {
        const uint32_t noise = random() & 15;
        // At x = 2000 the ramp gives 127, plus noise of 0 to 15; at the right edge 254 plus 15 is
        // 269, which the mask wraps to 13.
        const uint32_t r = (x * 255 / kBenchWidth + noise) & 255;
        const uint32_t g = (y * 255 / kBenchHeight) & 255;
        const uint32_t b = ((x + y) / 32 + noise) & 255;
        p->pixels[size_t(y) * kBenchWidth + x] = r << 16 | g << 8 | b;
      }
    }
    return p;
  }();
  return *image;
}

const std::vector<uint8_t>& BenchJpegBytes() {
  static const std::vector<uint8_t> bytes = EncodeJpeg(BenchPicture());
  return bytes;
}

const std::string& BenchFile(const std::string& suffix, const std::vector<uint8_t>& bytes) {
  // Only the first call for a suffix writes; later ones return that path whatever bytes they pass.
  // A map's entries stay put, so the returned reference holds as more are added.
  auto [entry, added] = ScratchFiles().try_emplace(suffix);
  if (added) {
    entry->second = "/tmp/sonigraf-bench-" + std::to_string(getpid()) + suffix;
    WriteFileBytes(entry->second, bytes);
  }
  return entry->second;
}

// `sonigraf_bench --write-jpeg PATH` (or --write-targa, --write-heic) writes the benchmarks'
// picture as a JPEG (or Targa, or HEIC) file to PATH and exits; bench/compare.sh uses them.
// Otherwise the benchmarks run.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-jpeg") == 0) {
    return WriteFileBytes(argv[2], BenchJpegBytes()) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-targa") == 0) {
    return WriteFileBytes(argv[2], EncodeTarga(BenchPicture())) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-heic") == 0) {
    return WriteFileBytes(argv[2], EncodeHeif(BenchPicture(), {HeifLayout::Codec::kHevc})) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [suffix, path] : ScratchFiles()) unlink(path.c_str());
  return 0;
}
