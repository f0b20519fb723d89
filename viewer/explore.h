// Exploring the picture by ear: a cursor on a grid of cells, each cell's colour named.
//
// The grid. The picture is scaled to fit inside G x G cells by the listening size's rule
// (FitInside and the area average of image/scale.h; never enlarged, so a 4 x 3 picture has at
// most 4 x 3 cells): W x H cells, each cell's colour the average of the pixels it covers. G is
// one of 8, 16, 32, 64, 128 and 256; 16 at first, and kept from one picture to the next.
//
// The cursor. Each new picture puts it on the top-left cell. It moves one cell left, right, up
// or down (not past the border), to the first or last cell of its row, to the top-left or
// bottom-right cell, or a quarter of the grid's rows up or down (at least one, stopping at the
// border). A finer or coarser grid (G doubled or halved, within 8 ... 256) keeps it over the
// same point: from column c of W it goes to column floor((2c + 1) * W' / (2W)) of W', rows
// likewise. Nothing leaves it outside the grid.
//
// What is said. A cell: its colour's name (image/colour_name.h), then its place, counted from 1
// from the top left: "dark blue, column 3, row 5". The grid: "16 by 12 cells".
//
// Text on the grid. Once the picture's text has been read (SetText), each word stands in the
// cell that holds its centre: for a word whose box is left, top, width, height in the picture's
// pixels, the centre is (left + width / 2, top + height / 2), and on a grid of W x H cells over a
// picture of P x Q pixels it is in column floor(centre x * W / P) and row floor(centre y * H / Q)
// (the last column or row for a centre on the far edge): the cell whose pixels the area average
// took it from. A cell that holds words says them after its colour, in reading order, at most
// eight, then how many more: "white, OK Cancel, column 12, row 9", "white, a b c d e f g h and 5
// more words, column 12, row 9" ("and 1 more word"). The words follow every grid. The text's
// lines, in reading order, can be walked: the next or the previous line puts the cursor on the
// cell that holds the centre of the line's first word, and is said with that place: "Total
// 42.50 euros, column 3, row 11" (the line's words joined by spaces). Before the first line and
// past the last there is no more text. A new picture forgets its text.
//
// Faces on the grid. Once the picture's faces have been found (SetFaces), each face stands in the
// cell that holds its box's centre, found as a word's is, and a cell that holds faces says so
// after its colour and before any words: "light brown, face, column 5, row 3", "..., 2 faces,
// ...". The faces can be walked in the order of the grid's rows, then columns, of the cells that
// hold their centres (faces in one cell by their centres, top first, then left): the next or the
// previous face puts the cursor on its cell, and is said with its place in that order, its size
// (faces/face_words.h) and the cell: "Face 2 of 3, small, column 12, row 2." Before the first
// face and past the last there is no more. A new grid keeps the face last gone to; a new picture
// forgets its faces.
//
// Playing from the cursor. In the samples style the sound starts at the first sample of the
// heard row that holds the top of the cursor's cell: row floor(r * H_l / H) of the H_l rows
// heard at the listening size. In the scan style it starts at the first sample of the scan
// column under the cell's left edge: column floor(c * W_s / W) of the W_s columns scanned.
//
// Describing. Over the cells of the grid that fits inside 64 x 64 (whatever G is), the colours'
// families are counted (light blue counts as blue; brown and pink stay themselves). The
// families holding at least a tenth of the cells, most first (ties in the families' own order:
// black, grey, white, red, orange, brown, yellow, green, cyan, blue, purple, pink), at most
// three, each with its share in whole percent rounded half up: "Mostly blue (45 percent), then
// white (30 percent) and green (12 percent)."; with two "Mostly blue (25 percent), then white
// (17 percent)."; with one "Mostly blue (80 percent)."; with none at a tenth "Many colours, none
// over a tenth."
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "faces/face_detector.h"
#include "image/image.h"
#include "sound/sound.h"
#include "text/recognition.h"

constexpr int32_t kCoarsestGrid = 8;
constexpr int32_t kFirstGrid = 16;
constexpr int32_t kFinestGrid = 256;
constexpr int32_t kDescribeGrid = 64;

enum class CursorMove {
  kLeft,
  kRight,
  kUp,
  kDown,
  kRowStart,
  kRowEnd,
  kFirstCell,
  kLastCell,
  kPageUp,
  kPageDown,
};

class Explorer {
 public:
  // Explores `picture` (null for none), which must outlive its exploring or be replaced first:
  // its grid at the current G, the cursor on the top-left cell.
  void SetPicture(const Image* picture);

  int32_t grid() const { return grid_; }  // G
  int32_t columns() const { return cells_ ? cells_->width : 0; }
  int32_t rows() const { return cells_ ? cells_->height : 0; }
  bool empty() const { return columns() == 0 || rows() == 0; }
  int32_t column() const { return column_; }
  int32_t row() const { return row_; }
  // A cell's colour as a pixel word; 0 outside the grid.
  uint32_t CellColour(int32_t column, int32_t row) const;

  // Moves the cursor. False when it cannot move at all (it is at the border already, or there
  // are no cells); a page move that reaches the border part-way moves and is true.
  bool Move(CursorMove move);

  // Puts the cursor on the cell at `column`, `row`, which must be in the grid. False when it is
  // there already or the cell is outside the grid.
  bool MoveTo(int32_t column, int32_t row);

  // A finer (G doubled) or coarser (G halved) grid, the cursor kept over the same point. False,
  // changing nothing, when G is at its limit already.
  bool Zoom(bool finer);

  // "dark blue, column 3, row 5".
  std::string CellText(int32_t column, int32_t row) const;
  std::string CursorText() const { return CellText(column_, row_); }
  // "16 by 12 cells".
  std::string GridText() const;

  // Where the sound `sound` starts when played from the cursor.
  size_t StartSample(const SoundPlace& sound) const;

  // The text read in the picture: its lines in reading order, each word's box in the picture's
  // pixels. Until SetPicture, the cells say the words they hold.
  void SetText(std::vector<TextLine> lines);
  // True once the picture's text has been read (it may have none).
  bool text_read() const { return text_read_; }
  bool has_lines() const { return !lines_.empty(); }
  // Moves the cursor to the next line (or the previous one) of text. False, changing nothing,
  // when there is none: the cursor has been to the last line (or the first), or there is no
  // text.
  bool ToLine(bool next);
  // "Total 42.50 euros, column 3, row 11": the line the cursor was last moved to, and its place.
  std::string LineText() const;

  // The faces found in the picture, boxes in its pixels. Until SetPicture, the cells say the
  // faces they hold.
  void SetFaces(std::vector<FaceBox> faces);
  // True once the picture's faces have been found (it may have none).
  bool faces_found() const { return faces_found_; }
  bool has_faces() const { return !faces_.empty(); }
  // Moves the cursor to the next (or previous) face. False, changing nothing, when there is
  // none: the cursor has been to the last face (or the first), or there are no faces.
  bool ToFace(bool next);
  // "Face 2 of 3, small, column 12, row 2.": the face the cursor was last moved to.
  std::string FaceText() const;

 private:
  void MakeCells();
  // Puts each word into the cell that holds its centre, on the current grid.
  void PlaceWords();
  // The cell index (row * columns + column) that holds the centre of `word`.
  size_t CellOf(const TextWord& word) const;
  size_t CellOf(const FaceBox& face) const;
  // Counts each cell's faces and orders the faces for walking, on the current grid.
  void PlaceFaces();

  const Image* picture_ = nullptr;
  int32_t grid_ = kFirstGrid;
  ImagePtr cells_;
  int32_t column_ = 0, row_ = 0;
  bool text_read_ = false;
  std::vector<TextLine> lines_;
  int line_ = -1;  // the line last moved to; -1 before the first
  // Each cell's words, in reading order, on the current grid: their lines and places in them.
  struct WordAt {
    uint32_t line, word;
  };
  std::vector<std::vector<WordAt>> cell_words_;
  bool faces_found_ = false;
  std::vector<FaceBox> faces_;
  std::vector<size_t> face_order_;    // faces_'s indices in walking order, on the current grid
  std::vector<uint16_t> cell_faces_;  // how many faces each cell holds
  int face_ = -1;  // the index in faces_ of the face last gone to; -1 before the first
};

// What Describe says of `picture`'s colours (see above). "The picture has no pixels." for one
// without any.
std::string DescribeColours(const Image& picture);
