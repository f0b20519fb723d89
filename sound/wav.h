// RIFF/WAVE output of a sample block: PCM, mono, 16 bits, at a given sample rate.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sound/waveform.h"

// The block's offset-binary samples are written as signed values (sample - 32768),
// little-endian, behind a 44-byte header. False when a write fails.
bool WriteWav(std::FILE* out, const SampleBlock& block, uint32_t sample_rate);
