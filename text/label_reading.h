// Reading the labels of small type (text/labels.h) with Tesseract: each label read alone, as
// one line, from an enlarged copy, and its words given back in the picture's own pixels.
//
// Enlarging. Tesseract's line recogniser scales each line it finds to its own height, but it
// thresholds and finds the letters of type with a screen's x-height of 5 to 7 pixels poorly:
// they need a few more pixels, not many more (on the test screens, copies enlarged to a type
// height of 14 to 22 pixels read the same words; larger copies only cost more). Each label's
// copy (type black on white) is enlarged by f = min(4, kReadTypeHeight / H) for the picture's
// type height H (text/labels.h: the median height of its marks, about the x-height plus the
// antialiasing; 9 for a screen's 13-pixel type, which is enlarged 1.8 times), when that is
// more than 1 (Leptonica's linear interpolation of grey, pixScaleGrayLI), given a white border
// of kReadBorder pixels, and read with the line layout (PSM_SINGLE_LINE) at a stated resolution
// of kReadResolution dots per inch. A word's box, from Tesseract's box in the enlarged copy
// (left, top, right, bottom), is in the picture left + floor((x - border) / f) and
// top + floor((y - border) / f) for its left and top edges, ceil for its right and bottom, within
// the label's copy (then taken back into the picture by the page's turn, when it was turned).
//
// Words that are no words. Tesseract reads anything it is given as letters, and a mark that
// passed as type (text/labels.h) may still be none: a window's close box is read "x" or "xX",
// its maximise box "O", an icon's "!" "1". So a word is kept only when it holds a letter or a
// digit (not only punctuation and symbols: a frame's "|", an icon's "©" or "?"), when
// Tesseract's confidence in it is at least kLeastWordConfidence, and, when it is read from a
// single shape (the centre of one letter of its label within its box, or none), at least
// kLeastSignConfidence: a word's letters are a word's, a sign's one shape read as letters is
// read with doubt. A label whose words kept are all lone letters is kept only when it is
// framed (a key of a keyboard drawn on the screen): alone and unframed, a letter is a sign drawn
// on the screen (a close box read "x" with confidence), not a word; a lone digit is kept (a
// calculator's key). A spaced label (text/labels.h), unframed, is a row of signs and is not
// read at all.
//
// The text: each label a line, its words joined by spaces, each line ending in "\n", and a blank
// line after each block, as Tesseract writes its text. A label begins a new block unless it is
// the only label of its row and continues the label before it as the next line of a paragraph:
// alone on the row before, starting within H of its left edge and at most H below it. The TSV
// has Tesseract's columns and levels: the page; each block, its one paragraph and its lines; each
// word with its confidence. The mean confidence is the mean of the kept words' confidences,
// rounded down, 0 without words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text/labels.h"
#include "text/text_lines.h"

namespace tesseract {
class TessBaseAPI;
class ETEXT_DESC;
}  // namespace tesseract

// The type height (the median mark height) labels are enlarged to.
constexpr double kReadTypeHeight = 16.0;
constexpr double kMostEnlargement = 4.0;
constexpr int kReadBorder = 12;
constexpr int kReadResolution = 300;
// Words read with less confidence than this are dropped; a word read from a single shape needs
// the second.
constexpr float kLeastWordConfidence = 45.0f;
constexpr float kLeastSignConfidence = 80.0f;

// The factor labels of type height `type_height` are enlarged by: 1 to kMostEnlargement.
double ReadingEnlargement(double type_height);

struct LabelText {
  std::vector<TextLine> lines;
  std::string text;
  std::string tsv;  // without its heading
  int mean_confidence = 0;
};

// Reads `labels` of a width x height picture with `api` (initialised, its layout a single line),
// taking the words' boxes back through `turn` when it is not null. `monitor` is given to each
// recognition (for its cancel callback); `labels_done` is told how many labels are read after
// each, and returns false to stop. False when Tesseract failed or was stopped.
bool ReadLabels(tesseract::TessBaseAPI& api, const PictureLabels& labels, int32_t width,
                int32_t height, const PageTurn* turn, tesseract::ETEXT_DESC* monitor,
                const std::function<bool(size_t)>& labels_done, LabelText* read);

// True when `word` (UTF-8) holds a letter or a digit: an ASCII one, or a code point at or above
// U+00C0 outside the general punctuation, symbols, arrows, shapes and dingbats (U+2000 to
// U+2BFF) and the private use area.
bool HoldsLetterOrDigit(const std::string& word);
