// Pictures that hold known words, for the text tests and the text benchmarks: drawn with Qt's
// painter in the DejaVu fonts (Debian's fonts-dejavu-core), so that what was written is known
// word for word. A QGuiApplication must exist while they are drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

// Lines of type, one below the other, starting at (x, top).
struct TextBlock {
  int x = 0, top = 0;
  int pixel_size = 20;  // the font's em, in pixels
  std::vector<std::string> lines;
  uint32_t ink = 0x000000;  // red, green, blue
  bool serif = false;       // DejaVu Serif instead of DejaVu Sans
};

struct TextPicture {
  int width = 0, height = 0;
  uint32_t background = 0xFFFFFF;
  // The background fully transparent (alpha 0), the type opaque over it; else all opaque.
  bool transparent = false;
  std::vector<TextBlock> blocks;

  // Every word written, in order (WordsOf each line).
  std::vector<std::string> Words() const;
};

// The picture; each pixel word's top byte is its alpha (255 opaque), as EncodePng writes it.
ImagePtr DrawTextPicture(const TextPicture& picture);

// A page of a PDF: text, or a scanned page's picture.
struct PdfSheet {
  const TextPicture* text = nullptr;  // its blocks written as text, where it would draw them
  const Image* scan = nullptr;        // drawn from the page's top-left corner, a pixel a dot
};

// A PDF of US letter pages (8.5 x 11 inches) as a word processor writes one, by Qt's PDF writer
// at 300 dots per inch: its fonts embedded, each line of text a line of text in it, with no
// margins (a point of a sheet at (x, y) is pixel (x, y) of the page drawn at 300 dots per inch).
std::vector<uint8_t> WriteQtPdf(const std::vector<PdfSheet>& sheets);

// Where a word was drawn: the box of its ink as the font gives it (its glyphs' tight outline,
// before antialiasing), in the picture's pixels.
struct WordPlace {
  std::string word;
  int line = 0;  // counted over the whole picture, from 0
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Every word of `picture` (its runs of letters and digits, as WordsOf splits them), where
// DrawTextPicture draws it, in order.
std::vector<WordPlace> WordPlaces(const TextPicture& picture);

// The words of `text` as they are compared: its runs of letters and digits (ASCII), so that
// punctuation and line breaks do not count.
std::vector<std::string> WordsOf(std::string_view text);

// The words of `written` that are not among `found`, in order (each found word matches one).
std::vector<std::string> WordsMissing(const std::vector<std::string>& written,
                                      const std::vector<std::string>& found);

// `count` words of English prose from a fixed list, the same for the same seed.
std::vector<std::string> ProseWords(size_t count, uint32_t seed);

// `picture` turned clockwise by `degrees` about its centre onto a white canvas just large enough
// to hold all of it, as a photo of a page lying at that angle; smoothly resampled by Qt, opaque.
ImagePtr TurnedPicture(const Image& picture, double degrees);

// What the benchmarks read, opaque:
// a phone's photo of a printed letter: a page of serif type on paper, turned clockwise by
// `tilt` degrees, lit unevenly and grainy, on a darker desk;
ImagePtr DrawPhotographedPage(int width, int height, double tilt = 1.3);
// a desktop's screenshot: a window with a title bar, a menu, a dark side bar with light
// names, and paragraphs of small sans-serif type;
ImagePtr DrawScreenshot(int width, int height);
// a phone's photo of a painted wall, and nothing written on it: plaster's blotches and grain
// under uneven light, a dark skirting board along the bottom.
ImagePtr DrawWall(int width, int height);
