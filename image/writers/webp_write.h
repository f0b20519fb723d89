// Writing WebP files with libwebp's own encoder and muxer: the tests' fixtures, the fuzzers'
// seeds and the benchmarks' pictures all come from here.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"

struct WebpLayout {
  bool lossless = false;
  int quality = 90;    // lossy only, 0-100
  bool alpha = false;  // the pixel word's top byte as alpha; else every pixel opaque
};

std::vector<uint8_t> EncodeWebp(const Image& image, const WebpLayout& layout = {});

struct WebpFrame {
  const Image* image = nullptr;
  int x = 0, y = 0;  // the frame's place on the canvas; WebP stores even offsets only
  WebpLayout layout;
};

// An animation of `frames` in order on a width x height canvas, each shown for 100 ms and
// blended over what is there. The file names opaque red as its background colour, a hint a
// player may ignore. (One frame covering the whole canvas is written as a still picture.)
std::vector<uint8_t> EncodeWebpAnimation(int width, int height,
                                         const std::vector<WebpFrame>& frames);
