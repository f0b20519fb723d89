// Writing PNG files with libpng's own writer: the tests' fixtures, the fuzzers' seeds and
// the benchmarks' pictures all come from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

// A PNG's samples exactly as the file stores them, for fixtures of every colour type and
// bit depth.
struct PngSamples {
  enum class Colours { kGrey, kGreyAlpha, kRgb, kRgba, kPalette };
  Colours colours = Colours::kRgb;
  int bit_depth = 8;  // 1, 2, 4, 8 or 16, as the colour type allows
  int width = 0, height = 0;
  // Row after row, each pixel's channels in the file's order (grey or index, red, green,
  // blue, alpha); each value below 2^bit_depth.
  std::vector<uint16_t> values;
  std::vector<uint32_t> palette;  // pixel words, for kPalette
  // A tRNS chunk: for kPalette the alpha of the first palette entries; for kGrey and kRgb
  // the one grey (or red, green, blue) value that is transparent. Empty: no tRNS chunk.
  std::vector<uint16_t> transparency;
  bool interlaced = false;

  // Values per pixel: 1 for grey and palette indices, 2 for grey with alpha, 3 or 4 for RGB
  // without and with alpha.
  int channels() const;
};

std::vector<uint8_t> EncodePng(const PngSamples& samples);

struct PngLayout {
  bool alpha = false;  // RGBA, with the pixel word's top byte as alpha; else RGB
  bool interlaced = false;
  int compression = 6;  // zlib's level, 0-9
  // A pHYs chunk: pixels per unit across and down, the unit 1 (the metre) or 0 (none: an
  // aspect ratio only). A unit of -1 writes no pHYs chunk.
  int phys_unit = -1;
  uint32_t x_per_unit = 0, y_per_unit = 0;
};

// An 8-bit RGB (or RGBA) PNG of the picture.
std::vector<uint8_t> EncodePng(const Image& image, const PngLayout& layout = {});

// Sets each chunk's CRC to match its type and data, from the signature on, stopping where a
// chunk would run past the end: for fixtures whose bytes were changed on purpose, and for
// the fuzzer, whose changes would otherwise nearly all end at the first CRC check.
void FixPngCrcs(uint8_t* png, size_t size);
