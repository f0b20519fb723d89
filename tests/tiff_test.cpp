// The TIFF loader. Every fixture is written by libtiff's own writer from samples chosen here,
// and each picture is checked pixel for pixel against what those samples mean, by the
// conversions image/tiff.h states (JPEG-compressed pages, which are lossy, against the picture
// that was compressed).
#include "image/tiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "image/writers/tiff_write.h"
#include "tests/support/test_support.h"

namespace {

using Colours = TiffSamples::Colours;
using Extra = TiffSamples::Extra;
using Bytes = std::vector<uint8_t>;

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenTiffRows);
}

uint32_t OverWhiteByHand(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  auto over = [&](uint32_t c) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; };
  return Rgb(over(red), over(green), over(blue));
}

// A colour already multiplied by its alpha, laid over white.
uint32_t PremultipliedOverWhite(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  auto over = [&](uint32_t c) { return std::min(c + 255 - alpha, 255u); };
  return Rgb(over(red), over(green), over(blue));
}

// What the samples mean, pixel by pixel, as image/tiff.h states libtiff's conversions.
uint32_t Meaning(const TiffSamples& s, const uint16_t* v) {
  const uint32_t most = (1u << s.bits) - 1;
  auto eight = [&](uint32_t x) { return s.bits == 16 ? (x + 128) / 257 : x * 255 / most; };
  switch (s.colours) {
    case Colours::kMinIsBlack:
    case Colours::kMinIsWhite: {
      uint32_t grey = s.bits == 16 ? v[0] >> 8u : eight(v[0]);
      if (s.colours == Colours::kMinIsWhite) grey = 255 - grey;
      if (s.extra == Extra::kUnassociatedAlpha) return OverWhiteByHand(grey, grey, grey, v[1]);
      if (s.extra == Extra::kAssociatedAlpha) return PremultipliedOverWhite(grey, grey, grey, v[1]);
      return Rgb(grey, grey, grey);
    }
    case Colours::kPalette: {
      const size_t n = size_t(1) << s.bits;
      return Rgb(s.palette[v[0]] >> 8u, s.palette[n + v[0]] >> 8u, s.palette[2 * n + v[0]] >> 8u);
    }
    case Colours::kCmyk: {
      const uint32_t k = 255 - v[3];
      return Rgb(k * (255 - v[0]) / 255, k * (255 - v[1]) / 255, k * (255 - v[2]) / 255);
    }
    default: {
      const uint32_t red = eight(v[0]), green = eight(v[1]), blue = eight(v[2]);
      if (s.extra == Extra::kUnassociatedAlpha)
        return OverWhiteByHand(red, green, blue, eight(v[3]));
      if (s.extra == Extra::kAssociatedAlpha) {
        return PremultipliedOverWhite(red, green, blue, eight(v[3]));
      }
      return Rgb(red, green, blue);
    }
  }
}

ImagePtr MeaningOf(const TiffSamples& s) {
  return MakeImage(s.width, s.height, [&](int x, int y) {
    return Meaning(s, &s.values[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.samples)]);
  });
}

void ExpectSame(const Image* got, const Image& want, const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  ASSERT_EQ(got->width, want.width) << what;
  ASSERT_EQ(got->height, want.height) << what;
  for (size_t i = 0; i < want.pixel_count(); ++i) {
    ASSERT_EQ(got->pixels[i], want.pixels[i]) << what << " at pixel " << i;
  }
}

// Samples of reproducible noise: `samples` values below 2^bits a pixel. With alpha (the last
// sample) associated, each colour is drawn no larger than its alpha, as a writer multiplying
// by alpha would store it.
TiffSamples Noise(Colours colours, int bits, int samples, Extra extra, int width, int height,
                  uint32_t seed) {
  TiffSamples s;
  s.colours = colours, s.bits = bits, s.samples = samples, s.extra = extra;
  s.width = width, s.height = height;
  std::mt19937 random(seed);
  const uint32_t limit = 1u << bits;
  for (int i = 0; i < width * height; ++i) {
    std::vector<uint16_t> pixel(static_cast<size_t>(samples));
    for (uint16_t& v : pixel) v = uint16_t(random() % limit);
    if (extra == Extra::kAssociatedAlpha) {
      for (int k = 0; k + 1 < samples; ++k)
        pixel[size_t(k)] = uint16_t(random() % (pixel.back() + 1u));
    }
    s.values.insert(s.values.end(), pixel.begin(), pixel.end());
  }
  if (colours == Colours::kPalette) {
    for (uint32_t i = 0; i < 3 * limit; ++i) s.palette.push_back(uint16_t(random()));
  }
  return s;
}

}  // namespace

// Every kind of page the RGBA interface reads, compressed every lossless way, in strips and in
// tiles, samples together and in planes.
TEST(Tiff, EveryKindLoadsAsItsSamplesMean) {
  struct Case {
    std::string what;
    TiffSamples s;
  };
  auto noise = [](Colours colours, int bits, int samples, Extra extra = Extra::kNone) {
    return Noise(colours, bits, samples, extra, 37, 21, uint32_t(bits * 10 + samples));
  };
  std::vector<Case> cases = {
      {"RGB", noise(Colours::kRgb, 8, 3)},
      {"16-bit RGB", noise(Colours::kRgb, 16, 3)},
      {"1-bit, black is 0", noise(Colours::kMinIsBlack, 1, 1)},
      {"1-bit, white is 0", noise(Colours::kMinIsWhite, 1, 1)},
      {"2-bit grey", noise(Colours::kMinIsBlack, 2, 1)},
      {"4-bit grey", noise(Colours::kMinIsBlack, 4, 1)},
      {"8-bit grey", noise(Colours::kMinIsBlack, 8, 1)},
      {"8-bit grey, white is 0", noise(Colours::kMinIsWhite, 8, 1)},
      {"16-bit grey", noise(Colours::kMinIsBlack, 16, 1)},
      {"1-bit palette", noise(Colours::kPalette, 1, 1)},
      {"4-bit palette", noise(Colours::kPalette, 4, 1)},
      {"8-bit palette", noise(Colours::kPalette, 8, 1)},
      {"CMYK", noise(Colours::kCmyk, 8, 4)},
      {"RGB, associated alpha", noise(Colours::kRgb, 8, 4, Extra::kAssociatedAlpha)},
      {"RGB, unassociated alpha", noise(Colours::kRgb, 8, 4, Extra::kUnassociatedAlpha)},
      {"16-bit RGB, unassociated alpha", noise(Colours::kRgb, 16, 4, Extra::kUnassociatedAlpha)},
      {"RGB, an extra sample that is no alpha", noise(Colours::kRgb, 8, 4, Extra::kUnspecified)},
      {"grey, associated alpha", noise(Colours::kMinIsBlack, 8, 2, Extra::kAssociatedAlpha)},
      {"grey, unassociated alpha", noise(Colours::kMinIsBlack, 8, 2, Extra::kUnassociatedAlpha)},
  };
  const size_t kinds = cases.size();
  // The commonest kind again, every way it can be stored.
  const struct {
    const char* what;
    std::function<void(TiffSamples&)> change;
  } storings[] = {
      {"LZW", [](TiffSamples& s) { s.compression = 5; }},
      {"Deflate", [](TiffSamples& s) { s.compression = 8; }},
      {"PackBits", [](TiffSamples& s) { s.compression = 32773; }},
      {"strips of 4 rows", [](TiffSamples& s) { s.rows_per_strip = 4; }},
      {"tiles", [](TiffSamples& s) { s.tile = 16; }},
      {"LZW tiles", [](TiffSamples& s) { s.tile = 16, s.compression = 5; }},
      {"planes", [](TiffSamples& s) { s.planes = true; }},
      {"LZW planes in tiles",
       [](TiffSamples& s) { s.planes = true, s.tile = 16, s.compression = 5; }},
      {"a second page", [](TiffSamples& s) { s.second_page = true; }},
  };
  for (const auto& storing : storings) {
    for (size_t i : {size_t(0), size_t(13)}) {  // RGB, and RGB with associated alpha
      Case c = cases[i];
      storing.change(c.s);
      c.what += std::string(", ") + storing.what;
      cases.push_back(c);
    }
  }
  ASSERT_GT(cases.size(), kinds);
  for (const Case& c : cases) {
    Stderr err;
    const ImagePtr got = Decode(EncodeTiff(c.s));
    EXPECT_EQ(err.Text(), "") << c.what;
    ExpectSame(got.get(), *MeaningOf(c.s), c.what);
  }
}

// JPEG inside TIFF, as scanners write it (YCbCr, subsampled): lossy, so against the picture
// that was compressed, smooth as a scan is.
TEST(Tiff, JpegCompressedPagesKeepTheirColours) {
  TiffSamples s;
  s.colours = Colours::kYCbCr, s.compression = 7, s.rows_per_strip = 16;
  s.width = 61, s.height = 40;
  const ImagePtr scene = MakeImage(61, 40, [](int x, int y) {
    return Rgb(uint32_t(40 + 3 * x), uint32_t(30 + 5 * y), uint32_t(200 - 2 * x));
  });
  for (size_t i = 0; i < scene->pixel_count(); ++i) {
    for (int shift : {16, 8, 0}) s.values.push_back(uint16_t((scene->pixels[i] >> shift) & 255));
  }
  for (int tile : {0, 16}) {
    s.tile = tile;
    const ImagePtr got = Decode(EncodeTiff(s));
    ASSERT_NE(got, nullptr) << tile;
    ASSERT_EQ(got->width, 61);
    ASSERT_EQ(got->height, 40);
    int worst = 0;
    for (size_t i = 0; i < scene->pixel_count(); ++i) {
      for (int shift : {16, 8, 0}) {
        const int d = int((got->pixels[i] >> shift) & 255) - int((scene->pixels[i] >> shift) & 255);
        worst = std::max(worst, std::abs(d));
      }
    }
    EXPECT_LE(worst, 12) << tile;  // a swapped channel or a wrong colour space is off by 100
  }
}

// Each Orientation tag turns a page whose every pixel says where it was stored.
TEST(Tiff, TurnsThePageByItsOrientation) {
  TiffSamples s;
  s.width = 23, s.height = 11;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x)
      s.values.insert(s.values.end(), {uint16_t(x), uint16_t(y), 77});
  }
  const ImagePtr stored = MeaningOf(s);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (bool tiled : {false, true}) {
      s.orientation = orientation;
      s.tile = tiled ? 16 : 0;
      const std::string what =
          "orientation " + std::to_string(orientation) + (tiled ? ", tiles" : "");
      ExpectSame(Decode(EncodeTiff(s)).get(), *SeenAs(*stored, orientation), what);
    }
  }
}

// A strip or tile that fails refuses the file, with libtiff's word for it; so does a page of no
// pixels or one too large, refused before its memory is taken.
TEST(Tiff, RefusesWhatItCannotDecode) {
  TiffSamples lzw = Noise(Colours::kRgb, 8, 3, Extra::kNone, 64, 48, 3);
  lzw.compression = 5, lzw.rows_per_strip = 8;
  const Bytes good = EncodeTiff(lzw);
  ASSERT_NE(Decode(good), nullptr);
  // The first strip's data start right after the 8-byte header, libtiff's writer puts the
  // directory at the end.
  Bytes corrupt = good;
  for (size_t i = 8 + 40; i < 8 + 200; ++i) corrupt[i] ^= 0xA5;
  TiffSamples tiled = lzw;
  tiled.tile = 16;
  Bytes corrupt_tile = EncodeTiff(tiled);
  for (size_t i = 8 + 20; i < 8 + 120; ++i) corrupt_tile[i] ^= 0x5A;
  auto with_size = [&](uint32_t width, uint32_t height) {
    TiffSamples s = Noise(Colours::kRgb, 8, 3, Extra::kNone, 8, 4, 1);
    Bytes file = EncodeTiff(s);
    // The directory's entries: tag (2), type (2), count (4), value (4); ImageWidth is 256 and
    // ImageLength 257, each a SHORT (type 3) or a LONG (type 4).
    const uint32_t at = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    const size_t entries = file[at] | file[at + 1] << 8;
    for (size_t e = 0; e < entries; ++e) {
      uint8_t* entry = file.data() + at + 2 + 12 * e;
      const uint32_t tag = entry[0] | entry[1] << 8;
      if (tag != 256 && tag != 257) continue;
      const uint32_t value = tag == 256 ? width : height;
      entry[2] = 4, entry[3] = 0;  // a LONG, whatever it was
      for (int k = 0; k < 4; ++k) entry[8 + k] = uint8_t(value >> (8 * k));
    }
    return file;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool says;  // libtiff's error line comes first
  } cases[] = {
      {"a damaged LZW strip", corrupt, true},
      {"a damaged LZW tile", corrupt_tile, true},
      {"cut in its strips", Bytes(good.begin(), good.begin() + long(good.size() / 2)), true},
      {"the header alone", Bytes(good.begin(), good.begin() + 8), true},
      {"no pixels across", with_size(0, 4), true},
      {"65535 x 65535", with_size(65535, 65535), false},
      {"16385 x 16384", with_size(16385, 16384), false},
  };
  for (const auto& c : cases) {
    ExpectRefused(c.file, OpenTiffRows, c.what, c.says ? "libtiff error: " : nullptr);
  }
}
