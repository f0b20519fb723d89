// Turning a picture into sound: one 16-bit sample per pixel.
//
// Pixels are visited row by row from the top. In the normal direction every row is read
// left to right; in the alternate direction the rows snake: the top row (y = 0) right to
// left, the next left to right, and so on. Each pixel gives v = its red, green or blue
// value times 120, or its luminance ((blue*Wb + green*Wg) + red*Wr) * 120 with the three
// weights as single-precision constants. The block holds trunc(v) - mean + 32768, where
// mean = trunc(sum of the unrounded v / n): unsigned offset-binary samples centred on the
// picture's mean.
//
// The sum is taken in visiting order, in double precision, and must stay that way: its
// last bits decide the mean at the edges. Build without -ffast-math or FMA contraction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"

struct SampleBlock {
  Buffer<uint16_t> samples;  // null only when the memory could not be had
  size_t count = 0;
};

// Any channel code other than red (1), green (2) or blue (3) means luminance; any direction
// other than alternate (1) means normal.
SampleBlock BuildWaveform(const Image& image, int32_t channel, int32_t direction);

// The same samples, written over the picture's own memory: the picture is used up and no
// second large buffer is needed. For callers that have no further use for the picture.
SampleBlock BuildWaveformInPlace(ImagePtr image, int32_t channel, int32_t direction);
