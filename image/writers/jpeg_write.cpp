// The writer runs on pictures made by our own code, so a compressor error is a mistake in
// that code: it keeps the library's default handling (message and exit).
#include "image/writers/jpeg_write.h"

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE and size_t declared before it
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using Colours = JpegLayout::Colours;

struct Format {
  J_COLOR_SPACE input;   // what we hand the compressor
  J_COLOR_SPACE stored;  // what it writes
  int components;
};

Format FormatOf(Colours colours) {
  switch (colours) {
    case Colours::kRgb:
      return {JCS_RGB, JCS_RGB, 3};
    case Colours::kGreyscale:
      return {JCS_GRAYSCALE, JCS_GRAYSCALE, 1};
    case Colours::kCmyk:
      return {JCS_CMYK, JCS_CMYK, 4};
    case Colours::kYcck:
      return {JCS_CMYK, JCS_YCCK, 4};
    case Colours::kTwoComponents:
      return {JCS_UNKNOWN, JCS_UNKNOWN, 2};
    case Colours::kYCbCr:
      break;
  }
  return {JCS_RGB, JCS_YCbCr, 3};
}

// One pixel's components in the order the compressor takes them.
void PutPixel(uint32_t word, const JpegLayout& layout, uint8_t* out) {
  const uint32_t red = (word >> 16) & 255, green = (word >> 8) & 255, blue = word & 255;
  switch (layout.colours) {
    case Colours::kYCbCr:
    case Colours::kRgb:
      out[0] = uint8_t(red), out[1] = uint8_t(green), out[2] = uint8_t(blue);
      return;
    case Colours::kGreyscale:
      out[0] = uint8_t((299 * red + 587 * green + 114 * blue + 500) / 1000);
      return;
    case Colours::kTwoComponents:
      out[0] = uint8_t(red), out[1] = uint8_t(green);
      return;
    case Colours::kCmyk:
    case Colours::kYcck: {
      // 255 - ink: light left by each ink, as Adobe stores it.
      const uint32_t light = std::max({red, green, blue});
      const uint32_t channel[3] = {red, green, blue};
      for (int i = 0; i < 3; ++i) {
        out[i] = light == 0 ? 255 : uint8_t((channel[i] * 255 + light / 2) / light);
      }
      out[3] = uint8_t(light);
      if (!layout.adobe_marker) {
        for (int i = 0; i < 4; ++i) out[i] = uint8_t(255 - out[i]);
      }
      return;
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Image& image, const JpegLayout& layout) {
  const Format format = FormatOf(layout.colours);

  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &bytes, &size);

  cinfo.image_width = JDIMENSION(image.width);
  cinfo.image_height = JDIMENSION(image.height);
  cinfo.input_components = format.components;
  cinfo.in_color_space = format.input;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, format.stored);
  if (format.components == 4) cinfo.write_Adobe_marker = layout.adobe_marker ? TRUE : FALSE;
  cinfo.density_unit = UINT8(layout.density_unit);
  cinfo.X_density = UINT16(layout.x_density);
  cinfo.Y_density = UINT16(layout.y_density);
  jpeg_set_quality(&cinfo, layout.quality, TRUE);
  if (layout.progressive) jpeg_simple_progression(&cinfo);
  cinfo.restart_interval = layout.restart_interval;

  jpeg_start_compress(&cinfo, TRUE);
  if (layout.comment_size > 0) {
    std::vector<JOCTET> comment(layout.comment_size);
    // Marker-like bytes inside a segment must be skipped as data, not read as markers.
    for (size_t i = 0; i < comment.size(); ++i) comment[i] = i % 7 == 0 ? 0xFF : JOCTET(i);
    jpeg_write_marker(&cinfo, JPEG_COM, comment.data(), unsigned(comment.size()));
  }
  for (const std::vector<uint8_t>& segment : layout.app1) {
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, segment.data(), unsigned(segment.size()));
  }
  std::vector<uint8_t> row(size_t(image.width) * size_t(format.components));
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      PutPixel(image.at(x, y), layout, row.data() + size_t(x) * size_t(format.components));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);

  std::vector<uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

std::vector<uint8_t> ExifBlock(int orientation, bool big_endian) {
  std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  auto put16 = [&](uint32_t v) {
    const uint8_t bytes[2] = {uint8_t(v), uint8_t(v >> 8)};
    block.push_back(bytes[big_endian ? 1 : 0]);
    block.push_back(bytes[big_endian ? 0 : 1]);
  };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) block.push_back(uint8_t(v >> (big_endian ? 24 - 8 * i : 8 * i)));
  };
  // Offsets count from the TIFF header, six bytes into the block.
  constexpr uint32_t kIfd0 = 8, kEntries = 4, kExifIfd = kIfd0 + 2 + 12 * kEntries + 4;
  constexpr uint32_t kExifEntries = 1, kMake = kExifIfd + 2 + 12 * kExifEntries + 4;
  constexpr uint32_t kXResolution = kMake + 10;
  block.push_back(big_endian ? 'M' : 'I');
  block.push_back(big_endian ? 'M' : 'I');
  put16(42);
  put32(kIfd0);
  put16(kEntries);
  put16(0x010F), put16(2), put32(9), put32(kMake);                            // Make, ASCII
  put16(0x0112), put16(3), put32(1), put16(uint32_t(orientation)), put16(0);  // SHORT
  put16(0x011A), put16(5), put32(1), put32(kXResolution);                     // RATIONAL
  put16(0x8769), put16(4), put32(1), put32(kExifIfd);  // the EXIF directory, LONG
  put32(0);                                            // no IFD1
  put16(kExifEntries);
  put16(0x9000), put16(7), put32(4);  // ExifVersion, UNDEFINED, "0232"
  for (char c : {'0', '2', '3', '2'}) block.push_back(uint8_t(c));
  put32(0);
  for (char c : std::string("Sonigraf")) block.push_back(uint8_t(c));
  block.push_back(0), block.push_back(0);  // the text's end, and a byte to keep offsets even
  put32(72), put32(1);
  return block;
}
