// GIF pictures, decoded by giflib from the file's image in memory.
//
// The picture is the file's logical screen with its first image on it: later images (the
// frames of an animation) are not read. The image is placed at its offset and clipped to the
// screen; what it does not cover, and its transparent pixels, are white, as a page shows
// them. The image's own colour table wins over the file's global one, and an index beyond
// the table in use is black. A giflib error fails the load, and its message goes to the
// standard error stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// Opens a GIF file held in memory for reading row by row. Null when the header cannot be
// read, the screen has more than kMaxImagePixels pixels, or the file holds no image.
std::unique_ptr<RowSource> OpenGifRows(const uint8_t* data, size_t size);
