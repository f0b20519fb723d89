// The scan style: the sound against its formula worked out term by term, its tones, its glides
// and its fit.
#include "sound/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/scale.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/waveform.h"
#include "tests/support/test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// v / 30600 as the samples style's formula gives v: a channel times 120, or the luminance with
// its single-precision weights.
double Amplitude(uint32_t pixel, int32_t channel) {
  const double red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  double v;
  if (channel == kRed) {
    v = red * 120;
  } else if (channel == kGreen) {
    v = green * 120;
  } else if (channel == kBlue) {
    v = blue * 120;
  } else {
    v = ((blue * double(0.144f) + green * double(0.587f)) + red * double(0.299f)) * 120;
  }
  return v / 30600;
}

// The scan of a picture that fits 176 x 64 already, one term at a time, as the formula reads.
std::vector<uint16_t> Formula(const Image& picture, int32_t channel, int32_t rate) {
  const int W = picture.width, H = picture.height;
  const int L = rate / 64, P = rate / 1000;
  std::vector<uint16_t> samples;
  for (int k = 0; k < W * L; ++k) {
    const int j = k / L, u = k - j * L;
    double s = 0;
    for (int i = 0; i < H; ++i) {
      const double now = Amplitude(picture.at(j, i), channel);
      const double before = j == 0 ? 0.0 : Amplitude(picture.at(j - 1, i), channel);
      double A = before + (now - before) * std::min(1.0, double(u) / P);
      if (j == W - 1 && u > L - 1 - P) A *= double(L - 1 - u) / P;
      const double f =
          H > 1 ? 500 * std::pow(10.0, double(H - 1 - i) / (H - 1)) : 500 * std::pow(10.0, 0.5);
      s += A * std::sin(2 * kPi * f * k / rate);
    }
    const double r = std::round(s * 16384 / std::sqrt(double(H)));
    samples.push_back(uint16_t(std::clamp(32768 + r, 0.0, 65535.0)));
  }
  return samples;
}

std::vector<uint16_t> Scan(const Image& picture, int32_t channel, int32_t rate,
                           ScanShape* shape = nullptr) {
  ImageRows rows(picture);
  ScanShape made;
  Buffer<uint16_t> samples;
  EXPECT_TRUE(BuildScan(rows, channel, rate, &made, &samples));
  if (shape) *shape = made;
  if (!samples) return {};
  return std::vector<uint16_t>(samples.get(), samples.get() + made.length());
}

// How far the scan is from the formula: every sample within one of it, and the ends exact.
void ExpectFollowsTheFormula(const Image& picture, int32_t channel, int32_t rate) {
  const std::vector<uint16_t> expected = Formula(picture, channel, rate);
  const std::vector<uint16_t> scan = Scan(picture, channel, rate);
  ASSERT_EQ(scan.size(), expected.size());
  ASSERT_FALSE(scan.empty());
  EXPECT_EQ(scan.front(), 32768);
  EXPECT_EQ(scan.back(), 32768);
  size_t off = 0;
  for (size_t k = 0; k < scan.size(); ++k) {
    ASSERT_LE(std::abs(int(scan[k]) - int(expected[k])), 1) << "sample " << k;
    off += scan[k] != expected[k];
  }
  // Off by one only where the formula's value lies within a hair of a rounding edge.
  EXPECT_LE(off, scan.size() / 100 + 2);
}

// The power of the frequency `f` in `samples` (Goertzel).
double Power(const std::vector<uint16_t>& samples, double f, int32_t rate) {
  const double coefficient = 2 * std::cos(2 * kPi * f / rate);
  double s1 = 0, s2 = 0;
  for (uint16_t sample : samples) {
    const double s0 = (double(sample) - 32768) + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

double Peak(const std::vector<uint16_t>& samples, int32_t rate) {
  double best = 0, best_power = -1;
  for (double f = 300; f <= 6000; f += 5) {
    const double power = Power(samples, f, rate);
    if (power > best_power) best = f, best_power = power;
  }
  return best;
}

std::string WidthName(const ::testing::TestParamInfo<VectorWidth>& info) {
  switch (info.param) {
    case VectorWidth::kPlain:
      return "Plain";
    case VectorWidth::kAvx2:
      return "Avx2";
    case VectorWidth::kAvx512:
      return "Avx512";
  }
  return "Unknown";
}

class ScanWidths : public ::testing::TestWithParam<VectorWidth> {
 protected:
  void SetUp() override {
    if (UseVectorWidth(GetParam()) != GetParam()) GTEST_SKIP() << "not on this processor";
  }
  void TearDown() override { UseVectorWidth(VectorWidth::kAvx512); }
};

}  // namespace

TEST_P(ScanWidths, FollowsTheFormula) {
  const ImagePtr white = MakeImage(1, 1, [](int, int) { return Rgb(255, 255, 255); });
  const ImagePtr row = NoiseImage(7, 1, 3);
  const ImagePtr column = NoiseImage(1, 9, 4);
  const ImagePtr diagonal =
      MakeImage(64, 64, [](int x, int y) { return x == y ? Rgb(255, 255, 255) : Rgb(0, 0, 0); });
  for (const Image* picture : {white.get(), row.get(), column.get(), diagonal.get()}) {
    SCOPED_TRACE(testing::Message() << picture->width << " x " << picture->height);
    ExpectFollowsTheFormula(*picture, kLuminance, 44100);
  }
  const ImagePtr noise = NoiseImage(5, 4, 5);
  for (int32_t rate : {11025, 22050, 44100}) {
    for (int32_t channel : {0, 1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << "rate " << rate << ", channel " << channel);
      ExpectFollowsTheFormula(*noise, channel, rate);
    }
  }
}

TEST_P(ScanWidths, AWhitePictureIsClippedAtTheEnds) {
  const ImagePtr white = MakeImage(176, 64, [](int, int) { return Rgb(255, 255, 255); });
  ExpectFollowsTheFormula(*white, kLuminance, 11025);
  const std::vector<uint16_t> scan = Scan(*white, kLuminance, 11025);
  EXPECT_NE(std::find(scan.begin(), scan.end(), 0), scan.end());
  EXPECT_NE(std::find(scan.begin(), scan.end(), 65535), scan.end());
}

INSTANTIATE_TEST_SUITE_P(EveryVectorWidth, ScanWidths,
                         ::testing::Values(VectorWidth::kPlain, VectorWidth::kAvx2,
                                           VectorWidth::kAvx512),
                         WidthName);

TEST(Scan, ABrightRowSoundsAtItsHeight) {
  struct Case {
    int row;
    double hz;
  } cases[] = {{0, 5000}, {63, 500}, {32, 500 * std::pow(10.0, 31.0 / 63)}};
  for (const Case& c : cases) {
    const ImagePtr picture = MakeImage(
        4, 64, [&](int, int y) { return y == c.row ? Rgb(255, 255, 255) : Rgb(0, 0, 0); });
    for (int32_t rate : {11025, 22050, 44100}) {
      EXPECT_NEAR(Peak(Scan(*picture, kLuminance, rate), rate), c.hz, 10)
          << "row " << c.row << " at " << rate;
    }
  }
  // A picture of one row sounds between the two.
  const ImagePtr line = MakeImage(3, 1, [](int, int) { return Rgb(255, 255, 255); });
  EXPECT_NEAR(Peak(Scan(*line, kLuminance, 44100), 44100), 500 * std::sqrt(10.0), 10);
}

// Columns change their levels over a glide: between neighbouring samples the sound moves no more
// than a row's level changes in one step of the glide, plus what its sine moves in one sample.
// Only the bottom row sounds (500 Hz), in columns alternately white and black, so a level that
// jumped at a column's start would move the sound by up to 2109 at once.
TEST(Scan, ColumnsGlideIntoEachOtherAndTheScanEndsInSilence) {
  const ImagePtr picture = MakeImage(20, 64, [](int x, int y) {
    return y == 63 && x % 2 == 0 ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
  });
  for (int32_t rate : {11025, 22050, 44100}) {
    const std::vector<uint16_t> scan = Scan(*picture, kLuminance, rate);
    const double a = Amplitude(Rgb(255, 255, 255), kLuminance);
    const double step = 2 * kPi * 500 / rate;
    const double bound = 16384 / 8.0 * (a / (rate / 1000) + a * step) + 3;
    int largest = 0;
    for (size_t k = 1; k < scan.size(); ++k)
      largest = std::max(largest, std::abs(int(scan[k]) - int(scan[k - 1])));
    EXPECT_LE(largest, bound) << rate;
    EXPECT_EQ(scan.front(), 32768);
    EXPECT_EQ(scan.back(), 32768);
  }
}

TEST(Scan, FitsThePictureInside176By64) {
  struct Case {
    int width, height;
    ScanShape expected;
  } cases[] = {
      {1000, 100, {176, 18, 689, 44}},  // wide: 100 * 176 / 1000 = 17.6
      {100, 1000, {6, 64, 689, 44}},    // tall: 100 * 64 / 1000 = 6.4
      {3, 2, {3, 2, 689, 44}},          // tiny: never enlarged
      {176, 64, {176, 64, 689, 44}},
      {4000, 3000, {85, 64, 689, 44}},  // a phone's photo: 1.3 seconds
      {0, 5, {0, 0, 689, 44}},          // no pixels: no sound
  };
  for (const Case& c : cases) {
    const ScanShape shape = ScanShapeFor(c.width, c.height, 44100);
    EXPECT_EQ(shape.columns, c.expected.columns) << c.width << " x " << c.height;
    EXPECT_EQ(shape.rows, c.expected.rows) << c.width << " x " << c.height;
    EXPECT_EQ(shape.length(), c.expected.length()) << c.width << " x " << c.height;
  }
  for (auto [rate, column, glide] :
       {std::tuple{11025, 172, 11}, {22050, 344, 22}, {44100, 689, 44}}) {
    const ScanShape shape = ScanShapeFor(10, 10, rate);
    EXPECT_EQ(shape.column_length, column);
    EXPECT_EQ(shape.glide_length, glide);
  }

  // A larger picture is heard as its area average at the scan's size, read row by row.
  const ImagePtr photo = NoiseImage(700, 300, 6);
  ScanShape shape;
  const std::vector<uint16_t> scan = Scan(*photo, kRed, 22050, &shape);
  EXPECT_EQ(shape.columns, 149);  // 700 * 64 / 300 = 149.3
  EXPECT_EQ(shape.rows, 64);
  const ImagePtr scaled = ScaleImage(*photo, {149, 64});
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scan, Scan(*scaled, kRed, 22050));

  const ImagePtr empty = MakeImage(0, 7, [](int, int) { return 0u; });
  ScanShape none;
  EXPECT_TRUE(Scan(*empty, kLuminance, 44100, &none).empty());
  EXPECT_EQ(none.length(), 0u);
}

// The scan through the one place pictures become sound: direction and size change nothing, the
// samples need no centring, and the shape is kept for saying where the listener is.
TEST(Scan, IsThePictureSoundInTheScanStyle) {
  const ImagePtr photo = NoiseImage(400, 300, 7);
  const std::vector<uint16_t> expected = Scan(*photo, kGreen, 11025);
  for (int32_t direction : {kNormal, kAlternate}) {
    for (int32_t size : {kSizeOriginal, kSizeSmall}) {
      Preferences preferences;
      preferences.style = kStyleScan;
      preferences.channel = kGreen;
      preferences.sample_rate = 11025;
      preferences.direction = direction;
      preferences.listening_size = size;
      const PictureSound sound = MakePictureSound(*photo, preferences);
      ASSERT_NE(sound.samples, nullptr);
      EXPECT_EQ(std::vector<uint16_t>(sound.samples.get(), sound.samples.get() + sound.count),
                expected);
      EXPECT_EQ(sound.offset, 0);
      EXPECT_EQ(sound.style, kStyleScan);
      EXPECT_EQ(sound.width, 85);
      EXPECT_EQ(sound.height, 64);
      EXPECT_EQ(sound.column_length, 172);
    }
  }
}

namespace {

// Rows that fail after the first.
class FailingRows : public RowSource {
 public:
  FailingRows() { width_ = 300, height_ = 200; }
  bool ReadRow(uint32_t* out) override {
    std::fill(out, out + width_, 0u);
    return read_++ == 0;
  }

 private:
  int read_ = 0;
};

}  // namespace

TEST(Scan, ARowThatFailsFailsTheScan) {
  FailingRows rows;
  ScanShape shape;
  Buffer<uint16_t> samples;
  EXPECT_FALSE(BuildScan(rows, kLuminance, 44100, &shape, &samples));
  EXPECT_EQ(samples, nullptr);
}
