// Small helpers shared by the test suites: scratch folders and pictures made in code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A width x height picture whose pixel (x, y) is pixel(x, y).
ImagePtr MakeImage(int width, int height, const std::function<uint32_t(int, int)>& pixel);

// A picture of reproducible noise.
ImagePtr NoiseImage(int width, int height, uint32_t seed);

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
