// Pictures handed out a row at a time.
//
// A loader that can decode a picture row by row opens it as a RowSource: the header is read
// and checked when it opens (size, kind, the kMaxImagePixels cap), and each ReadRow decodes
// the next row, top row first, as the same pixel words an Image holds. The whole-picture
// loaders are ReadAllRows over such a source, so a consumer that takes rows one at a time
// (without ever holding the whole picture) sees exactly what the whole-picture load gives.
#pragma once

#include <cstdint>

#include "image/image.h"

// A picture being decoded a row at a time, top row first. The bytes it decodes from must
// outlive it.
class RowSource {
 public:
  virtual ~RowSource() = default;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Decodes the next row, top row first, into `out` (width() pixel words, top byte 0).
  // False when the data fail; no row is read after a failure.
  virtual bool ReadRow(uint32_t* out) = 0;

 protected:
  int32_t width_ = 0, height_ = 0;
};

// Every row of `source` into a new Image; null when a row fails or memory cannot be had.
ImagePtr ReadAllRows(RowSource& source);
