#include "tests/support/test_support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonigraf-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ImagePtr MakeImage(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
  ImagePtr image = image_create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->pixels[size_t(y) * size_t(width) + x] = pixel(x, y);
  }
  return image;
}

ImagePtr NoiseImage(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  return MakeImage(width, height, [&](int, int) { return uint32_t(random()) & 0xFFFFFF; });
}

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red << 16 | green << 8 | blue;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}
