// The BMP loader. Every fixture is written by the tests' own writer from samples chosen here, and
// each picture is checked pixel for pixel against what those samples mean: the palette entry
// for an index (black beyond the palette), the masks' values widened to 0-255, alpha laid over
// white.
#include "image/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "image/writers/bmp_write.h"
#include "tests/support/test_support.h"

namespace {

using Compression = BmpSamples::Compression;
using Bytes = std::vector<uint8_t>;

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenBmpRows);
}

// A mask's value widened to 0-255, rounding to nearest.
uint32_t Widened(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask), bits = 32 - __builtin_clz(mask) - shift;
  const uint64_t most = (uint64_t{1} << bits) - 1, v = (pixel & mask) >> shift;
  return uint32_t((v * 255 + most / 2) / most);
}

uint32_t OverWhiteByHand(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  auto over = [&](uint32_t c) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; };
  return Rgb(over(red), over(green), over(blue));
}

// What the samples mean, pixel by pixel.
ImagePtr Meaning(const BmpSamples& s) {
  uint32_t masks[4] = {s.masks[0], s.masks[1], s.masks[2], 0};
  const bool fields =
      s.compression == Compression::kBitFields || s.compression == Compression::kAlphaBitFields;
  if (!fields && s.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (!fields && s.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (s.compression == Compression::kAlphaBitFields || s.header_size >= 108) masks[3] = s.masks[3];
  return MakeImage(s.width, s.height, [&](int x, int y) {
    const uint32_t v = s.values[size_t(y) * size_t(s.width) + size_t(x)];
    if (s.bits <= 8) return v < s.palette.size() ? s.palette[v] : 0u;
    if (s.bits == 24) return v & 0xFFFFFF;
    const uint32_t red = Widened(v, masks[0]), green = Widened(v, masks[1]),
                   blue = Widened(v, masks[2]);
    return masks[3] != 0 ? OverWhiteByHand(red, green, blue, Widened(v, masks[3]))
                         : Rgb(red, green, blue);
  });
}

void ExpectMeaning(const Bytes& file, const BmpSamples& s, const std::string& what) {
  const ImagePtr got = Decode(file);
  ASSERT_NE(got, nullptr) << what;
  const ImagePtr want = Meaning(s);
  ASSERT_EQ(got->width, want->width) << what;
  ASSERT_EQ(got->height, want->height) << what;
  for (size_t i = 0; i < want->pixel_count(); ++i) {
    ASSERT_EQ(got->pixels[i], want->pixels[i])
        << what << " at pixel " << i << ", value " << std::hex << s.values[i];
  }
}

// Samples of reproducible noise below `limit` (all 32 bits when 0), with runs of equal values
// so that a run-length stream holds runs as well as stored stretches.
BmpSamples Noise(int header_size, int bits, Compression compression, int width, int height,
                 uint32_t limit, uint32_t seed) {
  BmpSamples s;
  s.header_size = header_size, s.bits = bits, s.compression = compression;
  s.width = width, s.height = height;
  std::mt19937 random(seed);
  for (int i = 0; i < width * height; ++i) {
    const uint32_t v = uint32_t(random());
    s.values.push_back(i % 7 < 3 && i > 0 ? s.values.back() : limit ? v % limit : v);
  }
  if (bits <= 8) {
    for (uint32_t i = 0; i < (1u << bits); ++i) s.palette.push_back(uint32_t(random()) & 0xFFFFFF);
  }
  return s;
}

}  // namespace

// Every kind of BMP the loader reads, of odd sizes, bottom row first and top row first.
TEST(Bmp, EveryKindLoadsAsItsSamplesMean) {
  struct Case {
    const char* what;
    BmpSamples s;
  };
  auto noise = [](int header, int bits, Compression compression, uint32_t limit) {
    return Noise(header, bits, compression, 13, 7, limit, uint32_t(header * 100 + bits));
  };
  const Compression none = Compression::kNone, rle = Compression::kRunLength,
                    fields = Compression::kBitFields, alpha_fields = Compression::kAlphaBitFields;
  std::vector<Case> cases = {
      {"1 bit", noise(40, 1, none, 2)},
      {"1 bit, OS/2 1.x header", noise(12, 1, none, 2)},
      {"2 bits", noise(40, 2, none, 4)},
      {"4 bits", noise(40, 4, none, 16)},
      {"8 bits", noise(40, 8, none, 256)},
      {"8 bits, OS/2 1.x header", noise(12, 8, none, 256)},
      {"8 bits, OS/2 2.x header", noise(64, 8, none, 256)},
      {"8 bits, short OS/2 2.x header", noise(16, 8, none, 256)},
      {"8 bits, V5 header", noise(124, 8, none, 256)},
      {"RLE8", noise(40, 8, rle, 256)},
      {"RLE4", noise(40, 4, rle, 16)},
      {"16 bits, 5-5-5", noise(40, 16, none, 1 << 16)},
      {"16 bits, 5-6-5 after the header", noise(40, 16, fields, 1 << 16)},
      {"16 bits, 4-4-4-4 in a V5 header", noise(124, 16, fields, 1 << 16)},
      {"24 bits", noise(40, 24, none, 1 << 24)},
      {"24 bits, OS/2 1.x header", noise(12, 24, none, 1 << 24)},
      {"32 bits, the fourth byte unused", noise(40, 32, none, 0)},
      {"32 bits, masks in a 52-byte header", noise(52, 32, fields, 0)},
      {"32 bits, a 56-byte header's alpha mask unused", noise(56, 32, fields, 0)},
      {"32 bits, V4 alpha mask", noise(108, 32, fields, 0)},
      {"32 bits, V5 alpha mask without bit fields", noise(124, 32, none, 0)},
      {"32 bits, bit fields with alpha", noise(40, 32, alpha_fields, 0)},
      {"32 bits, 10-10-10 in a V5 header", noise(124, 32, fields, 0)},
  };
  for (Case& c : cases) {
    BmpSamples& s = c.s;
    const std::string what = c.what;
    if (what.find("5-6-5") != std::string::npos)
      s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x1F;
    if (what.find("4-4-4-4") != std::string::npos) {
      s.masks[0] = 0x0F00, s.masks[1] = 0x00F0, s.masks[2] = 0x000F, s.masks[3] = 0xF000;
    }
    if (what.find("32 bits,") != std::string::npos && what.find("unused") == std::string::npos) {
      s.masks[0] = 0x00FF0000, s.masks[1] = 0x0000FF00, s.masks[2] = 0x000000FF,
      s.masks[3] = 0xFF000000;
    }
    if (what.find("56-byte") != std::string::npos) s.masks[3] = 0xFF000000;
    if (what.find("10-10-10") != std::string::npos) {
      s.masks[0] = 0x3FF00000, s.masks[1] = 0x000FFC00, s.masks[2] = 0x000003FF, s.masks[3] = 0;
    }
    for (bool top_first : {false, true}) {
      if (top_first && s.header_size == 12) continue;  // its height has no sign
      s.top_first = top_first;
      ExpectMeaning(EncodeBmp(s), s, what + (top_first ? ", top row first" : ""));
    }
  }
}

// A palette shorter than the indices reach: those beyond it are black, whether the header counts
// the entries or leaves the count at 0 (meaning all 2^bits, of which the file holds fewer).
TEST(Bmp, AnIndexBeyondThePaletteIsBlack) {
  for (bool counted : {true, false}) {
    for (Compression compression : {Compression::kNone, Compression::kRunLength}) {
      BmpSamples s = Noise(40, 8, compression, 11, 6, 256, 5);
      s.palette.resize(20);
      s.colours_used = counted;
      ExpectMeaning(EncodeBmp(s), s,
                    std::string(counted ? "counted" : "count 0") +
                        (compression == Compression::kNone ? "" : ", RLE8"));
    }
  }
}

// A mask of n bits is widened to 0-255 rounding to nearest: (v * 255 + 15) / 31 for five bits,
// (v * 255 + 31) / 63 for six; worked out by hand.
TEST(Bmp, MaskValuesAreWidenedRoundingToNearest) {
  BmpSamples s;
  s.compression = Compression::kBitFields, s.bits = 16, s.width = 4, s.height = 1;
  s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
  // red 1, green 1, blue 1; red 16, green 32, blue 30; all ones; all zeros
  s.values = {0x0821, 0x841E, 0xFFFF, 0x0000};
  const ImagePtr got = Decode(EncodeBmp(s));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->pixels[0], Rgb(8, 4, 8));        // 270 / 31, 286 / 63, 270 / 31
  EXPECT_EQ(got->pixels[1], Rgb(132, 130, 247));  // 4095 / 31, 8191 / 63, 7665 / 31
  EXPECT_EQ(got->pixels[2], Rgb(255, 255, 255));
  EXPECT_EQ(got->pixels[3], Rgb(0, 0, 0));
}

// Run-length streams made by hand: moves, early ends of rows and of the picture, pixels stored
// as they are with their padding, runs past a row's end; what no code writes is black.
TEST(Bmp, RunLengthStreamsWriteWhereTheySay) {
  const uint32_t k = 0x000000, a = Rgb(200, 0, 0), b = Rgb(0, 200, 0), c = Rgb(0, 0, 200);
  struct Case {
    const char* what;
    int bits;
    bool top_first;
    Bytes stream;
    std::vector<uint32_t> seen;  // 4 x 3, rows from the top
  } cases[] = {
      {"a move, then the end of the picture",
       8,
       false,
       {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
       {k, k, k, k,  //
        k, k, k, b,  //
        a, k, k, k}},
      {"rows ended early; the last complete without an end code",
       8,
       false,
       {1, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 4, 2},
       {b, b, b, b,  //
        a, b, c, k,  //
        a, k, k, k}},
      {"top row first",
       8,
       true,
       {1, 3, 0, 0, 4, 1, 0, 1},
       {c, k, k, k,  //
        a, a, a, a,  //
        k, k, k, k}},
      {"a run past the row's end does not wrap",
       8,
       false,
       {9, 2, 0, 0, 1, 3, 0, 1},
       {k, k, k, k,  //
        c, k, k, k,  //
        b, b, b, b}},
      {"an index beyond the palette",
       8,
       false,
       {4, 9, 0, 1},
       {k, k, k, k,  //
        k, k, k, k,  //
        k, k, k, k}},
      {"RLE4: alternating runs, three stored nibbles",
       4,
       false,
       {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1},
       {k, k, k, k,  //
        c, a, b, k,  //
        a, b, a, b}},
  };
  for (const Case& t : cases) {
    BmpSamples s;
    s.bits = t.bits, s.compression = Compression::kRunLength, s.width = 4, s.height = 3;
    s.top_first = t.top_first;
    s.palette = {k, a, b, c};
    s.pixel_bytes = t.stream;
    const ImagePtr got = Decode(EncodeBmp(s));
    ASSERT_NE(got, nullptr) << t.what;
    for (size_t i = 0; i < 12; ++i)
      EXPECT_EQ(got->pixels[i], t.seen[i]) << t.what << ", pixel " << i;
  }
}

TEST(Bmp, RefusesWhatItCannotRead) {
  const BmpSamples good = Noise(40, 24, Compression::kNone, 8, 4, 1 << 24, 9);
  const Bytes file = EncodeBmp(good);
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    Bytes changed = file;
    std::copy(bytes.begin(), bytes.end(), changed.begin() + long(at));
    return changed;
  };
  auto rle = [](int bits, Bytes stream) {
    BmpSamples s;
    s.bits = bits, s.compression = Compression::kRunLength, s.width = 4, s.height = 3;
    s.palette = {0, 0xFFFFFF};
    s.pixel_bytes = std::move(stream);
    return EncodeBmp(s);
  };
  BmpSamples huffman = Noise(64, 1, Compression::kBitFields, 8, 4, 2, 3);
  // The bitmap header starts at 14: size, width, height, planes, bits, compression.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"a header of 20 bytes", with(14, {20})},
      {"7 bits a pixel", with(28, {7})},
      {"64 bits a pixel", with(28, {64})},
      {"JPEG inside", with(30, {4})},
      {"PNG inside", with(30, {5})},
      {"run length at 24 bits", with(30, {1})},
      {"bit fields at 24 bits", with(30, {3})},
      {"OS/2 Huffman coding", EncodeBmp(huffman)},
      {"no pixels across", with(18, {0, 0, 0, 0})},
      {"no rows", with(22, {0, 0, 0, 0})},
      {"a height of -2^31", with(22, {0, 0, 0, 0x80})},
      {"16385 x 16384", with(18, {0x01, 0x40, 0, 0, 0x00, 0x40, 0, 0})},
      {"16384 x 16384 in a few bytes", with(18, {0x00, 0x40, 0, 0, 0x00, 0x40, 0, 0})},
      {"the pixels beyond the file", with(10, {0xFF, 0xFF, 0, 0})},
      {"the pixels inside the header", with(10, {30, 0, 0, 0})},
      {"a run-length stream cut in a row", rle(8, {2, 1, 0, 0, 3, 1})},
      {"a move cut short", rle(8, {2, 1, 0, 2, 1})},
      {"stored pixels cut short", rle(8, {0, 0, 0, 5, 1, 1})},
      {"RLE4 at 8 bits",
       [&] {
         Bytes changed = rle(8, {0, 1});
         changed[30] = 2;
         return changed;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.file), nullptr) << c.what;
  }
  // Cut anywhere, the file is refused, and nothing is read past its end.
  for (size_t length = 0; length < file.size(); ++length) {
    EXPECT_EQ(Decode(Bytes(file.begin(), file.begin() + long(length))), nullptr) << length;
  }
}

// The cap of 2^28 pixels holds, and 2^28 itself is allowed; the last row may lack its padding.
TEST(Bmp, TheSizeCapAndTheLastRowsPadding) {
  BmpSamples s;
  s.bits = 1, s.width = 16384, s.height = 16384, s.palette = {0, 0xFFFFFF};
  s.pixel_bytes = Bytes(size_t(16384) * 16384 / 8, 0x55);
  const Bytes limit = EncodeBmp(s);
  std::unique_ptr<RowSource> rows = OpenBmpRows(limit.data(), limit.size());
  ASSERT_NE(rows, nullptr);
  std::vector<uint32_t> row(16384);
  ASSERT_TRUE(rows->ReadRow(row.data()));
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[1], 0xFFFFFFu);

  BmpSamples odd = Noise(40, 24, Compression::kNone, 5, 3, 1 << 24, 2);
  Bytes file = EncodeBmp(odd);
  file.resize(file.size() - 1);  // a 5-pixel row of 15 bytes has one byte of padding
  ExpectMeaning(file, odd, "without the last padding byte");
}
