// The resolution each kind of file states, as the rows carry it for text recognition: in dots
// per inch, converted as Leptonica (the tesseract command's picture reader) converts it, so
// that a recogniser given our rows sees the resolution `tesseract PICTURE -` sees. Each file
// is opened as the program opens it, from a file, and turned where its orientation says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_load.h"
#include "image/writers/bmp_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Jpeg(int unit, unsigned x, unsigned y, int orientation = 1) {
  JpegLayout layout;
  layout.density_unit = unit;
  layout.x_density = x, layout.y_density = y;
  if (orientation != 1) layout.app1 = {ExifBlock(orientation)};
  return EncodeJpeg(*NoiseImage(9, 5, 1), layout);
}

Bytes Png(int unit, uint32_t x, uint32_t y) {
  PngLayout layout;
  layout.phys_unit = unit;
  layout.x_per_unit = x, layout.y_per_unit = y;
  return EncodePng(*NoiseImage(9, 5, 1), layout);
}

Bytes Bmp(int header_size, int32_t x, int32_t y) {
  BmpSamples s;
  s.header_size = header_size, s.width = 9, s.height = 5, s.values.assign(45, 0x123456);
  s.x_per_metre = x, s.y_per_metre = y;
  return EncodeBmp(s);
}

Bytes Tiff(int unit, float x, float y, int orientation = 1) {
  TiffSamples s;
  s.width = 9, s.height = 5, s.values.assign(9 * 5 * 3, 100);
  s.resolution_unit = unit, s.x_resolution = x, s.y_resolution = y;
  s.orientation = orientation;
  return EncodeTiff(s);
}

}  // namespace

TEST(Resolution, EachKindCarriesWhatItsFileStates) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t x, y;  // dots per inch, worked out by hand
  } cases[] = {
      {"JPEG, dots per inch", Jpeg(1, 300, 150), 300, 150},
      {"JPEG, dots per cm", Jpeg(2, 118, 59), 300, 150},    // 299.72, 149.86
      {"JPEG, dots per cm, rounded", Jpeg(2, 1, 2), 3, 5},  // 2.54, 5.08
      {"JPEG, an aspect ratio only", Jpeg(0, 3, 2), 0, 0},
      {"JPEG, dots per inch, turned 90 degrees", Jpeg(1, 300, 150, 6), 150, 300},
      {"JPEG, dots per inch, transposed", Jpeg(1, 300, 150, 5), 150, 300},
      {"JPEG, dots per inch, mirrored", Jpeg(1, 300, 150, 2), 300, 150},
      {"JPEG, dots per inch, turned 180 degrees", Jpeg(1, 300, 150, 3), 300, 150},
      {"PNG, pixels per metre", Png(1, 11811, 5906), 300, 150},  // 300.0, 150.01
      {"PNG, 72 dpi", Png(1, 2835, 2835), 72, 72},               // 72.01
      {"PNG, an aspect ratio only", Png(0, 3, 2), 0, 0},
      {"PNG, no pHYs", EncodePng(*NoiseImage(9, 5, 1)), 0, 0},
      {"BMP, pixels per metre", Bmp(40, 11811, 5906), 300, 150},
      {"BMP, under 1 dpi", Bmp(124, 20, 19), 1, 0},  // 0.508, 0.483
      {"BMP, none stated", Bmp(40, 0, 0), 0, 0},
      {"BMP, a negative resolution", Bmp(40, -11811, 5906), 0, 150},
      {"BMP, OS/2 1.x: no room for one", Bmp(12, 0, 0), 0, 0},
      // Leptonica 1.82 drops the fraction of dots per inch, and rounds those from centimetres.
      {"TIFF, dots per inch", Tiff(2, 300.7f, 72.4f), 300, 72},
      {"TIFF, dots per cm", Tiff(3, 28.35f, 47.24f), 72, 120},  // 72.009, 119.99
      {"TIFF, no unit", Tiff(1, 300.7f, 150.2f), 300, 150},
      {"TIFF, the default unit", Tiff(0, 200, 100), 200, 100},
      {"TIFF, beyond 2^29", Tiff(2, 1e9f, 5), 0, 0},
      {"TIFF, none stated", Tiff(0, 0, 0), 0, 0},
      {"TIFF, turned 90 degrees", Tiff(2, 300, 150, 6), 150, 300},
      {"TIFF, mirrored", Tiff(2, 300, 150, 4), 300, 150},
      {"Targa", EncodeTarga(*NoiseImage(9, 5, 1)), 0, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File(std::string("picture") + (c.bytes[0] == 0 ? ".tga" : ""));
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    std::unique_ptr<RowSource> rows = OpenPicture(path.c_str());
    ASSERT_NE(rows, nullptr) << c.what;
    EXPECT_EQ(rows->x_resolution(), c.x) << c.what;
    EXPECT_EQ(rows->y_resolution(), c.y) << c.what;
  }
}
