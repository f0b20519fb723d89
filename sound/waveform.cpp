#include "sound/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sound/luminance.h"
#include "sound/preferences.h"

namespace {

// The luminance weights are single-precision constants widened to double. Blue's weight is
// 0.144, not the usual 0.114: white comes out at 31518, not 30600.
const double kWeightRed = double(0.299f);
const double kWeightGreen = double(0.587f);
const double kWeightBlue = double(0.144f);
constexpr int kScale = 120;
constexpr int kCentre = 32768;

// Below this the double sum never rounds (see sound/luminance.h).
const double kExactBelow = std::ldexp(1.0, 30);
constexpr uint64_t kBinadeUnits = uint64_t{1} << 53;

// Each weighted term of the luminance, blue * Wb and so on, for every byte value: the same
// double products the formula makes, looked up instead of converted and multiplied.
struct LuminanceTerms {
  double red[256], green[256], blue[256];
  LuminanceTerms() {
    for (int c = 0; c < 256; ++c) {
      red[c] = double(c) * kWeightRed;
      green[c] = double(c) * kWeightGreen;
      blue[c] = double(c) * kWeightBlue;
    }
  }
};

// One channel: v = byte * 120, a whole number. The row's values are written first and then
// summed, two simple loops the compiler can vectorise. The picture's total stays far below
// 2^53, so this integer sum equals the sequential double sum exactly.
template <int kShift>
inline __attribute__((always_inline)) uint64_t ChannelRowBody(const uint32_t* row, size_t width,
                                                              bool reversed, uint16_t* out) {
  if (reversed) {
    for (size_t i = 0; i < width; ++i)
      out[i] = uint16_t(((row[width - 1 - i] >> kShift) & 0xFF) * kScale);
  } else {
    for (size_t i = 0; i < width; ++i) out[i] = uint16_t(((row[i] >> kShift) & 0xFF) * kScale);
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < width; ++i) sum += out[i];
  return sum;
}

using ChannelRow = uint64_t (*)(const uint32_t*, size_t, bool, uint16_t*);

template <int kShift>
uint64_t ChannelRowPlain(const uint32_t* row, size_t width, bool reversed, uint16_t* out) {
  return ChannelRowBody<kShift>(row, width, reversed, out);
}

#if defined(__x86_64__)
template <int kShift>
__attribute__((target("avx2"))) uint64_t ChannelRowAvx2(const uint32_t* row, size_t width,
                                                        bool reversed, uint16_t* out) {
  return ChannelRowBody<kShift>(row, width, reversed, out);
}

template <int kShift>
__attribute__((target("avx512f,avx512bw,avx512vl"))) uint64_t ChannelRowAvx512(const uint32_t* row,
                                                                               size_t width,
                                                                               bool reversed,
                                                                               uint16_t* out) {
  return ChannelRowBody<kShift>(row, width, reversed, out);
}
#endif

// What each vector width does: the single channels' rows, and the luminance stretches (null
// for the plain double sum).
struct Paths {
  VectorWidth width;
  ChannelRow red, green, blue;
  luminance::Kernel luminance;
};

Paths PathsFor(VectorWidth width) {
#if defined(__x86_64__)
  if (width == VectorWidth::kAvx512) {
    if (luminance::Kernel kernel = luminance::Avx512Kernel()) {
      return {width, ChannelRowAvx512<16>, ChannelRowAvx512<8>, ChannelRowAvx512<0>, kernel};
    }
    width = VectorWidth::kAvx2;
  }
  if (width == VectorWidth::kAvx2) {
    if (luminance::Kernel kernel = luminance::Avx2Kernel()) {
      return {width, ChannelRowAvx2<16>, ChannelRowAvx2<8>, ChannelRowAvx2<0>, kernel};
    }
  }
#endif
  return {VectorWidth::kPlain, ChannelRowPlain<16>, ChannelRowPlain<8>, ChannelRowPlain<0>,
          nullptr};
}

Paths& CurrentPaths() {
  static Paths paths = PathsFor(VectorWidth::kAvx512);
  return paths;
}

// Luminance the plain way: the unrounded v goes into the running sum, pixel by pixel in
// visiting order; the sample holds trunc(v) (v is never negative).
double LuminancePlain(const uint32_t* row, size_t width, bool reversed, uint16_t* out, double sum) {
  static const LuminanceTerms terms;
  for (size_t i = 0; i < width; ++i) {
    const uint32_t word = row[reversed ? width - 1 - i : i];
    const double v = ((terms.blue[word & 0xFF] + terms.green[(word >> 8) & 0xFF]) +
                      terms.red[(word >> 16) & 0xFF]) *
                     kScale;
    sum += v;
    out[i] = uint16_t(int32_t(v));
  }
  return sum;
}

}  // namespace

VectorWidth UseVectorWidth(VectorWidth width) {
  CurrentPaths() = PathsFor(width);
  return CurrentPaths().width;
}

VectorWidth CurrentVectorWidth() {
  return CurrentPaths().width;
}

WaveformBuilder::WaveformBuilder(int32_t width, int32_t height, int32_t channel, int32_t direction,
                                 uint16_t* samples)
    : width_(size_t(std::max(width, 0))),
      count_(size_t(std::max(width, 0)) * size_t(std::max(height, 0))),
      channel_(channel == kRed || channel == kGreen || channel == kBlue ? channel : kLuminance),
      alternate_(direction == kAlternate),
      samples_(samples) {}

void WaveformBuilder::AddRow(const uint32_t* row) {
  uint16_t* out = samples_ + rows_ * width_;
  const bool reversed = alternate_ && rows_ % 2 == 0;
  ++rows_;
  const Paths& paths = CurrentPaths();
  switch (channel_) {
    case kRed:
      channel_sum_ += paths.red(row, width_, reversed, out);
      return;
    case kGreen:
      channel_sum_ += paths.green(row, width_, reversed, out);
      return;
    case kBlue:
      channel_sum_ += paths.blue(row, width_, reversed, out);
      return;
    default:
      if (paths.luminance == nullptr) {
        sum_ = LuminancePlain(row, width_, reversed, out, sum_);
      } else {
        AddLuminance(row, reversed, out);
      }
  }
}

void WaveformBuilder::AddLuminance(const uint32_t* row, bool reversed, uint16_t* out) {
  // Stretches in visiting order; a reversed row's first stretch is its right end.
  for (size_t start = 0; start < width_; start += luminance::kStretch) {
    const size_t count = std::min(luminance::kStretch, width_ - start);
    const uint32_t* pixels = reversed ? row + (width_ - start - count) : row + start;
    AddStretch(pixels, count, reversed, out + start);
  }
}

void WaveformBuilder::AddStretch(const uint32_t* pixels, size_t count, bool reversed,
                                 uint16_t* out) {
  luminance::Stretch stretch;
  const int d = sum_ < kExactBelow ? 0 : std::ilogb(sum_) - 29;
  const int unit_exponent = d - luminance::kFractionBits;
  // The sum in units of its last place (of 2^-23 below 2^30).
  const uint64_t units = uint64_t(std::ldexp(sum_, -unit_exponent));
  stretch.parity = units & 1;
  CurrentPaths().luminance(pixels, count, reversed, d, out, &stretch);
  // Below 2^30 every partial sum is exact; above, the stretch is followed in whole numbers
  // when it cannot leave its binade (each term adds at most q + 1).
  const uint64_t end = d == 0 ? units + stretch.sum_v : units + stretch.sum_up + stretch.tie_ups;
  const uint64_t bound = d == 0 ? end : units + stretch.sum_up + count;
  if (bound < kBinadeUnits) {
    sum_ = std::ldexp(double(end), unit_exponent);
    return;
  }
  // The stretch may reach the next binade: its terms are added as the plain sum adds them.
  for (size_t k = 0; k < count; ++k) {
    const uint32_t pixel = pixels[reversed ? count - 1 - k : k];
    sum_ += std::ldexp(double(luminance::WholeValue(pixel)), -luminance::kFractionBits);
  }
}

double WaveformBuilder::Sum() const {
  return channel_ == kLuminance ? sum_ : double(channel_sum_);
}

int32_t WaveformBuilder::Offset() const {
  if (count_ == 0) return kCentre;
  return kCentre - int32_t(Sum() / double(count_));
}

void WaveformBuilder::Finish() {
  // Since 0 <= sample, mean <= 31518, the centred value lies in [1250, 64286] and never wraps.
  const uint16_t offset = uint16_t(Offset());
  for (size_t k = 0; k < count_; ++k) samples_[k] = uint16_t(samples_[k] + offset);
}

SampleBlock BuildWaveform(const Image& image, int32_t channel, int32_t direction) {
  ImageRows rows(image);
  SampleBlock block;
  BuildWaveform(rows, channel, direction, &block);
  return block;
}

bool BuildWaveform(RowSource& source, int32_t channel, int32_t direction, SampleBlock* block) {
  *block = SampleBlock{};
  const size_t n = size_t(source.width()) * size_t(source.height());
  block->samples = buffer_new<uint16_t>(n);
  if (!block->samples) return true;
  block->count = n;
  if (n == 0) return true;
  std::vector<uint32_t> buffer(size_t(source.width()));
  WaveformBuilder builder(source.width(), source.height(), channel, direction,
                          block->samples.get());
  for (int32_t y = 0; y < source.height(); ++y) {
    const uint32_t* row = source.NextRow(buffer.data());
    if (row == nullptr) {
      *block = SampleBlock{};
      return false;
    }
    builder.AddRow(row);
  }
  builder.Finish();
  return true;
}
