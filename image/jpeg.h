// JPEG pictures, decoded by libjpeg (libjpeg-turbo) from the file's image in memory.
//
// Colour (YCbCr or RGB), greyscale, CMYK and YCCK files load; grey becomes equal red, green
// and blue, and CMYK inks are turned into red, green and blue. A photo is turned the right way
// up by the orientation its EXIF block gives (image/exif_orientation.h); a damaged block never
// fails the load. The rows carry the resolution the JFIF header states. Any file the library cannot
// decode, or a picture of more than kMaxImagePixels pixels, is a failed load. The library
// writes its own error message, and its warnings (a file cut short, damaged data it can
// step over), to the standard error stream; a warning alone does not fail the load.
#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// Opens a JPEG file held in memory for reading row by row, from the top. Null when the library
// reports an error in the header, when the file is neither colour, greyscale nor CMYK/YCCK, or
// when the picture is too large; a failed row when the data fail later. `data` must outlive the
// source. DecodePicture (row_source.h) reads it whole.
std::unique_ptr<RowSource> OpenJpegRows(const uint8_t* data, size_t size);
