/*
 * Builds a BMP file in memory from a description of its header, palette and pixels. EncodeBmp
 * prepares the pixel data first, from the caller's ready bytes, RunLength or Uncompressed, because
 * the file header opens with sizes that depend on it. It then appends file header, information
 * header, loose masks, palette and pixels in that order, which has to agree with the data offset
 * worked out beforehand. The overload for an Image fills in a BmpSamples and takes the same path.
 * Dimensions and values are used unchecked, so the values must hold width times height entries
 * unless ready bytes replace them.
 */
#include "image/writers/bmp_write.h"

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;
using Compression = BmpSamples::Compression;

// Low byte first, as BMP stores its numbers: 0x0123 goes out as 23 01. Bits above the sixteenth
// are dropped.
void Put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The stored rows, bottom row first unless top_first, each padded to whole 4-byte words.
Bytes Uncompressed(const BmpSamples& s) {
  // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
  // 32 = 3 words, 12 bytes.
  const size_t stride = (size_t(s.width) * size_t(s.bits) + 31) / 32 * 4;
  Bytes out;
  for (int stored = 0; stored < s.height; ++stored) {
    const int y = s.top_first ? stored : s.height - 1 - stored;
    Bytes row(stride, 0);
    for (int x = 0; x < s.width; ++x) {
      const uint32_t v = s.values[size_t(y) * size_t(s.width) + size_t(x)];
      if (s.bits < 8) {
        const size_t bit = size_t(x) * size_t(s.bits);
        // The leftmost pixel takes a byte's highest bits: at 4 bits, pixel 0 is shifted up by 4
        // and pixel 1 by 0. A value must fit in its bits, or the OR reaches into the pixel to its
        // left.
        row[bit / 8] |= uint8_t(v << (8 - s.bits - int(bit % 8)));
      } else {
        for (int i = 0; i < s.bits / 8; ++i)
          row[size_t(x) * size_t(s.bits / 8) + size_t(i)] = uint8_t(v >> (8 * i));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// RLE8 or RLE4: runs of equal indices as runs, stretches of differing ones as pixels stored as
// they are (three or more, padded to an even number of bytes), one or two as runs of one; an
// end-of-row code after each row but the last, an end-of-picture code after it.
Bytes RunLength(const BmpSamples& s) {
  const bool four = s.bits == 4;
  Bytes out;
  for (int stored = 0; stored < s.height; ++stored) {
    const int y = s.top_first ? stored : s.height - 1 - stored;
    const uint32_t* row = s.values.data() + size_t(y) * size_t(s.width);
    int x = 0;
    while (x < s.width) {
      int run = 1;
      while (x + run < s.width && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        // An RLE4 run alternates between the two halves of its byte, so both must hold the index:
        // 5 * 17 = 0x55.
        out.push_back(uint8_t(run)), out.push_back(uint8_t(four ? row[x] * 17 : row[x]));
        x += run;
        continue;
      }
      int literal = 1;  // up to the next pair of equal indices
      while (x + literal < s.width && literal < 254 &&
             !(x + literal + 1 < s.width && row[x + literal] == row[x + literal + 1])) {
        ++literal;
      }
      // After a zero byte, 1 and 2 are the codes for the end of the picture and for a jump, so
      // such short stretches cannot be stored as literals. Indices 1 2 3 3 become 01 01, 01 02, 02
      // 03.
      if (literal < 3) {
        for (int i = 0; i < literal; ++i) {
          out.push_back(1), out.push_back(uint8_t(four ? row[x + i] << 4 : row[x + i]));
        }
      } else {
        out.push_back(0), out.push_back(uint8_t(literal));
        Bytes stored_bytes;
        for (int i = 0; i < literal; ++i) {
          if (!four) {
            stored_bytes.push_back(uint8_t(row[x + i]));
          } else if (i % 2 == 0) {
            stored_bytes.push_back(uint8_t(row[x + i] << 4));
          } else {
            stored_bytes.back() |= uint8_t(row[x + i]);
          }
        }
        if (stored_bytes.size() % 2 == 1) stored_bytes.push_back(0);
        out.insert(out.end(), stored_bytes.begin(), stored_bytes.end());
      }
      x += literal;
    }
    out.push_back(0), out.push_back(stored + 1 < s.height ? 0 : 1);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const BmpSamples& s) {
  const bool core = s.header_size == 12;
  const bool fields =
      s.compression == Compression::kBitFields || s.compression == Compression::kAlphaBitFields;
  const size_t mask_count = s.compression == Compression::kAlphaBitFields ? 4 : 3;
  // Only a 40-byte header has its masks behind it, 12 or 16 bytes that push the palette and pixels
  // back; longer headers hold them inside.
  const size_t masks_after = fields && s.header_size == 40 ? 4 * mask_count : 0;
  const size_t entry = core ? 3 : 4;
  const size_t palette_at = 14 + size_t(s.header_size) + masks_after;
  const size_t offset = palette_at + entry * s.palette.size();
  Bytes pixels = !s.pixel_bytes.empty()                     ? s.pixel_bytes
                 : s.compression == Compression::kRunLength ? RunLength(s)
                                                            : Uncompressed(s);
  uint32_t compression = 0;
  switch (s.compression) {
    case Compression::kNone:
      break;
    case Compression::kRunLength:
      compression = s.bits == 4 ? 2 : 1;
      break;
    case Compression::kBitFields:
      compression = 3;
      break;
    case Compression::kAlphaBitFields:
      compression = 6;
      break;
  }

  Bytes out = {'B', 'M'};
  Put32(out, uint32_t(offset + pixels.size()));
  Put32(out, 0);
  Put32(out, uint32_t(offset));
  Bytes header;
  Put32(header, uint32_t(s.header_size));
  if (core) {
    Put16(header, uint32_t(s.width)), Put16(header, uint32_t(s.height));
    Put16(header, 1), Put16(header, uint32_t(s.bits));
  } else {
    Put32(header, uint32_t(s.width));
    Put32(header, uint32_t(s.top_first ? -s.height : s.height));
    Put16(header, 1), Put16(header, uint32_t(s.bits));
    Put32(header, compression);
    Put32(header, uint32_t(pixels.size()));
    Put32(header, uint32_t(s.x_per_metre)), Put32(header, uint32_t(s.y_per_metre));
    Put32(header, s.colours_used ? uint32_t(s.palette.size()) : 0);
    Put32(header, 0);  // colours important
    // Written for every header but the 12-byte one; the resize below decides what stays: nothing
    // of them at 40 bytes, three masks at 52, all four at 56.
    for (uint32_t mask : s.masks) Put32(header, mask);
    if (s.header_size >= 108) Put32(header, 0x73524742);  // "sRGB", colour space
  }
  header.resize(size_t(s.header_size), 0);  // the rest of a long header, or a short one cut
  out.insert(out.end(), header.begin(), header.end());
  if (masks_after > 0) {
    for (size_t i = 0; i < mask_count; ++i) Put32(out, s.masks[i]);
  }
  for (uint32_t colour : s.palette) {
    out.push_back(uint8_t(colour)), out.push_back(uint8_t(colour >> 8));
    out.push_back(uint8_t(colour >> 16));
    if (!core) out.push_back(0);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<uint8_t> EncodeBmp(const Image& image) {
  BmpSamples s;
  s.width = image.width, s.height = image.height;
  // The remaining members keep their defaults: a 40-byte header, 24 bits, no compression, bottom
  // row first.
  s.values.assign(image.pixels.get(), image.pixels.get() + image.pixel_count());
  for (uint32_t& v : s.values) v &= 0xFFFFFF;
  return EncodeBmp(s);
}
