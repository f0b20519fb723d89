// Writing JPEG files with libjpeg's own compressor: the tests' fixtures, the fuzzers' seeds
// and the benchmarks' pictures all come from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

struct JpegLayout {
  enum class Colours {
    kYCbCr,          // the usual colour JPEG
    kRgb,            // red, green and blue stored as they are (Adobe marker, transform 0)
    kGreyscale,      // one component: the pixel's luma, (299 red + 587 green + 114 blue) / 1000
    kCmyk,           // four inks, from the plain multiplicative model (see below)
    kYcck,           // the same inks, stored as YCC and black (Adobe marker, transform 2)
    kTwoComponents,  // red and green alone: a file no viewer can show, for testing refusals
  };
  Colours colours = Colours::kYCbCr;
  int quality = 90;
  bool progressive = false;
  unsigned restart_interval = 0;  // MCUs between restart markers; 0 for none
  // CMYK and YCCK only: write Adobe's APP14 marker and store the inks inverted (255 = no
  // ink), as Adobe's programs do; without it the inks are stored plainly.
  bool adobe_marker = true;
  size_t comment_size = 0;  // a comment segment of this many bytes (at most 65533)
};

// CMYK inks for a pixel are black = 255 - max(red, green, blue) and, for each of cyan,
// magenta, yellow, the amount that makes (255 - ink)(255 - black) / 255 the pixel's red,
// green or blue again.
std::vector<uint8_t> EncodeJpeg(const Image& image, const JpegLayout& layout = {});
