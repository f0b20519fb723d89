// The Targa loader: the layouts it must decode, and the files it must refuse without reading
// past their end.
#include <gtest/gtest.h>

#include "image/targa.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Header(int width, int height, int depth, int type = 2, int descriptor = 0) {
  std::vector<uint8_t> h(18, 0);
  h[2] = uint8_t(type);
  h[12] = uint8_t(width), h[13] = uint8_t(width >> 8);
  h[14] = uint8_t(height), h[15] = uint8_t(height >> 8);
  h[16] = uint8_t(depth);
  h[17] = uint8_t(descriptor);
  return h;
}

ImagePtr Decode(const std::vector<uint8_t>& bytes) {
  return DecodePicture(bytes.data(), bytes.size(), OpenTargaRows);
}

void ExpectSamePixels(const Image& got, const Image& want, uint32_t mask, const std::string& what) {
  ASSERT_EQ(got.width, want.width) << what;
  ASSERT_EQ(got.height, want.height) << what;
  for (size_t i = 0; i < want.pixel_count(); ++i) {
    ASSERT_EQ(got.pixels[i] & mask, want.pixels[i] & mask) << what << " at pixel " << i;
  }
}

}  // namespace

// Bottom row stored first: 01 02 03 04 05 06, then the top row 07 08 09 0A 0B 0C.
TEST(Targa, TwoByTwoBottomUpFile) {
  std::vector<uint8_t> file = Header(2, 2, 24);
  for (uint8_t b = 1; b <= 12; ++b) file.push_back(b);
  ImagePtr image = Decode(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->at(0, 0) & 0xFFFFFF, 0x090807u);
  EXPECT_EQ(image->at(1, 0) & 0xFFFFFF, 0x0C0B0Au);
  EXPECT_EQ(image->at(0, 1) & 0xFFFFFF, 0x030201u);
  EXPECT_EQ(image->at(1, 1) & 0xFFFFFF, 0x060504u);
}

TEST(Targa, DepthThirtyTwoKeepsTheFourthByte) {
  std::vector<uint8_t> file = Header(2, 2, 32);
  for (uint8_t b = 1; b <= 16; ++b) file.push_back(b);
  ImagePtr image = Decode(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->at(0, 0), 0x0C0B0A09u);
  EXPECT_EQ(image->at(1, 1), 0x08070605u);
}

// Every layout the writer can produce must come back as the picture it was made from.
TEST(Targa, EveryLayoutDecodesToTheSamePicture) {
  // Runs of equal pixels, some crossing row ends, between stretches of noise.
  ImagePtr noise = NoiseImage(37, 11, 7);
  ImagePtr picture = MakeImage(37, 11, [&](int x, int y) {
    if ((x + 37 * y) % 50 < 20) return Rgb(10, 20, 30) | 0x7F000000;
    return noise->at(x, y) | uint32_t(x * 5) << 24;
  });
  for (int depth : {24, 32}) {
    for (int flags = 0; flags < 16; ++flags) {
      TargaLayout layout;
      layout.depth = depth;
      layout.run_length = flags & 1;
      layout.top_first = flags & 2;
      layout.right_to_left = flags & 4;
      if (flags & 8) {
        layout.image_id = "made by the tests";
        layout.colour_map_entries = 5;
        layout.colour_map_entry_bits = 15;  // rounds up to 2 bytes an entry
      }
      const std::string what = "depth " + std::to_string(depth) + " flags " + std::to_string(flags);
      const std::vector<uint8_t> file = EncodeTarga(*picture, layout);
      ImagePtr image = Decode(file);
      ASSERT_NE(image, nullptr) << what;
      ExpectSamePixels(*image, *picture, depth == 32 ? 0xFFFFFFFF : 0xFFFFFF, what);

      // The same rows handed out one at a time from the top, and none after the last.
      std::unique_ptr<RowSource> rows = OpenTargaRows(file.data(), file.size());
      ASSERT_NE(rows, nullptr) << what;
      ImagePtr by_rows = image_create(rows->width(), rows->height());
      for (int32_t y = 0; y < rows->height(); ++y)
        ASSERT_TRUE(rows->ReadRow(&by_rows->pixels[size_t(y) * 37])) << what << " row " << y;
      std::vector<uint32_t> extra(37);
      EXPECT_FALSE(rows->ReadRow(extra.data())) << what;
      ExpectSamePixels(*by_rows, *picture, depth == 32 ? 0xFFFFFFFF : 0xFFFFFF, what);
    }
  }
}

TEST(Targa, RunPacketsMayCrossRowEnds) {
  // One run of 6 pixels fills a 3 x 2 picture; then a raw packet of 0 pixels is not needed.
  std::vector<uint8_t> file = Header(3, 2, 24, 10);
  file.insert(file.end(), {0x85, 0x11, 0x22, 0x33});
  ImagePtr image = Decode(file);
  ASSERT_NE(image, nullptr);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(image->pixels[i] & 0xFFFFFF, 0x332211u);
}

TEST(Targa, EmptyPictures) {
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{0, 0}}) {
    for (int type : {2, 10}) {
      ImagePtr image = Decode(Header(w, h, 24, type));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->pixel_count(), 0u);
    }
  }
}

TEST(Targa, RefusesWhatItDoesNotDecode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> colour_mapped = Header(1, 1, 24, 1);
  colour_mapped.insert(colour_mapped.end(), {1, 2, 3});
  std::vector<uint8_t> sixteen_bit = Header(1, 1, 16);
  sixteen_bit.insert(sixteen_bit.end(), {1, 2});
  std::vector<uint8_t> greyscale = Header(1, 1, 24, 3);
  greyscale.insert(greyscale.end(), {1, 2, 3});
  std::vector<uint8_t> huge = Header(65535, 65535, 24);  // 4.3e9 pixels declared, 18 bytes given
  std::vector<uint8_t> id_past_end = Header(1, 1, 24);
  id_past_end[0] = 200;
  id_past_end.insert(id_past_end.end(), {1, 2, 3});
  std::vector<uint8_t> map_past_end = Header(1, 1, 24);
  map_past_end[1] = 1, map_past_end[5] = 0xFF, map_past_end[6] = 0xFF, map_past_end[7] = 32;
  map_past_end.insert(map_past_end.end(), {1, 2, 3});
  std::vector<uint8_t> run_past_picture = Header(2, 1, 24, 10);
  run_past_picture.insert(run_past_picture.end(), {0x82, 1, 2, 3});  // 3 pixels for 2
  std::vector<uint8_t> raw_packet_past_picture = Header(2, 1, 24, 10);
  raw_packet_past_picture.insert(raw_packet_past_picture.end(), {2, 1, 2, 3, 4, 5, 6, 7, 8, 9});

  const Case cases[] = {
      {"empty file", {}},
      {"header cut short", std::vector<uint8_t>(17, 0)},
      {"colour-mapped picture", colour_mapped},
      {"16 bits per pixel", sixteen_bit},
      {"greyscale picture", greyscale},
      {"more than 2^28 pixels", huge},
      {"image ID past the end", id_past_end},
      {"colour map past the end", map_past_end},
      {"run past the last pixel", run_past_picture},
      {"raw packet past the last pixel", raw_packet_past_picture},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.file), nullptr) << c.what;
}

// A file cut anywhere inside its pixel data must fail, never be read past its end.
TEST(Targa, EveryTruncationFails) {
  ImagePtr picture = NoiseImage(5, 4, 3);
  for (bool run_length : {false, true}) {
    TargaLayout layout;
    layout.run_length = run_length;
    const std::vector<uint8_t> file = EncodeTarga(*picture, layout);
    ASSERT_NE(Decode(file), nullptr);
    for (size_t length = 0; length < file.size(); ++length) {
      // An exact-size copy, so a sanitizer sees any read past the end.
      std::unique_ptr<uint8_t[]> cut(new uint8_t[length]);
      std::copy(file.begin(), file.begin() + long(length), cut.get());
      EXPECT_EQ(DecodePicture(cut.get(), length, OpenTargaRows), nullptr) << "cut at " << length;
    }
  }
}
