// RIFF/WAVE output of a sample block: PCM, mono, 16 bits, at a given sample rate. The one
// writer of WAV files, for the render tool and the viewer's Save sound alike.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sound/waveform.h"

// The block's offset-binary samples are written as signed values (sample - 32768),
// little-endian, behind a 44-byte header. False when a write fails.
bool WriteWav(std::FILE* out, const SampleBlock& block, uint32_t sample_rate);

// Writes the WAV to the file `path`. A regular file, or a new one, is written to a temporary
// file beside it that is renamed into place only once everything is written and on the disk,
// so a failure never leaves a partial file and an older file stays as it was until then.
// Anything else, such as /dev/null or a named pipe, is written into as it is: there is no
// partial file to avoid, and renaming over it would replace the device itself. False on any
// failure, with errno saying why; a block without samples (no memory) is a failure too.
bool WriteWavFile(const char* path, const SampleBlock& block, uint32_t sample_rate);
