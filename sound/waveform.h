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
// The sum is the double sum taken in visiting order, and must stay exactly that: its last
// bits decide the mean at the edges. The plain path adds the doubles one by one (build without
// -ffast-math or FMA contraction); the vector paths follow the same sum exactly in whole
// numbers (sound/luminance.h). Rows are consumed one at a time from the top, so a picture
// need not be held whole: a loader's rows go straight into the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"
#include "image/row_source.h"

struct SampleBlock {
  Buffer<uint16_t> samples;  // null only when the memory could not be had
  size_t count = 0;
};

// The vector units the waveform may use. By default the widest the processor has; tests force
// each in turn, the plain path included.
enum class VectorWidth { kPlain, kAvx2, kAvx512 };
// The widest width at hand no wider than `width`; it is used from now on, and returned.
VectorWidth UseVectorWidth(VectorWidth width);
// The width in use.
VectorWidth CurrentVectorWidth();

// Builds a picture's samples row by row into memory the caller owns.
class WaveformBuilder {
 public:
  // `samples` must hold width * height samples. Any channel code other than red (1), green (2)
  // or blue (3) means luminance; any direction other than alternate (1) means normal.
  WaveformBuilder(int32_t width, int32_t height, int32_t channel, int32_t direction,
                  uint16_t* samples);

  // The next row's width pixel words, rows from the top: writes its samples, not yet centred.
  void AddRow(const uint32_t* row);

  // After the last row: the sum of the values in visiting order, as a double sum taken one
  // value at a time gives it, and the offset 32768 - trunc(sum / n) that centres the samples.
  double Sum() const;
  int32_t Offset() const;

  // After the last row: adds Offset() to every sample.
  void Finish();

 private:
  void AddLuminance(const uint32_t* row, bool reversed, uint16_t* out);
  void AddStretch(const uint32_t* pixels, size_t count, bool reversed, uint16_t* out);

  size_t width_;
  size_t count_;
  int32_t channel_;
  bool alternate_;
  uint16_t* samples_;
  size_t rows_ = 0;
  uint64_t channel_sum_ = 0;  // single channels: whole numbers, exact
  double sum_ = 0.0;          // luminance: the double sum in visiting order
};

SampleBlock BuildWaveform(const Image& image, int32_t channel, int32_t direction);

// The samples of every row `source` gives, into `*block`. False when a row fails; the block is
// then empty. A block with null samples and true means the memory could not be had.
bool BuildWaveform(RowSource& source, int32_t channel, int32_t direction, SampleBlock* block);
