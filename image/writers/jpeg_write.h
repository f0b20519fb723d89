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
  // The JFIF header's pixel density: unit 0 (an aspect ratio only), 1 (dots per inch) or 2
  // (dots per centimetre).
  int density_unit = 0;
  unsigned x_density = 1, y_density = 1;
  // APP1 segments written after the JFIF header, each as given (an EXIF block, say).
  std::vector<std::vector<uint8_t>> app1;
};

// CMYK inks for a pixel are black = 255 - max(red, green, blue) and, for each of cyan,
// magenta, yellow, the amount that makes (255 - ink)(255 - black) / 255 the pixel's red,
// green or blue again.
std::vector<uint8_t> EncodeJpeg(const Image& image, const JpegLayout& layout = {});

// An EXIF block as a camera writes it into an APP1 segment: "Exif", two zero bytes, a TIFF
// header (little-endian "II" or big-endian "MM") and its first directory, IFD0, holding in tag
// order Make ("Sonigraf", its text after the directory), Orientation (one SHORT, `orientation`
// as given, even outside 1-8), XResolution (72/1, after the directory) and the pointer to an
// EXIF directory with the EXIF version. The layout is fixed, so that tests can damage a known
// byte: see ExifBlockLayout.
std::vector<uint8_t> ExifBlock(int orientation, bool big_endian = false);

// Where ExifBlock puts things, counted from the block's first byte ("Exif").
struct ExifBlockLayout {
  static constexpr size_t kByteOrder = 6;      // "II" or "MM"
  static constexpr size_t kIfd0Offset = 10;    // the 4-byte offset of IFD0 from the TIFF header
  static constexpr size_t kIfd0 = 14;          // IFD0's entry count (2 bytes)
  static constexpr size_t kEntry = kIfd0 + 2;  // entry i at kEntry + 12 i: tag, type, count, value
  static constexpr size_t kOrientationEntry = kEntry + 12;  // the second entry
  static constexpr size_t kEnd = 104;                       // the block's size
};
