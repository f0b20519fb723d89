// Pictures scaled down to fit a box: how a large photograph is brought to a listening size.
//
// A picture larger than the box in either direction is made smaller until it fits inside,
// keeping its shape; a picture that fits is left as it is, never enlarged. The side that does
// not fill the box is rounded to the nearest whole pixel, half up, in integer arithmetic, so a
// picture has the same scaled size on every machine (FitInside).
//
// Scaling averages areas. The output lays a grid of cells over the source: output column i
// covers source columns floor(i * w / w') ... floor((i + 1) * w / w') - 1, and rows likewise.
// Each channel of an output pixel is the mean of its cell's pixels rounded half up,
// (sum + count / 2) / count. The output is never larger than the source, so every cell holds
// at least one pixel.
//
// The scaler is a row source over another row source: it takes the source's rows from the top
// as it needs them and hands out scaled rows, holding only a few rows' worth of sums. The
// whole-picture scaling is built on it.
#pragma once

#include <cstdint>

#include "image/buffer.h"
#include "image/image.h"
#include "image/row_source.h"

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PictureSize& other) const {
    return width == other.width && height == other.height;
  }
  bool operator!=(const PictureSize& other) const { return !(*this == other); }
};

// The size of a width x height picture brought to fit inside a box_width x box_height box
// (each at least 1). With W x H the box: a picture no larger than the box in either direction
// keeps its size. Otherwise, when width * H >= height * W the width decides: W x
// max(1, (2 * height * W + width) / (2 * width)); else the height does: max(1, (2 * width * H +
// height) / (2 * height)) x H. A picture of no pixels has nothing to scale and keeps its size.
PictureSize FitInside(int32_t width, int32_t height, int32_t box_width, int32_t box_height);

// The rows of `source`, which must outlive it, scaled down to width x height by area average.
// The size must be at least 1 x 1 and no larger than the source's in either direction (a size
// from FitInside is); for any other, or when the memory for the sums cannot be had, ReadRow
// fails at once.
class ScaledRows : public RowSource {
 public:
  ScaledRows(RowSource& source, int32_t width, int32_t height);
  bool ReadRow(uint32_t* out) override;

 private:
  // Adds one source row to the column sums; the first row of a batch sets them instead.
  void AddRow(const uint32_t* row, bool first);
  // Moves the column sums into the output row's cell totals.
  void AddColumnsToCells();

  RowSource& source_;
  bool usable_ = false;
  int32_t next_ = 0;         // the next output row
  int64_t source_next_ = 0;  // the next source row
  Buffer<uint32_t> row_;     // a source row, for sources that copy their rows out
  // Per source column, the sum of each channel over the rows read since the last move into
  // the cells: red in the top half of red_blue_'s words and blue in the bottom half.
  Buffer<uint32_t> red_blue_, green_;
  // Output column i covers source columns first_column_[i] ... first_column_[i + 1] - 1.
  Buffer<int32_t> first_column_;
  // Per output column, each channel's sum over its cell so far.
  Buffer<uint64_t> cells_;
};

// `image` scaled down to `size` by ScaledRows, as a new picture; `size` must be one
// ScaledRows accepts. Null when it is not, or when the memory cannot be had.
ImagePtr ScaleImage(const Image& image, PictureSize size);
