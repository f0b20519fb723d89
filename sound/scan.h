// The scan style: hearing where things are. The picture is swept from left to right, a column
// at a time; every row of the picture is a tone, higher for rows nearer the top, as loud as that
// row's pixel in the column being heard. So pitch tells height and time tells left to right.
//
// The sound, for a picture, the channel, the emphasis and the sample rate R (11025, 22050 or
// 44100):
// 1. The picture is scaled to fit inside kScanColumns x kScanRows (176 x 64) by FitInside and
//    the area average of image/scale.h (never enlarged): W columns and H rows.
// 2. Each scaled pixel has the value v the samples style gives it (its red, green or blue value
//    times 120, or its luminance ((blue*Wb + green*Wg) + red*Wr) * 120; sound/waveform.h), and
//    the amplitude a = v / 30600: a(i, j) for row i (0 the top) and column j (0 the left).
//    The emphasis (sound/preferences.h) then says what is loud, and from step 5 on a(i, j)
//    stands for the amplitude a'(i, j) it gives:
//    - Light parts: a' = a. The light parts are loud, the dark silent.
//    - Dark parts: a' = max(0, 1 - a). Black is loud, white silent: lines and text on a white
//      page stand out from it. The luminance weights add up to 1.03, so a white pixel's a is
//      1.03; the max keeps such pixels silent rather than at 3 percent.
//    - Outlines: loud where the picture changes, silent where it is even. g = a on the grid,
//      its border rows and columns repeated outward (g(-1, j) = g(0, j), g(H, j) = g(H-1, j),
//      g(i, -1) = g(i, 0), g(i, W) = g(i, W-1)); for each cell
//      gx = (g(i-1,j+1) + 2 g(i,j+1) + g(i+1,j+1)) - (g(i-1,j-1) + 2 g(i,j-1) + g(i+1,j-1)),
//      gy = (g(i+1,j-1) + 2 g(i+1,j) + g(i+1,j+1)) - (g(i-1,j-1) + 2 g(i-1,j) + g(i-1,j+1)),
//      m(i, j) = sqrt(gx * gx + gy * gy) / 4
//      (a change from 0 to 1 across a straight edge gives m = 1 beside it). With M the largest
//      m over the grid, a'(i, j) = m(i, j) / M where m(i, j) >= M / 4, and 0 elsewhere: the
//      strongest edges at full level, the faint ones silent. When M = 0 (a picture of one
//      colour) every a' is 0 and the scan is silent.
//    In double precision, each sum taken left to right as written.
// 3. A column lasts L = floor(R / 64) samples (172, 344 or 689), so the sound has W * L samples.
//    Sample k (0 <= k < W * L) lies in column j = floor(k / L), at u = k - j * L within it.
// 4. Row i (0 the top) sounds at f_i = 500 * 10^((H - 1 - i) / (H - 1)) Hz when H > 1: 5000 Hz
//    at the top, 500 Hz at the bottom, each row the same ratio above the next. When H = 1 the one
//    row sounds at 500 * 10^0.5 Hz.
// 5. Row i's amplitude glides from the previous column's to this column's over the first
//    P = floor(R / 1000) samples of the column (11, 22 or 44; about a millisecond), so columns
//    join without clicks: A = a(i, j-1) + (a(i, j) - a(i, j-1)) * min(1, u / P), with
//    a(i, -1) = 0. In the last column it then falls to silence over the last P samples: where
//    u > L - 1 - P, A is multiplied by (L - 1 - u) / P. A scan starts and ends in silence, so it
//    loops without a click.
// 6. s(k) = the sum over the rows i = 0 ... H-1 of A * sin(2 pi * f_i * k / R), in double
//    precision.
// 7. The sample is 32768 + round(s(k) * 16384 / sqrt(H)), rounded half away from zero, then
//    clamped to 0 ... 65535: offset binary like the samples style's, already centred (the sines
//    are), so it is heard with an offset of 0.
// A picture of no pixels gives no samples. The first and the last sample are exactly 32768.
//
// The sines are not computed one `sin` call a term: each row's sine is carried from sample to
// sample by a rotation (the angle-addition formulas), started afresh from sin and cos at every
// column, and the rows are summed side by side in vector registers. That changes the last bits
// of s(k), never more: a sample may differ by one from the formula computed term by term, never
// by more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/buffer.h"
#include "image/row_source.h"

// The box the scan fits a picture into: columns heard one after another, rows heard at once.
constexpr int32_t kScanColumns = 176;
constexpr int32_t kScanRows = 64;

// The shape of a scan at a sample rate.
struct ScanShape {
  int32_t columns = 0;        // W
  int32_t rows = 0;           // H
  int32_t column_length = 0;  // L, samples a column
  int32_t glide_length = 0;   // P, samples of a glide
  size_t length() const { return size_t(columns) * size_t(column_length); }
};

// The scan of a width x height picture at `rate` samples a second.
ScanShape ScanShapeFor(int32_t width, int32_t height, int32_t rate);

// Row i's frequency in a scan of `rows` rows, in Hz.
double ScanRowFrequency(int32_t row, int32_t rows);

// A pixel word's amplitude a = v / 30600 for `channel` (any code but red, green or blue is
// luminance).
double ScanAmplitude(uint32_t pixel, int32_t channel);

// Gives the amplitudes of a scan's grid (shape.rows x shape.columns, row by row: a(i, j) at
// i * columns + j) the emphasis `emphasis` of step 2, in place. Light parts, and any code that is
// no emphasis, leave them as they are.
void EmphasizeScan(double* amplitudes, const ScanShape& shape, int32_t emphasis);

// Writes the shape.length() samples of a scan whose amplitudes are `amplitudes` (shape.rows x
// shape.columns, row by row: a(i, j) at i * columns + j) at `rate` into `out`.
void SynthesizeScan(const double* amplitudes, const ScanShape& shape, int32_t rate, uint16_t* out);

// The scan of the picture whose rows `source` hands out, for `channel` with `emphasis` at `rate`,
// into `*samples` (`*shape` says its size). `memory` is used for the samples when it holds
// exactly as many. False when a row fails; a lack of memory gives true with null samples.
bool BuildScan(RowSource& source, int32_t channel, int32_t emphasis, int32_t rate, ScanShape* shape,
               Buffer<uint16_t>* samples, Buffer<uint16_t> memory = nullptr,
               size_t memory_count = 0);
