// Writing TIFF files with libtiff's own writer: the tests' fixtures, the fuzzers' seeds and the
// benchmarks' pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

// A TIFF's first page, its samples exactly as the file stores them.
struct TiffSamples {
  enum class Colours { kMinIsWhite, kMinIsBlack, kRgb, kPalette, kCmyk, kYCbCr };
  enum class Extra { kNone, kAssociatedAlpha, kUnassociatedAlpha, kUnspecified };
  Colours colours = Colours::kRgb;
  int bits = 8;                // per sample: 1, 2, 4, 8 or 16
  int samples = 3;             // per pixel, the extra one included
  Extra extra = Extra::kNone;  // what the last sample is, when there is one beyond the colours
  // libtiff's compression codes: 1 none, 5 LZW, 8 Deflate, 7 JPEG (its quality below), 32773
  // PackBits. kYCbCr is written through JPEG, from RGB samples.
  int compression = 1;
  int jpeg_quality = 90;
  bool planes = false;     // each sample in a plane of its own
  int tile = 0;            // tiles of tile x tile pixels (a multiple of 16); 0: strips
  int rows_per_strip = 0;  // 0: libtiff's choice
  int orientation = 1;
  int width = 0, height = 0;
  // Row after row from the top, each pixel's samples in the file's order, each below 2^bits.
  std::vector<uint16_t> values;
  // kPalette: 3 * 2^bits 16-bit entries, all the reds, then the greens, then the blues.
  std::vector<uint16_t> palette;
  // XResolution and YResolution, written when either is not 0, with ResolutionUnit (1 none,
  // 2 inch, 3 centimetre; 0 writes no unit).
  float x_resolution = 0, y_resolution = 0;
  int resolution_unit = 0;
  bool second_page = false;  // a second page of other pixels follows the first
  bool big_endian = false;   // "MM" rather than "II"
  // The directory's SubfileType, written when not 0: 1 a reduced-resolution copy (a thumbnail),
  // 2 a page of many, 4 a transparency mask.
  uint32_t subfile_type = 0;
};

std::vector<uint8_t> EncodeTiff(const TiffSamples& samples);

// A TIFF of one directory for each of `pages`, in order (their byte order the first's).
std::vector<uint8_t> EncodeTiffPages(const std::vector<TiffSamples>& pages);

// An 8-bit RGB TIFF of the picture (the pixel word's top byte unused), in strips of
// `rows_per_strip` rows, compressed with libtiff's `compression` code.
std::vector<uint8_t> EncodeTiff(const Image& image, int compression = 1, int rows_per_strip = 0);
