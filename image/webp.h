// WebP pictures, decoded by libwebp from the file's image in memory.
//
// Lossy and lossless files load, with or without alpha, which is laid over white. An
// animation gives its first frame: the picture is the animation's canvas, white, with the
// first frame laid over it at its offset (the background colour the file names is a hint
// for players, and is not used). A file libwebp cannot decode, cut short or damaged, is a
// failed load, with a line saying what the library reported on the standard error stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// Opens a WebP file held in memory for reading row by row. Null when the file cannot be
// decoded or the canvas has more than kMaxImagePixels pixels.
std::unique_ptr<RowSource> OpenWebpRows(const uint8_t* data, size_t size);
