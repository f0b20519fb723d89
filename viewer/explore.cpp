#include "viewer/explore.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/colour_name.h"
#include "image/scale.h"
#include "sound/preferences.h"

namespace {

// `picture` brought to fit inside a box x box grid, one pixel a cell; null for a picture of no
// pixels or when the memory cannot be had.
ImagePtr Cells(const Image& picture, int32_t box) {
  if (picture.pixel_count() == 0) return nullptr;
  const PictureSize size = FitInside(picture.width, picture.height, box, box);
  if (size == PictureSize{picture.width, picture.height}) {
    ImagePtr copy = image_create(picture.width, picture.height);
    if (copy) {
      std::memcpy(copy->pixels.get(), picture.pixels.get(), picture.pixel_count() * 4);
    }
    return copy;
  }
  return ScaleImage(picture, size);
}

// The cell of `count` cells that holds the middle of cell `index` of `old_count`.
int32_t SamePoint(int32_t index, int32_t old_count, int32_t count) {
  if (old_count <= 0) return 0;
  return int32_t((2 * int64_t(index) + 1) * count / (2 * int64_t(old_count)));
}

}  // namespace

void Explorer::SetPicture(const Image* picture) {
  picture_ = picture;
  MakeCells();
  column_ = 0;
  row_ = 0;
}

void Explorer::MakeCells() {
  cells_ = picture_ ? Cells(*picture_, grid_) : nullptr;
}

uint32_t Explorer::CellColour(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= columns() || row >= rows()) return 0;
  return cells_->at(column, row) & 0xFFFFFF;
}

bool Explorer::Move(CursorMove move) {
  if (empty()) return false;
  const int32_t last_column = columns() - 1, last_row = rows() - 1;
  const int32_t page = std::max(1, rows() / 4);
  int32_t column = column_, row = row_;
  switch (move) {
    case CursorMove::kLeft:
      --column;
      break;
    case CursorMove::kRight:
      ++column;
      break;
    case CursorMove::kUp:
      --row;
      break;
    case CursorMove::kDown:
      ++row;
      break;
    case CursorMove::kRowStart:
      column = 0;
      break;
    case CursorMove::kRowEnd:
      column = last_column;
      break;
    case CursorMove::kFirstCell:
      column = 0, row = 0;
      break;
    case CursorMove::kLastCell:
      column = last_column, row = last_row;
      break;
    case CursorMove::kPageUp:
      row = std::max(0, row - page);
      break;
    case CursorMove::kPageDown:
      row = std::min(last_row, row + page);
      break;
  }
  if (column < 0 || row < 0 || column > last_column || row > last_row) return false;
  if (column == column_ && row == row_) return false;
  column_ = column;
  row_ = row;
  return true;
}

bool Explorer::MoveTo(int32_t column, int32_t row) {
  if (column < 0 || row < 0 || column >= columns() || row >= rows()) return false;
  if (column == column_ && row == row_) return false;
  column_ = column;
  row_ = row;
  return true;
}

bool Explorer::Zoom(bool finer) {
  const int32_t grid = finer ? grid_ * 2 : grid_ / 2;
  if (grid < kCoarsestGrid || grid > kFinestGrid) return false;
  const int32_t old_columns = columns(), old_rows = rows();
  grid_ = grid;
  MakeCells();
  column_ = SamePoint(column_, old_columns, columns());
  row_ = SamePoint(row_, old_rows, rows());
  return true;
}

std::string Explorer::CellText(int32_t column, int32_t row) const {
  return ColourName(CellColour(column, row)) + ", column " + std::to_string(column + 1) + ", row " +
         std::to_string(row + 1);
}

std::string Explorer::GridText() const {
  return std::to_string(columns()) + " by " + std::to_string(rows()) + " cells";
}

size_t Explorer::StartSample(const SoundPlace& sound) const {
  if (empty()) return 0;
  if (sound.style == kStyleScan) {
    const int64_t column = int64_t(column_) * sound.width / columns();
    return size_t(column) * size_t(sound.column_length);
  }
  const int64_t row = int64_t(row_) * sound.height / rows();
  return size_t(row) * size_t(sound.width);
}

std::string DescribeColours(const Image& picture) {
  const ImagePtr cells = Cells(picture, kDescribeGrid);
  if (!cells || cells->pixel_count() == 0) return "The picture has no pixels.";
  std::array<size_t, kColourFamilyCount> counts{};
  for (size_t i = 0; i < cells->pixel_count(); ++i) {
    const uint32_t pixel = cells->pixels[i];
    ++counts[size_t(
        NameColour(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)).family)];
  }
  const size_t total = cells->pixel_count();
  // Most first; a stable sort keeps the families' own order among equal counts.
  std::array<int, kColourFamilyCount> order;
  for (int f = 0; f < kColourFamilyCount; ++f) order[size_t(f)] = f;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
  std::string said[3];
  int named = 0;
  for (int f : order) {
    if (named == 3 || counts[size_t(f)] * 10 < total) break;
    const size_t percent = (200 * counts[size_t(f)] + total) / (2 * total);
    said[named++] =
        std::string(FamilyName(ColourFamily(f))) + " (" + std::to_string(percent) + " percent)";
  }
  switch (named) {
    case 0:
      return "Many colours, none over a tenth.";
    case 1:
      return "Mostly " + said[0] + ".";
    case 2:
      return "Mostly " + said[0] + ", then " + said[1] + ".";
    default:
      return "Mostly " + said[0] + ", then " + said[1] + " and " + said[2] + ".";
  }
}
