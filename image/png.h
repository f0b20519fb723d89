// PNG pictures, decoded by libpng 1.6 from the file's image in memory.
//
// Every colour type and bit depth loads, interlaced or not, with the values as stored: gamma,
// colour profiles and chromaticities are ignored, as for JPEG. 16-bit samples become 8-bit
// as (v + 128) / 257; 1, 2 and 4-bit greys are scaled to 0...255; palette entries are looked
// up; grey gives equal red, green and blue. Transparency (an alpha channel or a tRNS chunk)
// is laid over white. A file cut short, or with a damaged chunk the library cannot step
// over, is a failed load, and the library's error message goes to the standard error stream;
// its warnings are not shown. libpng refuses on its own a side longer than 1,000,000 pixels.
// The rows carry the resolution a pHYs chunk states in pixels per metre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// Opens a PNG file held in memory for reading row by row. Null when the header cannot be
// read or the picture has more than kMaxImagePixels pixels.
std::unique_ptr<RowSource> OpenPngRows(const uint8_t* data, size_t size);
