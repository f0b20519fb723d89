// The labels of small type in a picture, found before they are read: where each stand-alone
// piece of text stands on a program's window (a title, a line of a message, a button's word, a
// column's header, a calculator's key), which marks are type and which are not (an icon, a
// frame, a rule), and the order they are read in.
//
// Ground and ink. Each pixel's grey value is g = (77 red + 150 green + 29 blue) / 256, rounded
// down. A pixel is flat when its eight neighbours all have its grey. The flat grounds are the
// 4-connected areas of one grey that hold at least kLeastGroundFlat flat pixels and cover at
// least kLeastGroundArea h^2 pixels, for the letter height h measured before (text/page_lay.h;
// 8 without one): a window, a title bar, a button's face, a selection's band, a dark theme's
// panel; not a frame's thin line, nor a letter's stroke. Each pixel's ground b is:
//   - its own grey, on a flat ground;
//   - else the grey of the innermost flat ground (the one of smallest box) among those first met
//     looking left, right, up and down from it, up to r pixels each way, whose box holds it: the
//     letters of a selection stand on its band even where they touch its edge, with the
//     window's white beside the band;
//   - else the median grey (the lower median of an even count) of the flat pixels in the square
//     of side 2r + 1 around it (within the picture), or of all the square's pixels when none is
//     flat (type on a gradient or a photo).
// Here r = clamp(round(0.6 h), 2, 8) (5 without h). The pixel's ink is i = |g - b|: type darker
// than its ground (black or grey on white) and type lighter than it (white on a dark theme, on
// a selection's blue, on a coloured banner) are alike, and the corners of windows and the faces
// of buttons, grounds themselves, have none.
//
// Marks are the 8-connected shapes of pixels whose ink is at least kLeastInk. A mark's contrast
// is its largest ink; marks of less contrast than kLeastContrast are shading and noise, and
// nothing more is made of them. The type height H is the median height of the other marks
// 4 to 64 pixels high and at most three times as wide as high (letters, and letters run
// together). Each mark is one of:
//   - a rule: at most max(2, H/4) pixels thick and at least 2H long (a frame's side, a line
//     between a table's columns, an underline);
//   - a frame: higher than kMostLetterHeight x H, its ink covering less than kLeastFilled of its
//     box (a button's outline, an entry's, a window's edge, an icon's outline);
//   - a picture: at least kLeastPictureHeight x H high and its ink covering at least
//     kLeastFilled of its box (an icon, a photo, a coloured swatch), or higher than
//     kMostLetterHeight x H and covering that much;
//   - a dot: a round mark at least H/2 across (its width from 3/4 to 4/3 of its height, the
//     four corner pixels of its box under half its contrast) whose ink covers at least
//     kLeastSolid of its box, with no letter or other dot on its line nearer than kDotApart x H
//     on either side (a bullet, a radio button's dot: a small bold s or o is as round and as
//     filled, but stands close to its word's letters); it is read as a picture is, never;
//   - a letter: any other mark at least H/2 high;
//   - a speck: any smaller one (the dot of an i, a comma, a full stop, a hyphen).
// Rules, frames and pictures are never read.
//
// Labels. Letters are taken from the left (then from the top); a letter joins the label whose
// vertical span overlaps its own by at least half the lower of the two, and whose right edge is
// at most kLabelGap x H to the left of it, the one it overlaps most; otherwise it starts a new
// label. A speck joins the label whose box, grown by H/2 on every side, holds its centre (the
// nearest one's), and is dropped when none does. A label is framed when a frame at most
// kMostFrameHeight x H high holds its box (a key, a button); it is spaced when it has two
// letters or more and each stands at least kSpacedApart x H from the next (the letters of a
// word touch or nearly: a row of shapes so far apart is a row of signs, as a window's maximise
// and close boxes).
//
// Reading order. The labels sorted by their top edge (then left) make rows: a label whose
// vertical middle lies above the bottom of the first label of the row being made joins that
// row, otherwise it starts the next row. The rows from the top, each row's labels from the left.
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
// A round or square mark whose ink covers this share of its box is a dot, not a letter.
constexpr double kLeastSolid = 0.75;
constexpr double kDotApart = 0.3;
// A filled mark this many type heights high is a picture (letters run together are as high as
// one letter, however wide).
constexpr double kLeastPictureHeight = 1.7;
// The widest gap between the letters of one label, and the margin around its copy, in type
// heights; the highest frame that makes a key or a button of the label it holds.
constexpr double kLabelGap = 1.6;
constexpr double kLabelMargin = 0.5;
constexpr double kMostFrameHeight = 6.0;
constexpr double kSpacedApart = 0.8;

struct Label {
  PixelBox box;     // in the picture's pixels
  int32_t row = 0;  // the row of the reading order, from 0 at the top
  bool framed = false;
  // Two letters or more, each at least kSpacedApart x H from the next: a row of signs (a
  // window's buttons at the end of its title bar), not a word.
  bool spaced = false;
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
  // The boxes of the letters of labels()[index].
  std::vector<PixelBox> LetterBoxes(size_t index) const;

 private:
  enum class Kind : uint8_t { kFaint, kRule, kFrame, kPicture, kDot, kLetter, kSpeck };
  struct Mark {
    PixelBox box;
    int64_t area = 0;  // its pixels
    uint8_t contrast = 0;
    Kind kind = Kind::kFaint;
    int32_t label = -1;
  };

  void FindMarks(const Pix* picture, double letter_height, const std::function<bool()>& cancelled);
  void Classify();
  // True when the four corner pixels of `box` have less than half `contrast` in ink.
  bool Round(const PixelBox& box, int contrast) const;
  void Group();

  int32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> ink_;
  std::vector<int32_t> mark_of_;  // each pixel's mark, -1 for none
  std::vector<Mark> marks_;
  double type_height_ = 0.0;
  std::vector<Label> labels_;
  std::vector<std::vector<int32_t>> label_marks_;  // each label's marks
};
