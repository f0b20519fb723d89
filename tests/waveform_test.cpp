// Pictures to samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/luminance.h"
#include "sound/preferences.h"
#include "sound/waveform.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint16_t> Samples(const Image& image, int32_t channel, int32_t direction) {
  SampleBlock block = BuildWaveform(image, channel, direction);
  EXPECT_NE(block.samples, nullptr);
  return std::vector<uint16_t>(block.samples.get(), block.samples.get() + block.count);
}

}  // namespace

// Black then white: v = 0 and 31518.000036..., mean 15759.
TEST(Waveform, BlackThenWhiteLuminance) {
  ImagePtr image = MakeImage(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
  EXPECT_EQ(Samples(*image, kLuminance, kNormal), (std::vector<uint16_t>{17009, 48527}));
  EXPECT_EQ(Samples(*image, kLuminance, kAlternate), (std::vector<uint16_t>{48527, 17009}));
}

TEST(Waveform, FlatPicturesSitOnTheZeroLine) {
  ImagePtr black = MakeImage(4, 3, [](int, int) { return 0u; });
  ImagePtr orange = MakeImage(4, 3, [](int, int) { return Rgb(255, 128, 7); });
  ImagePtr one_pixel = MakeImage(1, 1, [](int, int) { return Rgb(1, 2, 3); });
  const std::vector<uint16_t> centre(12, 32768);
  for (int32_t channel : {kLuminance, kRed, kGreen, kBlue}) {
    for (int32_t direction : {kNormal, kAlternate}) {
      EXPECT_EQ(Samples(*black, channel, direction), centre);
      EXPECT_EQ(Samples(*one_pixel, channel, direction), std::vector<uint16_t>{32768});
      if (channel != kLuminance) {
        EXPECT_EQ(Samples(*orange, channel, direction), centre);
      }
    }
  }
}

TEST(Waveform, ChannelsTakeTheirOwnByte) {
  // Pixel 0 is (red 255, green 10, blue 20); pixel 1 is black: single-channel values are
  // the byte times 120, centred on their whole-number mean.
  ImagePtr image = MakeImage(2, 1, [](int x, int) { return x ? 0u : Rgb(255, 10, 20); });
  EXPECT_EQ(Samples(*image, kRed, kNormal), (std::vector<uint16_t>{32768 + 15300, 32768 - 15300}));
  EXPECT_EQ(Samples(*image, kGreen, kNormal), (std::vector<uint16_t>{32768 + 600, 32768 - 600}));
  EXPECT_EQ(Samples(*image, kBlue, kNormal), (std::vector<uint16_t>{32768 + 1200, 32768 - 1200}));
  // Bits 24-31 are never read.
  ImagePtr tagged = MakeImage(2, 1, [](int x, int) { return x ? 0xFF000000u : Rgb(255, 10, 20); });
  for (int32_t channel : {kLuminance, kRed, kGreen, kBlue}) {
    EXPECT_EQ(Samples(*tagged, channel, kNormal), Samples(*image, channel, kNormal));
  }
}

TEST(Waveform, UnknownChannelIsLuminance) {
  ImagePtr image = NoiseImage(13, 7, 5);
  for (int32_t channel : {7, -1, 4}) {
    EXPECT_EQ(Samples(*image, channel, kAlternate), Samples(*image, kLuminance, kAlternate));
  }
}

// In the alternate direction even rows (counting from 0 at the top) are reversed.
TEST(Waveform, DirectionsVisitRowsAsDocumented) {
  // Each pixel's red value is its own visiting number in the normal direction.
  ImagePtr image =
      MakeImage(3, 3, [](int x, int y) { return Rgb(uint32_t(y * 3 + x) * 10, 0, 0); });
  const std::vector<uint16_t> normal = Samples(*image, kRed, kNormal);
  const std::vector<uint16_t> alternate = Samples(*image, kRed, kAlternate);
  const std::vector<int> alternate_order = {2, 1, 0, 3, 4, 5, 8, 7, 6};
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(alternate[k], normal[size_t(alternate_order[k])]) << k;
  for (size_t k = 1; k < 9; ++k) EXPECT_GT(normal[k], normal[k - 1]);
  // Any direction code but 1 reads every row left to right.
  EXPECT_EQ(Samples(*image, kRed, 2), normal);
}

TEST(Waveform, EmptyPictureGivesAnEmptyBlock) {
  for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}}) {
    SampleBlock block = BuildWaveform(*image_create(w, h), kLuminance, kAlternate);
    EXPECT_NE(block.samples, nullptr);
    EXPECT_EQ(block.count, 0u);
  }
}

// Against a plain transcription of the rules: the double sum in visiting order for every
// channel, so the faster whole-number sum of the single channels is checked too.
TEST(Waveform, MatchesAPlainReferenceOnNoise) {
  const double weights[3] = {double(0.299f), double(0.587f), double(0.144f)};
  for (uint32_t seed : {1u, 2u, 3u}) {
    ImagePtr image = NoiseImage(101, 37, seed);
    for (int32_t channel : {kLuminance, kRed, kGreen, kBlue}) {
      for (int32_t direction : {kNormal, kAlternate}) {
        std::vector<double> v;
        for (int y = 0; y < image->height; ++y) {
          for (int i = 0; i < image->width; ++i) {
            const int x = direction == kAlternate && y % 2 == 0 ? image->width - 1 - i : i;
            const uint32_t p = image->at(x, y);
            const double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            const double value = channel == kRed     ? r * 120
                                 : channel == kGreen ? g * 120
                                 : channel == kBlue
                                     ? b * 120
                                     : ((b * weights[2] + g * weights[1]) + r * weights[0]) * 120;
            v.push_back(value);
          }
        }
        double sum = 0;
        for (double value : v) sum += value;
        const double mean = std::trunc(sum / double(v.size()));
        std::vector<uint16_t> want;
        for (double value : v) want.push_back(uint16_t(std::trunc(value) - mean + 32768));
        EXPECT_EQ(Samples(*image, channel, direction), want) << channel << " " << direction;
      }
    }
  }
}

// White everywhere but one black pixel: the extremes of the range never wrap.
TEST(Waveform, ExtremesStayInRange) {
  ImagePtr image = MakeImage(1000, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
  const std::vector<uint16_t> s = Samples(*image, kLuminance, kNormal);
  // mean = trunc(999 * 31518.000036... / 1000) = 31486
  EXPECT_EQ(s[0], 32768 - 31486);
  EXPECT_EQ(s[1], 32768 + 31518 - 31486);
}

// The vector paths follow the plain double sum in whole numbers (sound/luminance.h). They must
// give the very samples the plain path gives, the mean included, for every picture.
namespace {

class WaveformWidths : public ::testing::Test {
 protected:
  void TearDown() override { UseVectorWidth(VectorWidth::kAvx512); }
};

struct Samples16 {
  std::vector<uint16_t> samples;
  double sum;
  int32_t offset;
};

Samples16 Build(const Image& image, int32_t channel, int32_t direction, VectorWidth width) {
  UseVectorWidth(width);
  Samples16 result;
  result.samples.resize(image.pixel_count());
  WaveformBuilder builder(image.width, image.height, channel, direction, result.samples.data());
  for (int32_t y = 0; y < image.height; ++y) builder.AddRow(&image.pixels[size_t(y) * image.width]);
  result.sum = builder.Sum();
  result.offset = builder.Offset();
  builder.Finish();
  return result;
}

// The colour, not black, whose luminance v = V * 2^-23 has the fraction V mod 2^23 nearest
// to `fraction` from below.
uint32_t ColourWithFraction(uint64_t fraction) {
  uint32_t best = 0;
  uint64_t best_distance = UINT64_MAX;
  for (uint32_t p = 1; p < (1u << 24); ++p) {
    const uint64_t f = luminance::WholeValue(p) % (uint64_t{1} << 23);
    if (f <= fraction && fraction - f < best_distance) best = p, best_distance = fraction - f;
  }
  return best;
}

}  // namespace

TEST_F(WaveformWidths, WholeNumbersAreTheDoubleFormulaForEveryColour) {
  const double wr = double(0.299f), wg = double(0.587f), wb = double(0.144f);
  for (uint32_t p = 0; p < (1u << 24); ++p) {
    const double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    const double v = ((b * wb + g * wg) + r * wr) * 120;
    const uint64_t whole = luminance::WholeValue(p);
    ASSERT_EQ(std::ldexp(double(whole), -23), v) << std::hex << p;
    ASSERT_EQ(whole >> 23, uint64_t(std::trunc(v))) << std::hex << p;
  }
}

TEST_F(WaveformWidths, EveryWidthGivesThePlainPathsSamplesAndMean) {
  struct Picture {
    std::string name;
    ImagePtr image;
  };
  std::vector<Picture> pictures;
  auto add = [&](std::string name, ImagePtr image) {
    pictures.push_back({std::move(name), std::move(image)});
  };
  const uint32_t whole = ColourWithFraction(0);                    // v a whole number
  const uint32_t just_below = ColourWithFraction((1u << 23) - 2);  // v just below one
  const uint32_t odd_red = Rgb(201, 77, 3);                        // ties at every other binade
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {7, 5}, {13, 3}, {4097, 3}, {8200, 2}}) {
    add("noise " + std::to_string(w) + " x " + std::to_string(h),
        NoiseImage(w, h, uint32_t(w + h)));
  }
  // Large enough for the sum to pass 2^30 and several binades after it.
  add("noise 2000 x 1500", NoiseImage(2000, 1500, 9));
  add("noise with tagged top bytes", MakeImage(700, 500, [](int x, int y) {
        return uint32_t(x * 2654435761u ^ y * 40503u) | 0xFF000000u;
      }));
  for (uint32_t colour : {0xFFFFFFu, whole, just_below, odd_red}) {
    add("flat " + std::to_string(colour), MakeImage(1500, 1000, [=](int, int) { return colour; }));
  }
  // The mean of this one depends on the order of the additions: the whole-number sum of its
  // values gives 15616, the double sum in visiting order 15615 (checked below).
  add("order-dependent", MakeImage(1100, 1000, [](int x, int y) {
        const int k = y * 1100 + x;
        return k < 4651                   ? Rgb(0, 0, 1)
               : k < 4651 + 5842          ? Rgb(1, 0, 0)
               : k < 4651 + 5842 + 545000 ? 0xFFFFFFu
                                          : 0u;
      }));

  for (const Picture& picture : pictures) {
    for (int32_t channel : {kLuminance, kRed, kGreen, kBlue}) {
      for (int32_t direction : {kNormal, kAlternate}) {
        const Samples16 plain = Build(*picture.image, channel, direction, VectorWidth::kPlain);
        for (VectorWidth width : {VectorWidth::kAvx2, VectorWidth::kAvx512}) {
          const Samples16 fast = Build(*picture.image, channel, direction, width);
          // The sum to the last bit, not just the mean taken from it.
          ASSERT_EQ(fast.sum, plain.sum) << picture.name << ", channel " << channel
                                         << ", direction " << direction << ", width " << int(width);
          ASSERT_EQ(fast.offset, plain.offset)
              << picture.name << ", channel " << channel << ", direction " << direction
              << ", width " << int(width);
          ASSERT_EQ(fast.samples, plain.samples)
              << picture.name << ", channel " << channel << ", direction " << direction
              << ", width " << int(width);
        }
      }
    }
  }

  const Image& ordered = *pictures.back().image;
  unsigned __int128 sum = 0;
  for (size_t k = 0; k < ordered.pixel_count(); ++k)
    sum += luminance::WholeValue(ordered.pixels[k]);
  const uint64_t exact_mean = uint64_t(sum / ((unsigned __int128)ordered.pixel_count() << 23));
  EXPECT_EQ(exact_mean, 15616u);
  EXPECT_EQ(Build(ordered, kLuminance, kNormal, VectorWidth::kPlain).offset, 32768 - 15615);
}
