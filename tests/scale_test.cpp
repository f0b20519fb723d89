// Scaling pictures down to a listening size: the size they fit into, and the area average.
#include "image/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// The fit worked out another way: scale both sides by the smaller of the box's ratios, so one
// side fills the box exactly and the other is rounded to the nearest pixel, half up, and is
// at least one. Doubles are exact enough here: with sides below 2^16, h * W / w is either
// exactly a half-integer or at least 1 / 2w away from one, far beyond a double's error.
PictureSize FitByRatio(int w, int h, int box_w, int box_h) {
  if (w <= box_w && h <= box_h) return {w, h};
  auto round_half_up = [](double v) { return std::max(1, int(std::floor(v + 0.5))); };
  if (double(box_w) / w <= double(box_h) / h) return {box_w, round_half_up(double(h) * box_w / w)};
  return {round_half_up(double(w) * box_h / h), box_h};
}

// The area average worked out pixel by pixel, straight from its definition.
ImagePtr AverageByCells(const Image& in, int out_w, int out_h) {
  return MakeImage(out_w, out_h, [&](int i, int j) {
    const int64_t x0 = int64_t(i) * in.width / out_w, x1 = int64_t(i + 1) * in.width / out_w;
    const int64_t y0 = int64_t(j) * in.height / out_h, y1 = int64_t(j + 1) * in.height / out_h;
    uint64_t sum[3] = {0, 0, 0};
    for (int64_t y = y0; y < y1; ++y) {
      for (int64_t x = x0; x < x1; ++x) {
        const uint32_t p = in.at(int32_t(x), int32_t(y));
        sum[0] += p >> 16 & 0xFF;
        sum[1] += p >> 8 & 0xFF;
        sum[2] += p & 0xFF;
      }
    }
    const uint64_t n = uint64_t((x1 - x0) * (y1 - y0));
    return Rgb(uint32_t((sum[0] + n / 2) / n), uint32_t((sum[1] + n / 2) / n),
               uint32_t((sum[2] + n / 2) / n));
  });
}

std::vector<uint32_t> Pixels(const Image& image) {
  return std::vector<uint32_t>(image.pixels.get(), image.pixels.get() + image.pixel_count());
}

// Rows made as they are asked for, copied out (no NextRow of its own), with no picture behind
// them; it may fail at one row. Counts the rows it was asked for.
class MadeRows : public RowSource {
 public:
  MadeRows(int32_t width, int32_t height, std::function<uint32_t(int32_t, int32_t)> pixel,
           int32_t failing_row = -1)
      : pixel_(std::move(pixel)), failing_row_(failing_row) {
    width_ = width;
    height_ = height;
  }
  bool ReadRow(uint32_t* out) override {
    const int32_t y = asked_++;
    if (y >= height_ || y == failing_row_) return false;
    for (int32_t x = 0; x < width_; ++x) out[x] = pixel_(x, y);
    return true;
  }
  int32_t asked() const { return asked_; }

 private:
  std::function<uint32_t(int32_t, int32_t)> pixel_;
  int32_t failing_row_;
  int32_t asked_ = 0;
};

}  // namespace

TEST(FitInside, FitsPicturesIntoTheBoxKeepingTheirShape) {
  struct Case {
    int w, h, box_w, box_h;
    PictureSize expected;  // worked out by hand
  } cases[] = {
      // Shapes the box's own: the box exactly.
      {640, 480, 320, 240, {320, 240}},
      {4000, 3000, 320, 240, {320, 240}},
      {4000, 3000, 1280, 960, {1280, 960}},
      // The box's size, smaller, and one pixel over in either direction.
      {320, 240, 320, 240, {320, 240}},
      {100, 50, 320, 240, {100, 50}},
      {321, 240, 320, 240, {320, 239}},  // 239.25
      {320, 241, 320, 240, {319, 240}},  // 318.67
      // One pixel wide or high, and long thin strips: never below one pixel.
      {1, 240, 320, 240, {1, 240}},
      {1, 1000, 320, 240, {1, 240}},
      {1000, 1, 320, 240, {320, 1}},
      {4000, 3, 320, 240, {320, 1}},  // 0.24
      {3, 4000, 320, 240, {1, 240}},  // 0.18
      // Odd ratios.
      {1001, 333, 320, 240, {320, 106}},  // 106.45
      {333, 1001, 320, 240, {80, 240}},   // 79.84
      {3000, 4000, 640, 480, {360, 480}},
      {4032, 3024, 640, 480, {640, 480}},
      {1920, 1080, 1280, 960, {1280, 720}},
      // Exactly half a pixel rounds up.
      {640, 3, 320, 240, {320, 2}},  // 1.5
      {5, 480, 320, 240, {3, 240}},  // 2.5
      // No pixels: nothing to scale.
      {0, 4000, 320, 240, {0, 4000}},
      {4000, 0, 320, 240, {4000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.w << " x " << c.h << " into " << c.box_w << " x " << c.box_h);
    EXPECT_EQ(FitInside(c.w, c.h, c.box_w, c.box_h), c.expected);
    if (c.w > 0 && c.h > 0) {
      EXPECT_EQ(FitByRatio(c.w, c.h, c.box_w, c.box_h), c.expected);
    }
  }
}

TEST(FitInside, AgreesWithScalingByTheSmallerRatio) {
  const PictureSize boxes[] = {{320, 240}, {640, 480}, {1280, 960}, {7, 5}};
  for (const PictureSize& box : boxes) {
    for (int w = 1; w <= 2600; w += 13) {
      for (int h = 1; h <= 2600; h += 11) {
        const PictureSize fit = FitInside(w, h, box.width, box.height);
        ASSERT_EQ(fit, FitByRatio(w, h, box.width, box.height))
            << w << " x " << h << " into " << box;
        ASSERT_TRUE(fit.width <= std::min(w, box.width) && fit.height <= std::min(h, box.height));
      }
    }
  }
  // Sides near the 32-bit limit do not overflow.
  EXPECT_EQ(FitInside(INT32_MAX, INT32_MAX - 1, 1280, 960), (PictureSize{960, 960}));
  EXPECT_EQ(FitInside(INT32_MAX, 1, INT32_MAX - 1, INT32_MAX), (PictureSize{INT32_MAX - 1, 1}));
}

TEST(ScaledRows, AveragesEachCellRoundingHalfUp) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<uint32_t> in;
    int out_w, out_h;
    std::vector<uint32_t> expected;  // worked out by hand
  } cases[] = {
      {"each channel apart",
       2,
       2,
       {Rgb(10, 20, 30), Rgb(11, 21, 31), Rgb(12, 22, 32), Rgb(13, 23, 33)},
       1,
       1,
       {Rgb(12, 22, 32)}},  // 46/4, 86/4, 126/4 rounded
      {"a quarter rounds down", 4, 1, {0, 0, 0, 1}, 1, 1, {0}},
      {"a half rounds up", 2, 2, {0, 1, 1, 0}, 1, 1, {1}},
      {"two thirds round up",
       3,
       1,
       {Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(254, 0, 0)},
       1,
       1,
       {Rgb(255, 0, 0)}},
      {"cells of 2 and 3 columns", 5, 1, {10, 20, 30, 40, 50}, 2, 1, {15, 40}},  // 30/2, 120/3
      {"cells of 1 and 2 rows",
       1,
       3,
       {Rgb(0, 9, 0), Rgb(0, 1, 0), Rgb(0, 2, 0)},
       1,
       2,
       {Rgb(0, 9, 0), Rgb(0, 2, 0)}},  // 9/1, 3/2 rounded
      {"the top byte is no channel", 2, 1, {0xFF000000u | 8, 0x7F000000u | 9}, 1, 1, {9}},
  };
  for (const Case& c : cases) {
    ImagePtr in = MakeImage(c.w, c.h, [&](int x, int y) { return c.in[size_t(y * c.w + x)]; });
    ImagePtr out = ScaleImage(*in, {c.out_w, c.out_h});
    ASSERT_NE(out, nullptr) << c.what;
    EXPECT_EQ(out->width, c.out_w) << c.what;
    EXPECT_EQ(out->height, c.out_h) << c.what;
    EXPECT_EQ(Pixels(*out), c.expected) << c.what;
  }
}

TEST(ScaledRows, MatchesTheCellByCellAverage) {
  struct Case {
    int w, h, out_w, out_h;
  } cases[] = {
      {7, 5, 3, 2},      {640, 480, 320, 240},  {321, 240, 320, 239}, {4000, 3, 320, 1},
      {3, 4000, 1, 240}, {1001, 333, 320, 106}, {9, 4, 9, 4},         {13, 17, 1, 1},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.w << " x " << c.h << " to " << c.out_w << " x " << c.out_h);
    ImagePtr in = NoiseImage(c.w, c.h, seed++);
    ImagePtr out = ScaleImage(*in, {c.out_w, c.out_h});
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Pixels(*out), Pixels(*AverageByCells(*in, c.out_w, c.out_h)));
    if (c.out_w == c.w && c.out_h == c.h) {
      EXPECT_EQ(Pixels(*out), Pixels(*in));
    }
  }
}

// The scaler takes each source row once, from the top, from a source that copies its rows as
// well as from one that lends them; a failing row fails the scaling and ends the reading.
TEST(ScaledRows, ReadsEachSourceRowOnceAndStopsAtAFailure) {
  auto pixel = [](int32_t x, int32_t y) { return Rgb(uint32_t(x * 7), uint32_t(y * 3), 5); };
  MadeRows made(37, 29, pixel);
  ScaledRows from_made(made, 10, 8);
  ImagePtr scaled = ReadAllRows(from_made);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(made.asked(), 29);
  EXPECT_EQ(Pixels(*scaled), Pixels(*AverageByCells(*MakeImage(37, 29, pixel), 10, 8)));
  uint32_t row[10];
  EXPECT_FALSE(from_made.ReadRow(row));  // all rows handed out

  MadeRows failing(37, 29, pixel, 12);
  ScaledRows from_failing(failing, 10, 8);
  EXPECT_EQ(ReadAllRows(from_failing), nullptr);
  EXPECT_EQ(failing.asked(), 13);
  EXPECT_FALSE(from_failing.ReadRow(row));
  EXPECT_EQ(failing.asked(), 13);
}

TEST(ScaledRows, RefusesSizesItCannotMake) {
  ImagePtr in = NoiseImage(8, 6, 3);
  for (const PictureSize size : {PictureSize{0, 3}, PictureSize{4, 0}, PictureSize{9, 6},
                                 PictureSize{8, 7}, PictureSize{-1, 2}}) {
    EXPECT_EQ(ScaleImage(*in, size), nullptr) << size;
  }
  ImageRows rows(*in);
  ScaledRows scaled(rows, 9, 6);
  uint32_t row[9];
  EXPECT_FALSE(scaled.ReadRow(row));
}

// A cell of more rows than a column's running sum can take at 255 a row (257 rows in a 16-bit
// half, 16 million in 32 bits): 17 million rows of white.
TEST(ScaledRows, CellsTallerThanAColumnSumHoldStillAverageExactly) {
  constexpr int32_t kRows = 17000000;
  MadeRows white(1, kRows, [](int32_t, int32_t y) { return y == kRows - 1 ? 0u : 0xFFFFFFu; });
  ScaledRows scaled(white, 1, 1);
  uint32_t out = 0;
  ASSERT_TRUE(scaled.ReadRow(&out));
  // (255 * (kRows - 1) + kRows / 2) / kRows: 254.999985 rounds to 255.
  EXPECT_EQ(out, 0xFFFFFFu);
}
