// Writing GIF files with giflib's own encoder: the tests' fixtures, the fuzzers' seeds and
// the benchmarks' pictures all come from here.
#pragma once

#include <cstdint>
#include <vector>

// One image of a GIF: colour indices on a part of the logical screen.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;  // width * height, row after row from the top
  // The image's own colour table (pixel words): none when empty, else 2, 4, ... or 256
  // entries. The indices' code size follows the table in use (at least 2 bits), so a table
  // of 2 entries leaves indices 2 and 3 beyond it.
  std::vector<uint32_t> colours;
  bool interlaced = false;  // rows stored in the four interlaced passes
  int transparent = -1;     // an index made transparent by a graphic control extension
  // A plain text extension between that graphic control extension and the image: the text
  // is the graphic the extension then applies to.
  bool text_between = false;
};

struct GifPicture {
  int width = 0, height = 0;      // the logical screen
  std::vector<uint32_t> colours;  // the global colour table, as a frame's
  std::vector<GifFrame> frames;   // none makes a file without an image
};

std::vector<uint8_t> EncodeGif(const GifPicture& picture);
