// Writing BMP files of every kind the loader reads, by hand (no library writes them all): the
// tests' fixtures and the fuzzers' seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

// A BMP's pixels exactly as the file stores them.
struct BmpSamples {
  enum class Compression { kNone, kRunLength, kBitFields, kAlphaBitFields };
  int header_size = 40;  // 12, 16, 40, 52, 56, 64, 108 or 124
  int bits = 24;         // 1, 2, 4, 8, 16, 24 or 32
  // Run length: RLE8 at 8 bits, RLE4 at 4. Bit fields: the masks after a 40-byte header, or in
  // a longer one.
  Compression compression = Compression::kNone;
  int width = 0, height = 0;
  bool top_first = false;  // a negative height (not in a 12-byte header)
  // Row after row from the top, each pixel's palette index or its value as stored (16, 24 or
  // 32 bits, read little-endian).
  std::vector<uint32_t> values;
  std::vector<uint32_t> palette;  // pixel words, as many entries as the file holds
  bool colours_used = true;       // the header says how many; else 0 (meaning 2^bits)
  // Red, green, blue, alpha: written where the header or the bit-field compression has room.
  uint32_t masks[4] = {0, 0, 0, 0};
  int32_t x_per_metre = 0, y_per_metre = 0;
  // When not empty, written as the pixel data instead of the values (a run-length stream made
  // by hand, say).
  std::vector<uint8_t> pixel_bytes;
};

std::vector<uint8_t> EncodeBmp(const BmpSamples& samples);

// A 24-bit BMP of the picture, bottom row first, as Windows tools write it.
std::vector<uint8_t> EncodeBmp(const Image& image);
