// Shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "image/image.h"

class ExactCopy {
 public:
  ExactCopy(const uint8_t* data, size_t size) : bytes_(new uint8_t[size]) {
    if (size) std::memcpy(bytes_.get(), data, size);
  }
  const uint8_t* data() const { return bytes_.get(); }
  uint8_t* data() { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

// Reads every pixel word of the picture, so that a sanitizer sees a picture whose size does
// not match its allocation.
inline void TouchPixels(const Image& image) {
  uint32_t fold = 0;
  for (size_t i = 0; i < image.pixel_count(); ++i) fold ^= image.pixels[i];
  volatile uint32_t sink = fold;
  (void)sink;
}
