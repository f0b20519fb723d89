#include "sound/waveform.h"

#include <new>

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

// Calls visit(word, k) for every pixel in visiting order, k = y * width + i.
template <typename Visit>
void ForEachPixel(const Image& image, bool alternate, Visit visit) {
  const size_t width = size_t(image.width);
  size_t k = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* row = image.pixels.get() + size_t(y) * width;
    if (alternate && y % 2 == 0) {
      for (size_t i = 0; i < width; ++i, ++k) visit(row[width - 1 - i], k);
    } else {
      for (size_t i = 0; i < width; ++i, ++k) visit(row[i], k);
    }
  }
}

// One channel: v = byte * 120, a whole number. Each row's values are written first and then
// summed, two simple loops the compiler can vectorise. The total stays far below 2^53, so
// this integer sum equals the sequential double sum exactly.
template <int kShift>
uint64_t SingleChannel(const Image& image, bool alternate, uint16_t* out) {
  const size_t width = size_t(image.width);
  uint64_t sum = 0;
  for (int32_t y = 0; y < image.height; ++y, out += width) {
    const uint32_t* row = image.pixels.get() + size_t(y) * width;
    if (alternate && y % 2 == 0) {
      for (size_t i = 0; i < width; ++i)
        out[i] = uint16_t(((row[width - 1 - i] >> kShift) & 0xFF) * kScale);
    } else {
      for (size_t i = 0; i < width; ++i) out[i] = uint16_t(((row[i] >> kShift) & 0xFF) * kScale);
    }
    uint64_t row_sum = 0;
    for (size_t i = 0; i < width; ++i) row_sum += out[i];
    sum += row_sum;
  }
  return sum;
}

}  // namespace

SampleBlock BuildWaveform(const Image& image, int32_t channel, int32_t direction) {
  SampleBlock block;
  const size_t n = image.pixel_count();
  block.samples = buffer_new<uint16_t>(n);
  if (!block.samples) return block;
  block.count = n;
  if (n == 0) return block;

  uint16_t* out = block.samples.get();
  const bool alternate = direction == kAlternate;
  double mean;
  if (channel >= 1 && channel <= 3) {
    const uint64_t sum = channel == kRed     ? SingleChannel<16>(image, alternate, out)
                         : channel == kGreen ? SingleChannel<8>(image, alternate, out)
                                             : SingleChannel<0>(image, alternate, out);
    mean = double(sum) / double(n);
  } else {
    static const LuminanceTerms terms;
    double sum = 0.0;
    ForEachPixel(image, alternate, [&](uint32_t word, size_t k) {
      const double v = ((terms.blue[word & 0xFF] + terms.green[(word >> 8) & 0xFF]) +
                        terms.red[(word >> 16) & 0xFF]) *
                       kScale;
      sum += v;
      out[k] = uint16_t(int32_t(v));  // truncation; v is never negative
    });
    mean = sum / double(n);
  }

  // 0 <= sample, mean <= 31518, so the centred value lies in [1250, 64286] and never wraps.
  const int32_t offset = kCentre - int32_t(mean);
  for (size_t k = 0; k < n; ++k) out[k] = uint16_t(int32_t(out[k]) + offset);
  return block;
}
