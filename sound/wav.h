// RIFF/WAVE output of a picture's sound: PCM, mono, 16 bits, at a given sample rate. The one
// writer of WAV files, for the render tool and the viewer's Save sound alike.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kWavHeaderSize = 44;

// The 44-byte header of a WAV file of `count` samples. False when so many do not fit RIFF's
// 32-bit sizes.
bool WavHeader(size_t count, uint32_t sample_rate, uint8_t header[kWavHeaderSize]);

// Writes the WAV file of `count` samples to `fd`. The samples are as WaveformBuilder writes
// them, each centred by adding `offset` (its Offset()); the file holds the centred sample minus
// 32768 as a signed little-endian value. False when a write fails, with errno saying why.
bool WriteWavTo(int fd, const uint16_t* samples, size_t count, int32_t offset,
                uint32_t sample_rate);

// Writes the WAV to the file `path`. A regular file, or a new one, is written to a temporary
// file beside it that is renamed into place only once everything is written, so a failure
// never leaves a partial file and an older file stays as it was. Anything else, such as
// /dev/null or a named pipe, is written into as it is: there is no partial file to avoid, and
// renaming over it would replace the device itself. False on any failure, with errno saying
// why; no samples (no memory) is a failure too.
bool WriteWavFile(const char* path, const uint16_t* samples, size_t count, int32_t offset,
                  uint32_t sample_rate);
