// The labels of small type in a picture, found before they are read: where each stand-alone
// piece of text stands on a program's window (a title, a line of a message, a button's word, a
// column's header, a calculator's key), which marks are type and which are not (an icon, a
// frame, a close box, a bullet), and the order they are read in.
//
// Ground and ink. Each pixel's grey value is g = (77 red + 150 green + 29 blue) / 256, rounded
// down. Its ground b is the median of g over the square of side 2r + 1 around it (the part of
// the square inside the picture; the lower median of an even count), with r = clamp(round(1.2
// h), 3, 12) for the letter height h measured before (text/page_lay.h; r = 6 without one): the
// colour most of the square has, a flat area's own colour wherever it fills more than half of
// the square. The pixel's ink is i = |g - b|, so that type darker than its ground (black or
// grey on white) and type lighter than it (white on a dark theme, on a selection's blue, on a
// coloured banner) are alike.
//
// Marks are the 8-connected shapes of pixels whose ink is at least kLeastInk. A mark's contrast
// is its largest ink; marks of less contrast than kLeastContrast are shading and noise, and
// nothing more is made of them. The type height H is the median height of the other marks
// 4 to 64 pixels high and at most three times as wide as high (letters, and letters run
// together). Each mark is one of:
//   - a rule: at most max(2, H/4) pixels thick and at least 2H long (a frame's side, a line
//     between a table's columns, an underline);
//   - a frame: higher than kMostLetterHeight x H, its ink covering less than kLeastFilled of its
//     box (a button's outline, an entry's, a window's edge);
//   - a picture: at least kLeastPictureHeight x H high and its ink covering at least
//     kLeastFilled of its box (an icon, a photo, a coloured swatch), or higher than
//     kMostLetterHeight x H and covering that much; every mark whose box lies within a picture's
//     box is part of the picture (the question mark drawn in an icon);
//   - a letter: any other mark at least H/2 high;
//   - a speck: any smaller one (the dot of an i, a comma, a full stop, a hyphen).
// Rules, frames and pictures are never read.
//
// Labels. Letters are taken from the left (then from the top); a letter joins the label whose
// vertical span overlaps its own by at least half the lower of the two, and whose right edge is
// at most kLabelGap x H to the left of it, the one it overlaps most; otherwise it starts a new
// label. A speck joins the label whose box, grown by H/2 on every side, holds its centre (the
// nearest one's), and is dropped when none does. A label is framed when a frame or rule-bounded
// box holds it: a frame's box at most kMostFrameHeight x H high holds the label's box (a key, a
// button).
//
// Reading order. The labels sorted by their top edge (then left) make rows: a label whose
// vertical middle lies within the span of the first label of the row being made joins that row,
// otherwise it starts the next row. The rows from the top, each row's labels from the left.
//
// A label's copy for reading: its box grown by kLabelMargin x H on every side (within the
// picture), each pixel 255 - min(255, 255 i / C), where C is the largest contrast of the
// label's marks, for the pixels of the label's own marks and their 8 neighbours, and 255 (white)
// elsewhere: type black on white, whatever its colours, with nothing else in its box.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "text/page_lay.h"

struct Pix;

// A flat ground holds at least this many flat pixels and this many squared letter heights.
constexpr int64_t kLeastGroundFlat = 8;
constexpr double kLeastGroundArea = 3.0;
// The least ink a mark's pixels have, and the least contrast of a mark that is looked at.
constexpr int kLeastInk = 28;
constexpr int kLeastContrast = 56;
// Marks higher than this many type heights are not letters.
constexpr double kMostLetterHeight = 2.4;
// A mark whose ink covers less than this share of its box is hollow (a frame); at least, filled.
constexpr double kLeastFilled = 0.4;
// A filled mark this many type heights high is a picture (letters run together are as high as
// one letter, however wide).
constexpr double kLeastPictureHeight = 1.7;
// The widest gap between the letters of one label, and the margin around its copy, in type
// heights; the highest frame that makes a key or a button of the label it holds.
constexpr double kLabelGap = 1.6;
constexpr double kLabelMargin = 0.5;
constexpr double kMostFrameHeight = 6.0;

struct Label {
  PixelBox box;       // in the picture's pixels
  int32_t row = 0;    // the row of the reading order, from 0 at the top
  bool framed = false;
  int32_t letters = 0;  // its marks that are letters (one: a single shape)
  int32_t marks = 0;    // letters and specks
};

// A label's copy for reading: `box` of the picture, each pixel's grey in `grey`, row by row.
struct LabelCopy {
  PixelBox box;
  std::vector<uint8_t> grey;
};

class PictureLabels {
 public:
  // The labels of `picture` (32-bit, as TesseractPicture gives it), `letter_height` as measured
  // before (0 for none). Stops early, with no labels, when `cancelled` says so (asked every few
  // rows).
  PictureLabels(const Pix* picture, double letter_height, const std::function<bool()>& cancelled);

  // The type height H, 0 when no type was found.
  double type_height() const { return type_height_; }
  // In reading order.
  const std::vector<Label>& labels() const { return labels_; }
  // The copy of labels()[index] for reading.
  LabelCopy Copy(size_t index) const;

 private:
  enum class Kind : uint8_t { kFaint, kRule, kFrame, kPicture, kLetter, kSpeck };
  struct Mark {
    PixelBox box;
    int64_t area = 0;  // its pixels
    int64_t flat = 0;  // those whose eight neighbours are all of their own grey
    uint8_t contrast = 0;
    Kind kind = Kind::kFaint;
    int32_t label = -1;
  };

  void FindMarks(const Pix* picture, double letter_height, const std::function<bool()>& cancelled);
  void Classify();
  void Group();

  int32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> ink_;
  std::vector<int32_t> mark_of_;  // each pixel's mark, -1 for none
  std::vector<Mark> marks_;
  double type_height_ = 0.0;
  std::vector<Label> labels_;
  std::vector<std::vector<int32_t>> label_marks_;  // each label's marks
};
