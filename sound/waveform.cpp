#include "sound/waveform.h"

#include <cstring>

#include "sound/preferences.h"

namespace {

// The luminance weights are single-precision constants widened to double. Blue's weight is
// 0.144, not the usual 0.114: white comes out at 31518, not 30600.
const double kWeightRed = double(0.299f);
const double kWeightGreen = double(0.587f);
const double kWeightBlue = double(0.144f);
constexpr int kScale = 120;
constexpr int kCentre = 32768;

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

// Where each row's samples go: straight into the block, or, when the block takes over the
// picture's own memory, into a row of scratch first and then over picture rows that have
// already been read. Sample row y takes bytes [2yw, 2yw + 2w) of the pixel memory, which lie
// within pixel rows 0 ... y, so no unread pixel is ever overwritten.
class RowTarget {
 public:
  RowTarget(uint16_t* block, size_t width, uint16_t* scratch)
      : block_(block), width_(width), scratch_(scratch) {}
  uint16_t* Begin(size_t y) const { return scratch_ ? scratch_ : block_ + y * width_; }
  void End(size_t y) const {
    if (scratch_) std::memcpy(block_ + y * width_, scratch_, width_ * sizeof(uint16_t));
  }

 private:
  uint16_t* block_;
  size_t width_;
  uint16_t* scratch_;
};

// One channel: v = byte * 120, a whole number. The row's values are written first and then
// summed, two simple loops the compiler can vectorise. The picture's total stays far below
// 2^53, so this integer sum equals the sequential double sum exactly.
template <int kShift>
uint64_t ChannelRow(const uint32_t* row, size_t width, bool reversed, uint16_t* out) {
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

// Luminance: the unrounded v goes into the running sum, pixel by pixel in visiting order;
// the sample holds trunc(v) (v is never negative).
template <bool kReversed>
double LuminanceRow(const uint32_t* row, size_t width, uint16_t* out, double sum) {
  static const LuminanceTerms terms;
  for (size_t i = 0; i < width; ++i) {
    const uint32_t word = row[kReversed ? width - 1 - i : i];
    const double v = ((terms.blue[word & 0xFF] + terms.green[(word >> 8) & 0xFF]) +
                      terms.red[(word >> 16) & 0xFF]) *
                     kScale;
    sum += v;
    out[i] = uint16_t(int32_t(v));
  }
  return sum;
}

// Writes every row's uncentred samples through `target` and returns the sum of the values.
double SampleRows(const Image& image, int32_t channel, bool alternate, const RowTarget& target) {
  const size_t width = size_t(image.width);
  uint64_t channel_sum = 0;
  double luminance_sum = 0.0;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* row = image.pixels.get() + size_t(y) * width;
    const bool reversed = alternate && y % 2 == 0;
    uint16_t* out = target.Begin(size_t(y));
    switch (channel) {
      case kRed:
        channel_sum += ChannelRow<16>(row, width, reversed, out);
        break;
      case kGreen:
        channel_sum += ChannelRow<8>(row, width, reversed, out);
        break;
      case kBlue:
        channel_sum += ChannelRow<0>(row, width, reversed, out);
        break;
      default:
        luminance_sum = reversed ? LuminanceRow<true>(row, width, out, luminance_sum)
                                 : LuminanceRow<false>(row, width, out, luminance_sum);
    }
    target.End(size_t(y));
  }
  return channel >= kRed && channel <= kBlue ? double(channel_sum) : luminance_sum;
}

// Centres the samples on mean = trunc(sum / n). Since 0 <= sample, mean <= 31518, the
// centred value lies in [1250, 64286] and never wraps.
void Centre(uint16_t* samples, size_t n, double sum) {
  const int32_t offset = kCentre - int32_t(sum / double(n));
  for (size_t k = 0; k < n; ++k) samples[k] = uint16_t(int32_t(samples[k]) + offset);
}

}  // namespace

SampleBlock BuildWaveform(const Image& image, int32_t channel, int32_t direction) {
  SampleBlock block;
  const size_t n = image.pixel_count();
  block.samples = buffer_new<uint16_t>(n);
  if (!block.samples) return block;
  block.count = n;
  if (n == 0) return block;

  const RowTarget target(block.samples.get(), size_t(image.width), nullptr);
  Centre(block.samples.get(), n, SampleRows(image, channel, direction == kAlternate, target));
  return block;
}

SampleBlock BuildWaveformInPlace(ImagePtr image, int32_t channel, int32_t direction) {
  SampleBlock block;
  const size_t n = image->pixel_count();
  if (n == 0) {
    block.samples = buffer_new<uint16_t>(0);
    return block;
  }
  Buffer<uint16_t> scratch = buffer_new<uint16_t>(size_t(image->width));
  if (!scratch) return block;

  auto* samples = reinterpret_cast<uint16_t*>(image->pixels.get());
  const RowTarget target(samples, size_t(image->width), scratch.get());
  Centre(samples, n, SampleRows(*image, channel, direction == kAlternate, target));
  image->pixels.release();
  block.samples.reset(samples);
  block.count = n;
  return block;
}
