// How a page lies in a picture, found before its text is read, and the picture turned back so
// that the page stands upright.
//
// A page lies turned by a whole number of quarter turns (0 to 3, clockwise: 1 is a page turned
// a quarter to the right, which must be turned back a quarter to the left to be read) and then
// tilted by a skew in (-45, 45] degrees, clockwise positive (to the right). Together the page
// lies turned clockwise by 90 q + s degrees from upright.
//
// Finding it (FindPageLay) works on a grey copy of the picture shrunk by a whole factor to at
// most 2048 pixels a side (each grey pixel the mean of (77 red + 150 green + 29 blue) / 256 over
// its square), binarised at Otsu's threshold; light type on a dark ground is inverted first.
//   - The direction of the text lines, modulo half a turn, is found by Leptonica's skew search
//     over both orthogonal ranges (its pixFindSkewSweepAndSearchScorePivot, once on the copy and
//     once on the copy turned a quarter; the more confident answer counts): for each angle of a
//     sweep from -47 to 47 degrees in half degrees, the copy is sheared by that angle about its
//     centre, its rows summed and the squared differences of neighbouring sums added up; lines of
//     type along the rows give the largest score, and a binary search refines the best angle to a
//     hundredth of a degree. The copy is first set between margins above and below, each as tall
//     as the steepest shear moves its outer columns (half its width times tan 47 degrees), filled
//     by continuing its top and bottom rows, so that no shear moves type out of the picture and
//     the margins themselves make no lines. The two ranges overlap, so a page tilted by 44
//     degrees is told from one turned a quarter and tilted back by 46. When the best score is
//     less than kLeastLineConfidence times the weakest, there are no lines of text to go by and
//     the picture is left as it is.
//   - Which way up the lines read is found by Leptonica's up-down test (pixUpDownDetect, for
//     text in the Latin alphabet): the grey copy is turned so that its lines run along its rows,
//     and a part of it around its letters, scaled by a power of two to bring the type near an
//     x-height of 16 pixels, is binarised, cleared of specks smaller than a third of a letter,
//     and tested; the test counts the strokes that rise above the x-height (b, d, h, k, l, t)
//     and those that hang below it (g, j, p, q, y), which rise in the text read upside down;
//     English has many more of the first, and the test's confidence is their difference
//     normalised by the square root of their sum, positive for text the right way up (0 when
//     fewer than ten strokes were found). Lines
//     across the picture are taken as upside down only for a confidence of
//     -kLeastUpsideDownConfidence or less; lines down the picture are turned a quarter to the
//     side the confidence's sign says when it reaches kLeastSidewaysConfidence either way, and
//     otherwise the picture is left as it is (a picture of upright posts and no text, say).
//   - The size of the type, for recognition to know small type (text/recognition.h): the
//     median height of the copy's letters (its 8-connected marks 4 to 200 pixels high and at
//     most three times as wide as high), times the factor the copy was shrunk by. The marks are
//     those darker than Otsu's threshold of the copy or those lighter, whichever holds more
//     letters (type darker or lighter than its ground), on the copy turned level, or as it
//     stands when it has no lines of text.
//   - Its flat grounds: on a grid of every step-th pixel of the copy (step the least whole
//     number that brings it to at most 512 pixels a side), the 4-connected areas of one grey
//     value covering at least 1 percent of the grid; counted once for each grey at least 12
//     levels from the others'. Noise leaves a photo none; a drawn or printed page has its paper,
//     and a program's window several (the desktop, the window, its title bar).
//
// Turning back (PageTurn): the picture is turned anticlockwise by 90 q + s about its centre onto
// a canvas just large enough to hold all of it, the corners white. A page that needs no more
// than quarter turns (skew under kLeastSkewTurned) moves its pixels exactly; a skewed one is
// resampled by bilinear interpolation. A page with no quarter turn and a skew under
// kLeastSkewTurned is not turned at all: Tesseract reads it as it is, and copes with so small a
// skew itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/row_source.h"

struct Pix;

struct PageLay {
  int quarter_turns = 0;      // 0 to 3, clockwise
  double skew_degrees = 0.0;  // (-45, 45], clockwise positive
  bool operator==(const PageLay& other) const {
    return quarter_turns == other.quarter_turns && skew_degrees == other.skew_degrees;
  }
};

// A skew of less than this is left to Tesseract.
constexpr double kLeastSkewTurned = 0.5;
// A tilt of less than this is not told.
constexpr double kLeastTiltTold = 2.0;

// True when the picture must be turned before it is read.
bool NeedsTurning(const PageLay& lay);

// How the page lay, for the person who photographed it: the quarter turn and, from 2 degrees,
// the tilt rounded to whole degrees. "The page was upside down.", "The page was turned a
// quarter to the right." (q = 1), "... to the left." (q = 3), "The page was tilted 12 degrees
// to the left." (a skew of -12), "The page was upside down and tilted 3 degrees to the
// right."; "" for a page upright and tilted less than 2 degrees.
std::string PageLayText(const PageLay& lay);

// The lowest score ratio of the skew search that counts as lines of text.
constexpr float kLeastLineConfidence = 2.5f;
// The up-down test's lowest confidence that turns a page whose lines run across the picture
// upside down, and that turns one whose lines run down it a quarter either way.
constexpr float kLeastUpsideDownConfidence = 5.0f;
constexpr float kLeastSidewaysConfidence = 3.0f;

// What else is seen of the picture while its lay is found, for recognition to choose how to
// read it.
struct PageSurvey {
  // The type's median letter height in the picture's pixels; 0 when no letters were found.
  double letter_height = 0.0;
  // How many flat grounds of different greys it has: none in a photo, one on a page, more on a
  // program's window (a title bar, a window, the desktop).
  int grounds = 0;
};

// How the page in the picture `rows` hands out lies (all its rows are read). Upright (no turn,
// no skew) when no lines of text are found, or when `cancelled` says to stop; it is asked
// between the steps. `survey`, when given, is filled in as far as the search went.
PageLay FindPageLay(RowSource& rows, const std::function<bool()>& cancelled,
                    PageSurvey* survey = nullptr);

// A box in a picture's pixels: its left and top edges, its width and height.
struct PixelBox {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// The turning back of a width x height picture whose page lies as `lay`.
class PageTurn {
 public:
  PageTurn(int32_t width, int32_t height, const PageLay& lay);

  // The size of the turned picture.
  int32_t width() const { return turned_width_; }
  int32_t height() const { return turned_height_; }

  // `picture` (32-bit, as TesseractPicture gives it, of the size given above) turned back, as a
  // new picture whose pixels are in one of the program's large buffers; null when its memory
  // cannot be had or `rows_done` says to stop. `rows_done` is told how many of the turned
  // picture's rows are done, every few rows, and returns false to stop.
  Pix* Turn(const Pix* picture, const std::function<bool(int32_t rows)>& rows_done) const;

  // A box of the turned picture in the picture's own pixels: the smallest box of whole pixels
  // around its four corners turned back, within the picture.
  PixelBox ToPicture(const PixelBox& turned) const;

 private:
  // A point of the turned picture (x, y measured from its top-left corner, in pixels) in the
  // picture's own coordinates.
  void Back(double x, double y, double* picture_x, double* picture_y) const;

  int32_t width_, height_;
  int32_t turned_width_, turned_height_;
  int quarter_turns_;
  bool exact_;        // quarter turns only: pixels move without resampling
  double cos_, sin_;  // of the clockwise angle the page lay turned by
};
