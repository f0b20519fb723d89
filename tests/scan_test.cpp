// The scan style: the sound against its formula worked out term by term, its tones, its glides
// and its fit.
#include "sound/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/image_load.h"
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

// The amplitudes a(i, j) of a picture that fits 176 x 64 already, row by row, with the
// emphasis of step 2 as the formula reads it.
std::vector<double> Amplitudes(const Image& picture, int32_t channel, int32_t emphasis) {
  const int W = picture.width, H = picture.height;
  std::vector<double> a;
  for (int i = 0; i < H; ++i) {
    for (int j = 0; j < W; ++j) a.push_back(Amplitude(picture.at(j, i), channel));
  }
  if (emphasis == kEmphasisDark) {
    for (double& x : a) x = std::max(0.0, 1 - x);
  } else if (emphasis == kEmphasisOutlines) {
    auto g = [&](int i, int j) {
      return a[size_t(std::clamp(i, 0, H - 1)) * W + size_t(std::clamp(j, 0, W - 1))];
    };
    std::vector<double> m;
    double M = 0;
    for (int i = 0; i < H; ++i) {
      for (int j = 0; j < W; ++j) {
        const double gx = (g(i - 1, j + 1) + 2 * g(i, j + 1) + g(i + 1, j + 1)) -
                          (g(i - 1, j - 1) + 2 * g(i, j - 1) + g(i + 1, j - 1));
        const double gy = (g(i + 1, j - 1) + 2 * g(i + 1, j) + g(i + 1, j + 1)) -
                          (g(i - 1, j - 1) + 2 * g(i - 1, j) + g(i - 1, j + 1));
        m.push_back(std::sqrt(gx * gx + gy * gy) / 4);
        M = std::max(M, m.back());
      }
    }
    for (size_t k = 0; k < a.size(); ++k) a[k] = M > 0 && m[k] >= M / 4 ? m[k] / M : 0.0;
  }
  return a;
}

// The scan of a picture that fits 176 x 64 already, one term at a time, as the formula reads.
std::vector<uint16_t> Formula(const Image& picture, int32_t channel, int32_t rate,
                              int32_t emphasis = kEmphasisLight) {
  const int W = picture.width, H = picture.height;
  const int L = rate / 64, P = rate / 1000;
  const std::vector<double> a = Amplitudes(picture, channel, emphasis);
  std::vector<uint16_t> samples;
  for (int k = 0; k < W * L; ++k) {
    const int j = k / L, u = k - j * L;
    double s = 0;
    for (int i = 0; i < H; ++i) {
      const double now = a[size_t(i) * W + j];
      const double before = j == 0 ? 0.0 : a[size_t(i) * W + j - 1];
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
                           ScanShape* shape = nullptr, int32_t emphasis = kEmphasisLight) {
  ImageRows rows(picture);
  ScanShape made;
  Buffer<uint16_t> samples;
  EXPECT_TRUE(BuildScan(rows, channel, emphasis, rate, &made, &samples));
  if (shape) *shape = made;
  if (!samples) return {};
  return std::vector<uint16_t>(samples.get(), samples.get() + made.length());
}

// How far a scan is from the formula's: every sample within one of it, and the ends exact.
void ExpectWithinOne(const std::vector<uint16_t>& scan, const std::vector<uint16_t>& expected) {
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

void ExpectFollowsTheFormula(const Image& picture, int32_t channel, int32_t rate,
                             int32_t emphasis = kEmphasisLight) {
  ExpectWithinOne(Scan(picture, channel, rate, nullptr, emphasis),
                  Formula(picture, channel, rate, emphasis));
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

namespace {

constexpr int32_t kEmphases[] = {kEmphasisLight, kEmphasisDark, kEmphasisOutlines};

const char* EmphasisName(int32_t emphasis) {
  return emphasis == kEmphasisDark ? "dark" : emphasis == kEmphasisOutlines ? "outlines" : "light";
}

// A white page 120 x 48 with a black line across it, rows 20 and 21.
ImagePtr LinedPage() {
  return MakeImage(
      120, 48, [](int, int y) { return y == 20 || y == 21 ? Rgb(0, 0, 0) : Rgb(255, 255, 255); });
}

// A white disc of radius 20 on black, in a 64 x 64 picture.
bool InDisc(int x, int y) {
  return (x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5) <= 400;
}
ImagePtr Disc() {
  return MakeImage(64, 64, [](int x, int y) { return InDisc(x, y) ? Rgb(255, 255, 255) : 0u; });
}

}  // namespace

// Every emphasis against the formula: drawn pictures, grids of one row or one column (whose
// outlines repeat the border on both sides), and every channel at every rate.
TEST_P(ScanWidths, EachEmphasisFollowsTheFormula) {
  const ImagePtr grey = MakeImage(40, 20, [](int, int) { return Rgb(90, 90, 90); });
  const ImagePtr page = LinedPage();
  const ImagePtr disc = Disc();
  const ImagePtr white = MakeImage(1, 1, [](int, int) { return Rgb(255, 255, 255); });
  const ImagePtr row = NoiseImage(7, 1, 3);
  const ImagePtr column = NoiseImage(1, 9, 4);
  const ImagePtr noise = NoiseImage(5, 4, 5);
  for (int32_t emphasis : kEmphases) {
    for (const Image* picture :
         {grey.get(), page.get(), disc.get(), white.get(), row.get(), column.get()}) {
      SCOPED_TRACE(testing::Message()
                   << EmphasisName(emphasis) << ", " << picture->width << " x " << picture->height);
      ExpectFollowsTheFormula(*picture, kLuminance, 44100, emphasis);
    }
    for (int32_t rate : {11025, 22050, 44100}) {
      for (int32_t channel : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(testing::Message()
                     << EmphasisName(emphasis) << ", rate " << rate << ", channel " << channel);
        ExpectFollowsTheFormula(*noise, channel, rate, emphasis);
      }
    }
  }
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
  for (int32_t emphasis : {kEmphasisLight, kEmphasisDark, kEmphasisOutlines}) {
    FailingRows rows;
    ScanShape shape;
    Buffer<uint16_t> samples;
    EXPECT_FALSE(BuildScan(rows, kLuminance, emphasis, 44100, &shape, &samples)) << emphasis;
    EXPECT_EQ(samples, nullptr) << emphasis;
  }
}

// What each emphasis makes loud on a white page with a black line: the page in Light parts, the
// line in Dark parts, the line's edges in Outlines; what it leaves silent is heard not at all.
TEST(ScanEmphasis, ALineOnAWhitePage) {
  const ImagePtr page = LinedPage();
  const double line = ScanRowFrequency(20, 48), beside = ScanRowFrequency(19, 48),
               ground = ScanRowFrequency(40, 48);
  struct Case {
    int32_t emphasis;
    bool line_loud, beside_loud, ground_loud;
  } cases[] = {
      {kEmphasisLight, false, true, true},
      {kEmphasisDark, true, false, false},
      {kEmphasisOutlines, true, true, false},
  };
  // One row at full level throughout, as the power of its frequency.
  const ImagePtr full =
      MakeImage(120, 48, [](int, int y) { return y == 20 ? Rgb(255, 0, 0) : 0u; });
  const double loud = Power(Scan(*full, kRed, 44100), line, 44100);
  for (const Case& c : cases) {
    const std::vector<uint16_t> scan = Scan(*page, kLuminance, 44100, nullptr, c.emphasis);
    for (auto [f, should_be_loud, what] : {std::tuple{line, c.line_loud, "the line"},
                                           {beside, c.beside_loud, "beside the line"},
                                           {ground, c.ground_loud, "the ground"}}) {
      const double power = Power(scan, f, 44100);
      if (should_be_loud) {
        EXPECT_GT(power, loud / 4) << EmphasisName(c.emphasis) << ": " << what;
      } else {
        EXPECT_LT(power, loud / 10000) << EmphasisName(c.emphasis) << ": " << what;
      }
    }
  }
}

// Where nothing stands out nothing is heard: a picture of one colour in Outlines, a white one
// in Dark parts, a black one in Light parts.
TEST(ScanEmphasis, AnEvenPictureIsSilentWhereItHasNothingToShow) {
  struct Case {
    uint32_t colour;
    int32_t channel, emphasis;
  } cases[] = {
      {Rgb(90, 140, 200), kLuminance, kEmphasisOutlines},
      {Rgb(255, 255, 255), kLuminance, kEmphasisOutlines},
      {Rgb(255, 255, 255), kLuminance, kEmphasisDark},  // its luminance's a is 1.03
      {Rgb(255, 0, 0), kRed, kEmphasisDark},
      {Rgb(0, 0, 0), kLuminance, kEmphasisLight},
  };
  for (const Case& c : cases) {
    const ImagePtr picture = MakeImage(50, 30, [&](int, int) { return c.colour; });
    const std::vector<uint16_t> scan = Scan(*picture, c.channel, 22050, nullptr, c.emphasis);
    ASSERT_EQ(scan.size(), 50u * 344);
    EXPECT_EQ(std::count(scan.begin(), scan.end(), 32768), std::ptrdiff_t(scan.size()))
        << std::hex << c.colour << ", " << EmphasisName(c.emphasis);
  }
}

// A filled disc in Outlines is its rim: every cell whose neighbours are all alike (inside the
// disc or outside it) is silent, and every cell of the disc with a neighbour outside it sounds.
TEST(ScanEmphasis, AFilledDiscIsHeardByItsRim) {
  const ImagePtr disc = Disc();
  const ScanShape shape = ScanShapeFor(64, 64, 44100);
  std::vector<double> grid;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) grid.push_back(ScanAmplitude(disc->at(j, i), kLuminance));
  }
  EmphasizeScan(grid.data(), shape, kEmphasisOutlines);
  int rim = 0;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      int inside = 0;
      for (int di = -1; di <= 1; ++di) {
        for (int dj = -1; dj <= 1; ++dj) inside += InDisc(j + dj, i + di);
      }
      const double a = grid[size_t(i) * 64 + size_t(j)];
      if (inside == 0 || inside == 9) {
        EXPECT_EQ(a, 0.0) << "row " << i << ", column " << j;
      }
      const bool edge = InDisc(j, i) && (!InDisc(j - 1, i) || !InDisc(j + 1, i) ||
                                         !InDisc(j, i - 1) || !InDisc(j, i + 1));
      if (edge) {
        EXPECT_GE(a, 0.25) << "row " << i << ", column " << j;
        ++rim;
      }
    }
  }
  EXPECT_GT(rim, 100);  // about 2 pi 20 cells
  EXPECT_EQ(*std::max_element(grid.begin(), grid.end()), 1.0);
}

// A real photo (matplotlib's sample portrait, from its Debian package) in each emphasis, through
// the loader, the scaler and the one place pictures become sound, against the formula on the
// picture as scaled.
TEST(ScanEmphasis, ARealPhotoFollowsTheFormula) {
  const char* kPhoto = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
  const ImagePtr photo = image_load(kPhoto);
  ASSERT_NE(photo, nullptr) << kPhoto << " (Debian package python-matplotlib-data)";
  const ScanShape shape = ScanShapeFor(photo->width, photo->height, 22050);
  ASSERT_EQ(shape.columns, 55);  // 512 x 600 scans as 55 x 64
  const ImagePtr scaled = ScaleImage(*photo, {shape.columns, shape.rows});
  ASSERT_NE(scaled, nullptr);
  for (int32_t emphasis : kEmphases) {
    SCOPED_TRACE(EmphasisName(emphasis));
    const std::unique_ptr<RowSource> rows = OpenPicture(kPhoto);
    ASSERT_NE(rows, nullptr);
    Preferences preferences;
    preferences.style = kStyleScan;
    preferences.emphasis = emphasis;
    preferences.sample_rate = 22050;
    PictureSound sound;
    ASSERT_TRUE(MakePictureSound(*rows, preferences, &sound));
    ASSERT_NE(sound.samples, nullptr);
    ExpectWithinOne(std::vector<uint16_t>(sound.samples.get(), sound.samples.get() + sound.count),
                    Formula(*scaled, kLuminance, 22050, emphasis));
  }
}
