// RIFF/WAVE output of a sample block: PCM, mono, 16 bits, at a given sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sound/waveform.h"

constexpr size_t kWavHeaderSize = 44;

// The 44-byte header of a WAV file of `count` samples. False when so many do not fit RIFF's
// 32-bit sizes.
bool WavHeader(size_t count, uint32_t sample_rate, uint8_t header[kWavHeaderSize]);

// The block's offset-binary samples are written as signed values (sample - 32768),
// little-endian, behind a 44-byte header. False when a write fails.
bool WriteWav(std::FILE* out, const SampleBlock& block, uint32_t sample_rate);

// Turns samples as WaveformBuilder leaves them before Finish into the WAV file's values, in
// place: each becomes the centred sample minus 32768, sample + offset - 32768, a signed 16-bit
// value in the machine's (little-endian) order.
void ToWavValues(uint16_t* samples, size_t count, int32_t offset);

// Writes a WAV file of the `count` signed values to `fd`: the header and the values in one
// go. False when a write fails.
bool WriteWavValues(int fd, const uint16_t* values, size_t count, uint32_t sample_rate);
