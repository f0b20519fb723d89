/*
 * Gathers a source's rows into one Image, and serves rows back out of pictures already in memory.
 * ReadAllRows first asks for a finished picture and copies row by row only when there is none. In
 * both in-memory sources ReadRow is a copy of what NextRow points at, so the two share one
 * position and can be mixed.
 */
#include "image/row_source.h"

#include <cstring>
#include <utility>

ImagePtr ReadAllRows(RowSource& source) {
  if (ImagePtr whole = source.TakeWholePicture()) return whole;
  ImagePtr image = image_create(source.width(), source.height());
  if (!image) return nullptr;
  const size_t width = size_t(source.width());
  for (int32_t y = 0; y < source.height(); ++y) {
    if (!source.ReadRow(image->pixels.get() + size_t(y) * width)) return nullptr;
  }
  return image;
}

ImagePtr DecodePicture(const uint8_t* data, size_t size, RowOpener open) {
  std::unique_ptr<RowSource> rows = open(data, size);
  return rows ? ReadAllRows(*rows) : nullptr;
}

ImageRows::ImageRows(const Image& image) : image_(image) {
  width_ = image.width;
  height_ = image.height;
}

bool ImageRows::ReadRow(uint32_t* out) {
  const uint32_t* row = NextRow(nullptr);
  if (row == nullptr) return false;
  std::memcpy(out, row, size_t(width_) * sizeof(uint32_t));
  return true;
}

const uint32_t* ImageRows::NextRow(uint32_t*) {
  if (next_ >= height_) return nullptr;
  // Widened before multiplying, so a large picture's offset does not overflow 32 bits; with width
  // 100, row 3 starts at word 300.
  return image_.pixels.get() + size_t(next_++) * size_t(width_);
}

PictureRows::PictureRows(ImagePtr picture) : picture_(std::move(picture)) {
  width_ = picture_->width;
  height_ = picture_->height;
}

bool PictureRows::ReadRow(uint32_t* out) {
  const uint32_t* row = NextRow(nullptr);
  if (row == nullptr) return false;
  std::memcpy(out, row, size_t(width_) * sizeof(uint32_t));
  return true;
}

const uint32_t* PictureRows::NextRow(uint32_t*) {
  if (!picture_ || next_ >= height_) return nullptr;
  return picture_->pixels.get() + size_t(next_++) * size_t(width_);
}

// Once the picture is given away picture_ is null, so NextRow and ReadRow report no more rows.
ImagePtr PictureRows::TakeWholePicture() {
  // Only before any row: a consumer takes the rows or the picture, never part of each.
  return next_ == 0 ? std::move(picture_) : nullptr;
}
