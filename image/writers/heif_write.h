// Writing HEIC and AVIF files with libheif's own encoders (x265 and aom): the tests' fixtures,
// the fuzzers' seeds and the benchmarks' pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

struct HeifLayout {
  enum class Codec { kHevc, kAv1 };  // HEIC or AVIF
  Codec codec = Codec::kHevc;
  int quality = 90;    // 0-100
  bool alpha = false;  // the pixel word's top byte as alpha; else every pixel opaque
  // How the picture is to be turned to be seen, 1-8 as image/orientation.h gives them, written
  // as rotation and mirroring boxes; the picture given is the one stored.
  int orientation = 1;
  bool premultiplied = false;  // the colours marked as already multiplied by alpha
  // Per sample: 8, or 10 (each 8-bit value v stored as v * 1023 / 255, rounded). Debian's aom
  // fails to encode 10-bit pictures: 10 bits are for HEIC.
  int bits = 8;
};

std::vector<uint8_t> EncodeHeif(const Image& image, const HeifLayout& layout = {});

// A picture stored as a grid of separately coded tiles, as phones store their photos: each
// tile_width x tile_height tile (those of the last column and row reaching past the picture,
// which the grid crops) encoded by EncodeHeif with `layout`'s codec and quality (no alpha, no
// turning), put together by hand into one file whose primary image is the grid. Tile sides are
// at least 64, and there are at most 256 tiles a side.
struct HeifGridLayout {
  int tile_width = 64, tile_height = 64;
  // The size the grid's ispe box declares, when it is to differ from the picture's own, which
  // the grid's description gives (0: the same): a file that holds more than it declares.
  int declared_width = 0, declared_height = 0;
  // The tiles' width as their ispe box declares it, when it is to be less than their coded width
  // (0: the same): a damaged file whose tiles, placed that far apart, overlap, each pasted over
  // part of the one before, on a canvas just wide enough for them.
  int declared_tile_width = 0;
  // A tile's index (row by row from the top left) whose coded data is damaged in its middle: a
  // file that fails, or is repaired, part of the way through its grid. -1: none.
  int broken_tile = -1;
};
std::vector<uint8_t> EncodeHeifGrid(const Image& image, const HeifGridLayout& grid,
                                    const HeifLayout& layout = {});
