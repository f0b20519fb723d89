// What the benchmarks share: the 4000 x 3000 picture they all measure, and scratch files of
// it that are removed when the benchmarks end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

constexpr int kBenchWidth = 4000, kBenchHeight = 3000;

// A photograph-like picture: smooth gradients with a little noise, so that the values vary.
const Image& BenchPicture();

// The picture as a colour JPEG (libjpeg's defaults, quality 90).
const std::vector<uint8_t>& BenchJpegBytes();

// `bytes` written to a scratch file ending in `suffix`, once per suffix; the path.
const std::string& BenchFile(const std::string& suffix, const std::vector<uint8_t>& bytes);
