// The PNG loader. Every fixture is written by libpng's own writer from samples the test
// chose, and every pixel is compared with the value the test works out from those samples by
// the rules a PNG's values follow here: low-bit greys scaled, 16 bits rounded, palettes looked
// up, transparency laid over white.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "image/png.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"

namespace {

using Colours = PngSamples::Colours;

// A stored sample as 8 bits: 1, 2 and 4-bit values stretched to 0...255, 16-bit ones rounded.
uint32_t Eight(uint32_t value, int depth) {
  switch (depth) {
    case 1:
      return value * 255;
    case 2:
      return value * 85;
    case 4:
      return value * 17;
    case 16:
      return (value + 128) / 257;
    default:
      return value;
  }
}

// What the pixel (x, y) of `s` must become.
uint32_t Expected(const PngSamples& s, int x, int y) {
  const int channels = s.channels();
  const uint16_t* v = &s.values[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(channels)];
  uint32_t r = 0, g = 0, b = 0, a = 255;
  switch (s.colours) {
    case Colours::kGrey:
    case Colours::kGreyAlpha:
      r = g = b = Eight(v[0], s.bit_depth);
      if (s.colours == Colours::kGreyAlpha) a = Eight(v[1], s.bit_depth);
      if (!s.transparency.empty() && v[0] == s.transparency[0]) a = 0;
      break;
    case Colours::kRgb:
    case Colours::kRgba:
      r = Eight(v[0], s.bit_depth), g = Eight(v[1], s.bit_depth), b = Eight(v[2], s.bit_depth);
      if (s.colours == Colours::kRgba) a = Eight(v[3], s.bit_depth);
      if (s.transparency.size() == 3 && v[0] == s.transparency[0] && v[1] == s.transparency[1] &&
          v[2] == s.transparency[2]) {
        a = 0;
      }
      break;
    case Colours::kPalette: {
      const uint32_t entry = s.palette[v[0]];
      r = entry >> 16 & 255, g = entry >> 8 & 255, b = entry & 255;
      if (v[0] < s.transparency.size()) a = s.transparency[v[0]];
      break;
    }
  }
  auto over = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return Rgb(over(r), over(g), over(b));
}

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenPngRows);
}

void ExpectPixels(const Image* got, const PngSamples& s, const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  ASSERT_EQ(got->width, s.width) << what;
  ASSERT_EQ(got->height, s.height) << what;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      ASSERT_EQ(got->at(x, y), Expected(s, x, y)) << what << " at " << x << ", " << y;
    }
  }
}

// Random samples of the given kind. tRNS: for greys and RGB the value of pixel (1, 0), so it
// does occur; for palettes an alpha for the first half of the entries (0, 255 and between).
PngSamples Random(Colours colours, int depth, int width, int height, bool trns, uint32_t seed) {
  std::mt19937 random(seed);
  PngSamples s;
  s.colours = colours;
  s.bit_depth = depth;
  s.width = width;
  s.height = height;
  uint32_t limit = (1u << depth) - 1;
  if (colours == Colours::kPalette) {
    // A palette one short of what the depth could index, so its last entry stays unused.
    const size_t entries = std::max<size_t>(1, std::min<size_t>(256, limit));
    for (size_t i = 0; i < entries; ++i) s.palette.push_back(random() & 0xFFFFFF);
    limit = uint32_t(entries - 1);
    if (trns) {
      for (size_t i = 0; i < (entries + 1) / 2; ++i) {
        s.transparency.push_back(uint16_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : random() % 256));
      }
    }
  }
  const size_t count = size_t(width) * size_t(height) * size_t(s.channels());
  for (size_t i = 0; i < count; ++i) s.values.push_back(uint16_t(random() % (limit + 1)));
  if (trns && colours != Colours::kPalette && width > 1) {
    const int channels = s.channels();
    s.transparency.assign(s.values.begin() + channels, s.values.begin() + 2 * channels);
  }
  return s;
}

}  // namespace

// Every colour type at every bit depth it allows, with and without tRNS where it may have one,
// plain and interlaced, at sizes that leave Adam7 passes empty and low-bit rows ending inside
// a byte.
TEST(Png, EveryColourTypeAndDepthGivesTheStoredValues) {
  const struct {
    Colours colours;
    std::vector<int> depths;
    bool may_have_trns;
  } kinds[] = {
      {Colours::kGrey, {1, 2, 4, 8, 16}, true}, {Colours::kRgb, {8, 16}, true},
      {Colours::kPalette, {1, 2, 4, 8}, true},  {Colours::kGreyAlpha, {8, 16}, false},
      {Colours::kRgba, {8, 16}, false},
  };
  const std::pair<int, int> sizes[] = {{13, 11}, {1, 1}, {3, 9}, {33, 2}};
  uint32_t seed = 1;
  for (const auto& kind : kinds) {
    for (int depth : kind.depths) {
      for (bool trns : {false, true}) {
        if (trns && !kind.may_have_trns) continue;
        for (bool interlaced : {false, true}) {
          for (auto [width, height] : sizes) {
            PngSamples s = Random(kind.colours, depth, width, height, trns, seed++);
            s.interlaced = interlaced;
            const std::string what = "type " + std::to_string(int(kind.colours)) + ", depth " +
                                     std::to_string(depth) + (trns ? ", tRNS" : "") +
                                     (interlaced ? ", interlaced " : ", ") + std::to_string(width) +
                                     " x " + std::to_string(height);
            Stderr err;
            ImagePtr got = Decode(EncodePng(s));
            EXPECT_EQ(err.Text(), "") << what;
            ExpectPixels(got.get(), s, what);
          }
        }
      }
    }
  }
}

// The two rules with arithmetic in them, over every value they take: each 16-bit value's
// rounding, and every colour with every alpha laid over white (also from 16-bit alpha).
TEST(Png, RoundingAndTransparencyHoldForEveryValue) {
  PngSamples deep;
  deep.colours = Colours::kGrey;
  deep.bit_depth = 16;
  deep.width = deep.height = 256;
  for (uint32_t v = 0; v < 65536; ++v) deep.values.push_back(uint16_t(v));
  ExpectPixels(Decode(EncodePng(deep)).get(), deep, "every 16-bit grey");

  PngSamples pairs;
  pairs.colours = Colours::kGreyAlpha;
  pairs.width = pairs.height = 256;
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c)
      pairs.values.insert(pairs.values.end(), {uint16_t(c), uint16_t(a)});
  }
  ExpectPixels(Decode(EncodePng(pairs)).get(), pairs, "every grey with every alpha");
  pairs.interlaced = true;
  ExpectPixels(Decode(EncodePng(pairs)).get(), pairs, "the same, interlaced");

  PngSamples deep_alpha = Random(Colours::kRgba, 16, 256, 64, false, 99);
  for (size_t i = 3; i < deep_alpha.values.size(); i += 4) {
    deep_alpha.values[i] = uint16_t(i * 257 / 4 % 65536);  // alphas across the whole range
  }
  ExpectPixels(Decode(EncodePng(deep_alpha)).get(), deep_alpha, "16-bit colour and alpha");
}

// The 8-bit RGB and RGBA pictures the program's own writer makes, the commonest files.
TEST(Png, PicturesFromTheWriterComeBackExactly) {
  ImagePtr picture = NoiseImage(301, 17, 4);
  for (size_t i = 0; i < picture->pixel_count(); ++i) {
    picture->pixels[i] |= uint32_t(i * 37 % 256) << 24;  // alpha for the RGBA file
  }
  for (bool alpha : {false, true}) {
    for (bool interlaced : {false, true}) {
      PngLayout layout;
      layout.alpha = alpha;
      layout.interlaced = interlaced;
      ImagePtr got = Decode(EncodePng(*picture, layout));
      ASSERT_NE(got, nullptr);
      for (size_t i = 0; i < picture->pixel_count(); ++i) {
        const uint32_t word = picture->pixels[i], a = alpha ? word >> 24 : 255;
        auto over = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        ASSERT_EQ(got->pixels[i],
                  Rgb(over(word >> 16 & 255), over(word >> 8 & 255), over(word & 255)))
            << alpha << interlaced << " pixel " << i;
      }
    }
  }
}

namespace {

// Offset of the first chunk of type `type` (its length field), or 0.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    if (std::equal(type, type + 4, png.begin() + long(at + 4))) return at;
    const size_t length =
        size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    at += 12 + length;
  }
  return 0;
}

std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
    png[20 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
  }
  FixPngCrcs(png.data(), png.size());
  return png;
}

}  // namespace

// Cut anywhere before its image data ends, a file fails with libpng's message; the chunks
// after it are never read, so a cut there loses nothing. A row source that has failed reads
// no more rows.
TEST(Png, AFileCutShortFailsUnlessOnlyItsEndIsMissing) {
  PngSamples s = Random(Colours::kRgb, 8, 64, 48, false, 5);
  for (bool interlaced : {false, true}) {
    s.interlaced = interlaced;
    const std::vector<uint8_t> file = EncodePng(s);
    const size_t iend = FindChunk(file, "IEND");
    ASSERT_GT(iend, 0u);
    for (size_t cut = 0; cut < iend; cut += cut < 80 ? 1 : 97) {
      const std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
      const std::string what = "cut at " + std::to_string(cut) + (interlaced ? ", interlaced" : "");
      Stderr err;
      std::unique_ptr<RowSource> rows = OpenPngRows(part.data(), part.size());
      std::vector<uint32_t> row(64);
      int read = 0;
      while (rows && read < 48 && rows->ReadRow(row.data())) ++read;
      if (rows && read < 48) {
        EXPECT_FALSE(rows->ReadRow(row.data())) << what;
      }
      EXPECT_EQ(err.Text(), "libpng error: Read Error\n") << what;
      EXPECT_LT(read, 48) << what;
    }
    for (size_t cut : {iend, iend + 5, file.size() - 1}) {
      ExpectPixels(Decode(std::vector<uint8_t>(file.begin(), file.begin() + long(cut))).get(), s,
                   "cut after the image data at " + std::to_string(cut));
    }
  }
}

TEST(Png, RefusesDamageAndSizesOverTheLimit) {
  PngSamples s = Random(Colours::kRgb, 8, 20, 10, false, 6);
  const std::vector<uint8_t> good = EncodePng(s);
  const size_t idat = FindChunk(good, "IDAT");
  ASSERT_GT(idat, 0u);
  auto flipped = [&](size_t at) {
    std::vector<uint8_t> file = good;
    file[at] ^= 0x01;
    return file;
  };
  std::vector<uint8_t> no_data(good.begin(), good.begin() + long(idat));  // IHDR, then IEND
  const std::vector<uint8_t> iend(good.end() - 12, good.end());
  no_data.insert(no_data.end(), iend.begin(), iend.end());
  std::vector<uint8_t> garbled = good;
  for (size_t i = idat + 12; i < idat + 30; ++i) garbled[i] ^= 0x5A;
  FixPngCrcs(garbled.data(), garbled.size());

  const struct {
    const char* what;
    std::vector<uint8_t> file;
    std::string message_start;  // "" for a refusal of our own, which says nothing
  } cases[] = {
      {"empty", {}, "libpng error: Read Error"},
      {"bad IHDR CRC", flipped(29), "libpng error: IHDR: CRC error"},
      {"bad IDAT CRC", flipped(idat + 8 + (size_t(good[idat + 2]) << 8 | good[idat + 3])),
       "libpng error: IDAT: CRC error"},
      {"bad signature", flipped(1), "libpng error: Not a PNG file"},
      {"no image data", no_data, "libpng error: "},
      {"garbled image data", garbled, "libpng error: "},
      {"colour type 5",
       [&] {
         std::vector<uint8_t> file = good;
         file[25] = 5;
         FixPngCrcs(file.data(), file.size());
         return file;
       }(),
       "libpng error: "},
      {"16385 x 16384, one pixel over the limit", WithSize(good, 16385, 16384), ""},
      {"65535 x 65535", WithSize(good, 65535, 65535), ""},
      {"16384 x 16384 in a file far too small to hold it", WithSize(good, 16384, 16384), ""},
      {"1,000,001 x 1, wider than libpng takes", WithSize(good, 1000001, 1), "libpng error: "},
  };
  for (const auto& c : cases) {
    Stderr err;
    EXPECT_EQ(Decode(c.file), nullptr) << c.what;
    const std::string text = err.Text();
    if (c.message_start.empty()) {
      EXPECT_EQ(text, "") << c.what;
    } else {
      EXPECT_EQ(text.rfind(c.message_start, 0), 0u) << c.what << ": " << text;
      EXPECT_EQ(text.back(), '\n') << c.what;
    }
  }
}

// Chunks the picture does not need are skipped unread: a damaged one, which libpng would
// warn about, neither fails the load nor prints anything.
TEST(Png, ADamagedTextChunkChangesNothing) {
  PngSamples s = Random(Colours::kRgb, 8, 16, 8, false, 7);
  const std::vector<uint8_t> good = EncodePng(s);
  const size_t idat = FindChunk(good, "IDAT");
  const std::vector<uint8_t> text = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 0, 0, 0, 0};
  std::vector<uint8_t> file(good.begin(), good.begin() + long(idat));
  file.insert(file.end(), text.begin(), text.end());  // its CRC is wrong
  file.insert(file.end(), good.begin() + long(idat), good.end());
  Stderr err;
  ExpectPixels(Decode(file).get(), s, "a damaged tEXt chunk");
  EXPECT_EQ(err.Text(), "");
}
