#include "image/writers/png_write.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Colours = PngSamples::Colours;

void WriteBytes(png_structp png, png_bytep data, size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void Flush(png_structp) {}

// The writer makes fixtures from values the caller chose; a value libpng refuses is a
// mistake in the caller, so it ends the program with libpng's message instead of jumping.
[[noreturn]] void WriteError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "EncodePng: %s\n", message);
  std::abort();
}

struct Header {
  int width, height, bit_depth, colour_type;
  bool interlaced;
  int compression;
};

// Writes a PNG whose row y (as stored, filter byte excluded) `fill` puts into its argument;
// `describe` adds chunks to the header (palette, tRNS) before it is written.
std::vector<uint8_t> Write(const Header& header,
                           const std::function<void(png_structp, png_infop)>& describe,
                           const std::function<void(int, png_bytep)>& fill) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, WriteError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WriteBytes, Flush);
  png_set_compression_level(png, header.compression);
  png_set_IHDR(png, info, png_uint_32(header.width), png_uint_32(header.height), header.bit_depth,
               header.colour_type, header.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (describe) describe(png, info);
  png_write_info(png, info);
  std::vector<uint8_t> row(png_get_rowbytes(png, info) + 1);
  // Interlaced, libpng picks each pass's pixels out of every whole row it is given again.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < header.height; ++y) {
      fill(y, row.data());
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

int PngSamples::channels() const {
  switch (colours) {
    case Colours::kGreyAlpha:
      return 2;
    case Colours::kRgb:
      return 3;
    case Colours::kRgba:
      return 4;
    case Colours::kGrey:
    case Colours::kPalette:
      break;
  }
  return 1;
}

namespace {

int ColourTypeOf(Colours colours) {
  switch (colours) {
    case Colours::kGreyAlpha:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    case Colours::kRgb:
      return PNG_COLOR_TYPE_RGB;
    case Colours::kRgba:
      return PNG_COLOR_TYPE_RGB_ALPHA;
    case Colours::kPalette:
      return PNG_COLOR_TYPE_PALETTE;
    case Colours::kGrey:
      break;
  }
  return PNG_COLOR_TYPE_GRAY;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngSamples& s) {
  const int channels = s.channels();
  auto describe = [&](png_structp png, png_infop info) {
    if (s.colours == Colours::kPalette) {
      std::vector<png_color> palette;
      for (uint32_t word : s.palette) {
        palette.push_back({png_byte(word >> 16), png_byte(word >> 8), png_byte(word)});
      }
      png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (s.transparency.empty()) return;
    if (s.colours == Colours::kPalette) {
      std::vector<png_byte> alpha(s.transparency.begin(), s.transparency.end());
      png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
      return;
    }
    png_color_16 colour{};
    colour.gray = s.transparency[0];
    if (s.transparency.size() == 3) {
      colour.red = s.transparency[0];
      colour.green = s.transparency[1];
      colour.blue = s.transparency[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &colour);
  };
  // Samples below 8 bits are packed from the byte's high bits down; 16-bit ones are stored
  // most significant byte first.
  auto fill = [&](int y, png_bytep row) {
    const size_t per_row = size_t(s.width) * size_t(channels);
    const uint16_t* values = s.values.data() + size_t(y) * per_row;
    if (s.bit_depth == 16) {
      for (size_t i = 0; i < per_row; ++i) {
        row[2 * i] = png_byte(values[i] >> 8);
        row[2 * i + 1] = png_byte(values[i]);
      }
      return;
    }
    const size_t row_bytes = (per_row * size_t(s.bit_depth) + 7) / 8;
    for (size_t i = 0; i < row_bytes; ++i) row[i] = 0;
    for (size_t i = 0; i < per_row; ++i) {
      const size_t bit = i * size_t(s.bit_depth);
      row[bit / 8] |= png_byte(values[i] << (8 - s.bit_depth - int(bit % 8)));
    }
  };
  return Write({s.width, s.height, s.bit_depth, ColourTypeOf(s.colours), s.interlaced, 6}, describe,
               fill);
}

std::vector<uint8_t> EncodePng(const Image& image, const PngLayout& layout) {
  const int channels = layout.alpha ? 4 : 3;
  auto fill = [&](int y, png_bytep row) {
    for (int32_t x = 0; x < image.width; ++x, row += channels) {
      const uint32_t word = image.at(x, y);
      row[0] = png_byte(word >> 16);
      row[1] = png_byte(word >> 8);
      row[2] = png_byte(word);
      if (layout.alpha) row[3] = png_byte(word >> 24);
    }
  };
  return Write(
      {image.width, image.height, 8, layout.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
       layout.interlaced, layout.compression},
      [&](png_structp png, png_infop info) {
        if (layout.phys_unit >= 0) {
          png_set_pHYs(png, info, layout.x_per_unit, layout.y_per_unit, layout.phys_unit);
        }
      },
      fill);
}

void FixPngCrcs(uint8_t* png, size_t size) {
  // Each chunk: a 4-byte big-endian data length, the 4-byte type, the data, the CRC of type
  // and data.
  size_t at = 8;
  while (at + 12 <= size) {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 |
                          size_t(png[at + 2]) << 8 | size_t(png[at + 3]);
    if (length > size - at - 12) return;
    const uLong crc = crc32(0L, png + at + 4, uInt(length + 4));
    uint8_t* out = png + at + 8 + length;
    out[0] = uint8_t(crc >> 24), out[1] = uint8_t(crc >> 16), out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    at += 12 + length;
  }
}
