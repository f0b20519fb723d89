/*
 * Reduces a picture to a small grid of averaged colours and answers in words for a cursor on it. A
 * new picture or grid size goes through MakeCells, which rebuilds the cells and then places words
 * and faces afresh, because those placements index the cells of one grid only. Text and faces come
 * in through their own setters and stay in picture pixels, so they can be placed again. Plain
 * moves, zooming and the walks over lines and faces all write the same cursor, which the sentences
 * and the sound's starting sample read.
 */
#include "viewer/explore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "faces/face_words.h"
#include "image/colour_name.h"
#include "image/scale.h"
#include "sound/preferences.h"

namespace {

// `picture` brought to fit inside a box x box grid, one pixel a cell; null for a picture of no
// pixels or when the memory cannot be had.
ImagePtr Cells(const Image& picture, int32_t box) {
  if (picture.pixel_count() == 0) return nullptr;
  const PictureSize size = FitInside(picture.width, picture.height, box, box);
  // A picture that already fits is copied as it is, four bytes a pixel, so small pictures keep
  // their exact colours and the result is separate from `picture` either way.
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
  // Zoom can run with no cells at all; this keeps the division below from dividing by zero.
  if (old_count <= 0) return 0;
  // The middle of a cell lies (2 * index + 1) / (2 * old_count) of the way across. Cell 3 of 16
  // becomes 7 * 32 / 32 = 7 of 32, and going back 15 * 16 / 64 = 3. An index below old_count gives
  // a result below count.
  return int32_t((2 * int64_t(index) + 1) * count / (2 * int64_t(old_count)));
}

}  // namespace

// The old text and faces must go before MakeCells runs, or their boxes would be placed by the new
// picture's size. The picture is only pointed to, and CellOf goes on reading its width and height.
void Explorer::SetPicture(const Image* picture) {
  picture_ = picture;
  text_read_ = false;
  lines_.clear();
  line_ = -1;
  faces_found_ = false;
  faces_.clear();
  face_ = -1;
  MakeCells();
  column_ = 0;
  row_ = 0;
}

// The cells come first, as placing uses their column and row counts. When they cannot be had,
// cells_ is null and the grid counts as empty.
void Explorer::MakeCells() {
  cells_ = picture_ ? Cells(*picture_, grid_) : nullptr;
  PlaceWords();
  PlaceFaces();
}

// Starts the walk over lines afresh but leaves the cursor where it is.
void Explorer::SetText(std::vector<TextLine> lines) {
  text_read_ = true;
  lines_ = std::move(lines);
  line_ = -1;
  PlaceWords();
}

// Needs a picture and a grid with cells, neither of which it checks, so callers test empty()
// first.
size_t Explorer::CellOf(const TextWord& word) const {
  // In doubled pixels the centre is a whole number: 2 left + width.
  const auto cell = [](int64_t doubled_centre, int64_t pixels, int64_t cells) {
    // A word at left 30, 20 wide, in a picture 160 wide has the doubled centre 80: on 16 columns,
    // 80 * 16 / 320 = 4. A centre at 160 gives 16, which the clamp brings back to 15.
    const int64_t at = doubled_centre * cells / (2 * pixels);
    return std::clamp<int64_t>(at, 0, cells - 1);
  };
  const int64_t column = cell(2 * int64_t(word.left) + word.width, picture_->width, columns());
  const int64_t row = cell(2 * int64_t(word.top) + word.height, picture_->height, rows());
  return size_t(row * columns() + column);
}

size_t Explorer::CellOf(const FaceBox& face) const {
  // A face's box is placed as a word's; a centre outside the picture (a face cut off by its
  // edge) is in the cell at that edge.
  TextWord box;
  box.left = face.x, box.top = face.y, box.width = face.width, box.height = face.height;
  return CellOf(box);
}

void Explorer::PlaceWords() {
  cell_words_.assign(empty() ? 0 : size_t(columns()) * size_t(rows()), {});
  if (empty()) return;
  // Going through lines and then words in order is what leaves each cell's list in reading order.
  for (uint32_t line = 0; line < lines_.size(); ++line) {
    const std::vector<TextWord>& words = lines_[line].words;
    for (uint32_t word = 0; word < words.size(); ++word)
      cell_words_[CellOf(words[word])].push_back({line, word});
  }
}

bool Explorer::ToLine(bool next) {
  if (empty()) return false;
  const int line = next ? line_ + 1 : line_ - 1;
  if (line < 0 || line >= int(lines_.size())) return false;
  const std::vector<TextWord>& words = lines_[size_t(line)].words;
  if (words.empty()) return false;
  // line_ changes only after the target line has passed the checks, so a refused step leaves the
  // walk where it was.
  line_ = line;
  const size_t cell = CellOf(words.front());
  column_ = int32_t(cell % size_t(columns()));
  row_ = int32_t(cell / size_t(columns()));
  return true;
}

std::string Explorer::LineText() const {
  if (line_ < 0 || line_ >= int(lines_.size())) return "";
  std::string text;
  for (const TextWord& word : lines_[size_t(line_)].words) {
    if (!text.empty()) text += ' ';
    text += word.text;
  }
  // The place is the cursor's, not worked out from the line, so it is the line's own only until
  // the cursor moves again.
  return text + ", column " + std::to_string(column_ + 1) + ", row " + std::to_string(row_ + 1);
}

void Explorer::SetFaces(std::vector<FaceBox> faces) {
  faces_found_ = true;
  faces_ = std::move(faces);
  face_ = -1;
  PlaceFaces();
}

void Explorer::PlaceFaces() {
  cell_faces_.assign(empty() ? 0 : size_t(columns()) * size_t(rows()), 0);
  face_order_.clear();
  if (empty()) return;
  // cells[i] belongs to faces_[i], so the sort compares cells without finding them again.
  std::vector<size_t> cells;
  for (const FaceBox& face : faces_) {
    cells.push_back(CellOf(face));
    ++cell_faces_[cells.back()];
    face_order_.push_back(face_order_.size());
  }
  // By cell (rows, then columns), then by the centre, top first, then left.
  const auto key = [&](size_t i) {
    const FaceBox& face = faces_[i];
    // Doubled centres avoid halves. The index at the end makes every key different, so even
    // identical boxes get a fixed order.
    return std::make_tuple(cells[i], 2 * int64_t(face.y) + face.height,
                           2 * int64_t(face.x) + face.width, i);
  };
  std::sort(face_order_.begin(), face_order_.end(),
            [&](size_t a, size_t b) { return key(a) < key(b); });
}

bool Explorer::ToFace(bool next) {
  if (empty()) return false;
  // face_ is an index into faces_, but steps go along face_order_, so its place is looked up in
  // the current grid's order. Before the first face the place is -1: next then goes to 0 and
  // previous is refused.
  const auto at = std::find(face_order_.begin(), face_order_.end(), size_t(face_));
  const int place = face_ < 0 ? -1 : int(at - face_order_.begin());
  const int to = next ? place + 1 : place - 1;
  if (to < 0 || to >= int(face_order_.size())) return false;
  face_ = int(face_order_[size_t(to)]);
  const FaceBox& face = faces_[size_t(face_)];
  const size_t cell = CellOf(face);
  column_ = int32_t(cell % size_t(columns()));
  row_ = int32_t(cell / size_t(columns()));
  return true;
}

std::string Explorer::FaceText() const {
  if (face_ < 0 || face_ >= int(faces_.size()) || picture_ == nullptr) return "";
  // The number said is the place in the current grid's order, so the same face may get another
  // number after a zoom.
  const auto at = std::find(face_order_.begin(), face_order_.end(), size_t(face_));
  const size_t place = size_t(at - face_order_.begin()) + 1;
  return "Face " + std::to_string(place) + " of " + std::to_string(faces_.size()) + ", " +
         SizeWord(SizeOf(faces_[size_t(face_)], picture_->width)) + ", column " +
         std::to_string(column_ + 1) + ", row " + std::to_string(row_ + 1) + ".";
}

uint32_t Explorer::CellColour(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= columns() || row >= rows()) return 0;
  // The mask drops the top byte, leaving red, green and blue.
  return cells_->at(column, row) & 0xFFFFFF;
}

bool Explorer::Move(CursorMove move) {
  if (empty()) return false;
  const int32_t last_column = columns() - 1, last_row = rows() - 1;
  // A quarter of 12 rows is 3. Under 4 rows the quarter is 0, so a page is made one row.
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
  // Single steps may have left the grid and are refused here; page moves were already cut to it.
  // The cursor is written only after both checks.
  if (column < 0 || row < 0 || column > last_column || row > last_row) return false;
  if (column == column_ && row == row_) return false;
  column_ = column;
  row_ = row;
  return true;
}

bool Explorer::MoveTo(int32_t column, int32_t row) {
  // With no cells, columns() and rows() are 0, so this refuses every place.
  if (column < 0 || row < 0 || column >= columns() || row >= rows()) return false;
  if (column == column_ && row == row_) return false;
  column_ = column;
  row_ = row;
  return true;
}

bool Explorer::Zoom(bool finer) {
  const int32_t grid = finer ? grid_ * 2 : grid_ / 2;
  if (grid < kCoarsestGrid || grid > kFinestGrid) return false;
  // The old counts must be read before MakeCells replaces the cells. When the picture fits inside
  // both grids the counts stay the same, and so does the cursor, though G changes.
  const int32_t old_columns = columns(), old_rows = rows();
  grid_ = grid;
  MakeCells();
  column_ = SamePoint(column_, old_columns, columns());
  row_ = SamePoint(row_, old_rows, rows());
  return true;
}

std::string Explorer::CellText(int32_t column, int32_t row) const {
  std::string text = ColourName(CellColour(column, row));
  const size_t cell = size_t(row) * size_t(columns()) + size_t(column);
  // The column needs its own check, since one past the end would give the index of a cell in the
  // next row. A row too far down is caught by the index.
  if (column >= 0 && row >= 0 && column < columns() && cell < cell_faces_.size() &&
      cell_faces_[cell] > 0) {
    const int count = cell_faces_[cell];
    text += count == 1 ? ", face" : ", " + std::to_string(count) + " faces";
  }
  if (column >= 0 && row >= 0 && column < columns() && cell < cell_words_.size() &&
      !cell_words_[cell].empty()) {
    constexpr size_t kMostWordsSaid = 8;
    const std::vector<WordAt>& words = cell_words_[cell];
    text += ", ";
    for (size_t i = 0; i < std::min(words.size(), kMostWordsSaid); ++i) {
      if (i > 0) text += ' ';
      text += lines_[words[i].line].words[words[i].word].text;
    }
    if (words.size() > kMostWordsSaid) {
      // Of 13 words, 8 are said and 5 are counted here.
      const size_t more = words.size() - kMostWordsSaid;
      text += " and " + std::to_string(more) + (more == 1 ? " more word" : " more words");
    }
  }
  return text + ", column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1);
}

std::string Explorer::GridText() const {
  return std::to_string(columns()) + " by " + std::to_string(rows()) + " cells";
}

size_t Explorer::StartSample(const SoundPlace& sound) const {
  if (empty()) return 0;
  if (sound.style == kStyleScan) {
    // Scan sound is stored column after column. Cell column 5 of 16 over 64 scanned columns starts
    // at 5 * 64 / 16 = 20, and column_length samples go to each.
    const int64_t column = int64_t(column_) * sound.width / columns();
    return size_t(column) * size_t(sound.column_length);
  }
  // Here the samples go row by row, width to a row: cell row 3 of 12 with 48 rows heard starts at
  // row 12.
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
    // Counts never rise along the order, so the first family under a tenth ends the list. Of 4096
    // cells, 410 are enough (4100 is not below 4096) and 409 are not.
    if (named == 3 || counts[size_t(f)] * 10 < total) break;
    // Adding half the divisor rounds to the nearest: 1 cell in 8 is 12.5 percent, and (200 + 8) /
    // 16 gives 13.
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
