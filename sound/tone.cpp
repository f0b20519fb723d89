/*
 * Maps a pixel's luminance to a pitch, and separately renders a pitch as a short faded sine,
 * keeping no state between calls.
 */
#include "sound/tone.h"

#include <algorithm>
#include <cmath>

#include "sound/luminance.h"
#include "sound/mixer.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kToneLevel = 8192.0;

}  // namespace

double ToneFrequency(uint32_t pixel) {
  // v exactly as the luminance formula gives it (sound/luminance.h).
  const double v = std::ldexp(double(luminance::WholeValue(pixel)), -luminance::kFractionBits);
  const double y = std::min(255.0, v / 120.0);
  // Equal steps in y are equal musical intervals: 51 is one octave, so y = 102 gives 440 Hz.
  return 110.0 * std::exp2(5.0 * y / 255.0);
}

std::vector<uint16_t> MakeTone(double frequency) {
  std::vector<uint16_t> samples(kToneLength);
  for (size_t n = 0; n < kToneLength; ++n) {
    const size_t from_end = kToneLength - 1 - n;
    const double envelope =
        std::min({1.0, double(n) / double(kToneFade), double(from_end) / double(kToneFade)});
    const double value =
        kToneLevel * envelope * std::sin(kTwoPi * frequency * double(n) / kMixRate);
    // |value| is at most 8192, so the sum stays within 24576 to 40960 and the cast cannot wrap.
    samples[n] = uint16_t(32768 + int32_t(std::lround(value)));
  }
  return samples;
}
