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

// The words of `text` as they are compared: its runs of letters and digits (ASCII), so that
// punctuation and line breaks do not count.
std::vector<std::string> WordsOf(std::string_view text);

// The words of `written` that are not among `found`, in order (each found word matches one).
std::vector<std::string> WordsMissing(const std::vector<std::string>& written,
                                      const std::vector<std::string>& found);

// `count` words of English prose from a fixed list, the same for the same seed.
std::vector<std::string> ProseWords(size_t count, uint32_t seed);

// What the benchmarks read, opaque:
// a phone's photo of a printed letter: a page of serif type on paper that is slightly turned,
// lit unevenly and grainy, on a darker desk;
ImagePtr DrawPhotographedPage(int width, int height);
// a desktop's screenshot: a window with a title bar, a menu, a dark side bar with light
// names, and paragraphs of small sans-serif type.
ImagePtr DrawScreenshot(int width, int height);
