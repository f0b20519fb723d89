// Pictures handed out a row at a time.
//
// Rows flow one way: a loader hands out a picture's rows from the top, and whatever needs the
// picture (the whole-picture load, the scaler, the waveform) consumes them in that order. A
// loader opens a picture as a RowSource: the header is read and checked when it opens (size,
// kind, the kMaxImagePixels cap), and each row comes as the pixel words an Image holds. The
// whole-picture loads are ReadAllRows over such a source, so a consumer that takes rows one at
// a time, without ever holding the whole picture, sees exactly what the whole-picture load
// gives. A loader that cannot decode row by row (an interlaced file, say) decodes into its own
// buffer first and hands rows out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"

// A picture being decoded a row at a time, top row first. The bytes it decodes from must
// outlive it.
class RowSource {
 public:
  virtual ~RowSource() = default;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // The resolution the file states, in dots per inch across and down; 0 when it states none.
  // Nothing here depends on it: text recognition reads type better when it knows its size.
  int32_t x_resolution() const { return x_resolution_; }
  int32_t y_resolution() const { return y_resolution_; }

  // Decodes the next row, top row first, into `out` (width() pixel words, top byte 0).
  // False when the data fail; no row is read after a failure.
  virtual bool ReadRow(uint32_t* out) = 0;

  // The next row: `buffer` (width() words) filled as ReadRow fills it, or a row of the
  // source's own memory, valid until the next call. Null when the data fail. Sources that hold
  // their rows already hand them out without copying.
  virtual const uint32_t* NextRow(uint32_t* buffer) { return ReadRow(buffer) ? buffer : nullptr; }

  // A source that had to decode the whole picture before its first row (an interlaced file,
  // say) hands that picture over here instead, once, before any row is read; others give null.
  virtual ImagePtr TakeWholePicture() { return nullptr; }

 protected:
  int32_t width_ = 0, height_ = 0;
  int32_t x_resolution_ = 0, y_resolution_ = 0;
};

// Every row of `source` into a new Image; null when a row fails or memory cannot be had.
ImagePtr ReadAllRows(RowSource& source);

// How each kind of picture is opened from its file's bytes, held in memory: every loader has
// one (OpenJpegRows, OpenPngRows, ...). Null when the header cannot be read or the picture is
// refused.
using RowOpener = std::unique_ptr<RowSource> (*)(const uint8_t* data, size_t size);

// The whole picture `open` reads from the `size` bytes at `data`: every row of its source.
// Null where the opener gives no source or a row fails. The whole-picture load of every kind.
ImagePtr DecodePicture(const uint8_t* data, size_t size, RowOpener open);

// The rows of a picture in memory, which must outlive the source.
class ImageRows : public RowSource {
 public:
  explicit ImageRows(const Image& image);
  bool ReadRow(uint32_t* out) override;
  const uint32_t* NextRow(uint32_t* buffer) override;

 private:
  const Image& image_;
  int32_t next_ = 0;
};

// The rows of a whole picture the source holds: what a loader that decodes only whole pictures
// (or turns them) hands out. TakeWholePicture gives the picture itself away, before any row.
class PictureRows : public RowSource {
 public:
  // `picture` must not be null. The resolution is the caller's to set.
  explicit PictureRows(ImagePtr picture);
  bool ReadRow(uint32_t* out) override;
  const uint32_t* NextRow(uint32_t* buffer) override;
  ImagePtr TakeWholePicture() override;
  void SetResolution(int32_t x, int32_t y) { x_resolution_ = x, y_resolution_ = y; }

 private:
  ImagePtr picture_;
  int32_t next_ = 0;
};
