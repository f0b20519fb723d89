// Writing HEIC and AVIF files with libheif's own encoders (x265 and aom): the tests' fixtures,
// the fuzzers' seeds and the benchmarks' pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

struct HeifLayout {
  enum class Codec { kHevc, kAv1 };  // HEIC or AVIF
  Codec codec = Codec::kHevc;
  int quality = 90;    // 0-100
  bool alpha = false;  // the pixel word's top byte as alpha; else every pixel opaque
  // How the picture is to be turned to be seen, 1-8 as image/orientation.h gives them, written
  // as rotation and mirroring boxes; the picture given is the one stored.
  int orientation = 1;
  bool premultiplied = false;  // the colours marked as already multiplied by alpha
  // Per sample: 8, or 10 (each 8-bit value v stored as v * 1023 / 255, rounded). Debian's aom
  // fails to encode 10-bit pictures: 10 bits are for HEIC.
  int bits = 8;
};

std::vector<uint8_t> EncodeHeif(const Image& image, const HeifLayout& layout = {});
