// The short tone that tells a place's brightness while the picture is explored.
//
// A tone lasts 80 ms (kToneLength samples at the mixer's 44100 a second) and rises and falls
// over 5 ms at each end (kToneFade samples, linearly), so it starts and stops without a click.
// Its pitch is 110 * 2^(5 * Y / 255) Hz, where Y = min(255, v / 120) and v is the colour's
// luminance value in the samples style, ((blue*Wb + green*Wg) + red*Wr) * 120 (the weights add
// up to a little over 1, hence the min): black is 110 Hz, white 3520 Hz, five octaves apart.
// The tone is a sine at a quarter of full scale: sample n is 32768 + round(8192 * e(n) *
// sin(2 pi f n / 44100)) with e the fades' envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kToneLength = 3528;  // 80 ms at 44100
constexpr size_t kToneFade = 221;     // 5 ms at 44100, rounded half up

// The tone's pitch for a pixel word's colour, in Hz.
double ToneFrequency(uint32_t pixel);

// The tone's kToneLength samples, offset binary like every sample the mixer plays.
std::vector<uint16_t> MakeTone(double frequency);
