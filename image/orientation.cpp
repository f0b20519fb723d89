#include "image/orientation.h"

#include <algorithm>
#include <utility>

namespace {

// Mirrors each row of its source as it passes: orientation 2 needs no whole picture.
class MirroredRows : public RowSource {
 public:
  explicit MirroredRows(std::unique_ptr<RowSource> source) : source_(std::move(source)) {
    width_ = source_->width();
    height_ = source_->height();
    x_resolution_ = source_->x_resolution();
    y_resolution_ = source_->y_resolution();
  }

  bool ReadRow(uint32_t* out) override {
    if (!source_->ReadRow(out)) return false;
    std::reverse(out, out + width_);
    return true;
  }

  const uint32_t* NextRow(uint32_t* buffer) override {
    const uint32_t* row = source_->NextRow(buffer);
    if (row == nullptr) return nullptr;
    if (row == buffer) {
      std::reverse(buffer, buffer + width_);
    } else {
      std::reverse_copy(row, row + width_, buffer);
    }
    return buffer;
  }

  ImagePtr TakeWholePicture() override { return TurnImage(source_->TakeWholePicture(), 2); }

 private:
  std::unique_ptr<RowSource> source_;
};

// Orientations 5 to 8: the picture seen (h x w) filled from the stored one (w x h) in square
// tiles, so that the stored columns being read stay in the cache while a tile is written.
ImagePtr Transposed(const Image& stored, int orientation) {
  const size_t w = size_t(stored.width), h = size_t(stored.height);
  ImagePtr seen = image_create(int64_t(h), int64_t(w));
  if (!seen) return nullptr;
  // Seen (X, Y) comes from stored (Y, X), with Y counted from the right for 7 and 8 and X from
  // the bottom for 6 and 7.
  const bool from_right = orientation == 7 || orientation == 8;
  const bool from_bottom = orientation == 6 || orientation == 7;
  const uint32_t* in = stored.pixels.get();
  uint32_t* out = seen->pixels.get();
  constexpr size_t kTile = 32;
  for (size_t y0 = 0; y0 < w; y0 += kTile) {
    for (size_t x0 = 0; x0 < h; x0 += kTile) {
      for (size_t y = y0; y < std::min(y0 + kTile, w); ++y) {
        const size_t column = from_right ? w - 1 - y : y;
        uint32_t* row = out + y * h;
        for (size_t x = x0; x < std::min(x0 + kTile, h); ++x) {
          row[x] = in[(from_bottom ? h - 1 - x : x) * w + column];
        }
      }
    }
  }
  return seen;
}

}  // namespace

ImagePtr TurnImage(ImagePtr image, int orientation) {
  if (!image) return nullptr;
  const size_t w = size_t(image->width), h = size_t(image->height);
  uint32_t* p = image->pixels.get();
  switch (orientation) {
    case 2:
      for (size_t y = 0; y < h; ++y) std::reverse(p + y * w, p + (y + 1) * w);
      return image;
    case 3:
      std::reverse(p, p + w * h);  // every row reversed, and the rows in reverse order
      return image;
    case 4:
      for (size_t y = 0; y < h / 2; ++y)
        std::swap_ranges(p + y * w, p + (y + 1) * w, p + (h - 1 - y) * w);
      return image;
    case 5:
    case 6:
    case 7:
    case 8:
      return Transposed(*image, orientation);
    default:
      return image;
  }
}

std::unique_ptr<RowSource> Oriented(std::unique_ptr<RowSource> source, int orientation) {
  if (!source || orientation < 2 || orientation > 8) return source;
  if (orientation == 2) return std::make_unique<MirroredRows>(std::move(source));
  ImagePtr seen = TurnImage(ReadAllRows(*source), orientation);
  if (!seen) return nullptr;
  const bool across = orientation >= 5;
  auto rows = std::make_unique<PictureRows>(std::move(seen));
  rows->SetResolution(across ? source->y_resolution() : source->x_resolution(),
                      across ? source->x_resolution() : source->y_resolution());
  return rows;
}
