// Choosing a loader by what the file holds.
//
// A kind of picture is its row source (its loader's OpenXRows) and one line in LoaderOf, which
// knows it by its first bytes; reading every row of it, and loading it from a file, are written
// once for every kind (DecodePicture in row_source.h, and OpenPicture here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// Loads the picture in the file `name`, recognised by its first bytes whatever its name:
// JPEG (FF D8 FF), PNG (89 'PNG' 0D 0A 1A 0A), GIF ("GIF87a" or "GIF89a"), WebP ("RIFF",
// four bytes, "WEBP"), TIFF ("II*\0" or "MM\0*"), BMP ("BM" and a header the loader knows,
// image/bmp.h) or HEIC and AVIF (an ftyp box with a brand libheif decodes, image/heif.h).
// Targa files have no such mark: a file that matches none of these is
// read as Targa when its name ends in ".tga" (any letter case, after at least one more
// character) or it ends with the Targa 2.0 footer. Anything else is no picture we read: a
// line saying so goes to the standard error stream. Null when the file cannot be read, is
// no picture we read, or its loader fails.
ImagePtr image_load(const char* name);

// The picture in the file `name`, recognised as image_load recognises it, opened to be read a
// row at a time (image_load is every row of it): for a caller that never needs the whole
// picture. Null, with the same messages, where image_load would be null.
std::unique_ptr<RowSource> OpenPicture(const char* name);

// The rows of the picture whose file `name` holds the `size` bytes at `data` (which must
// outlive the source), recognised as image_load recognises it: for a caller that takes the
// rows one at a time and never needs the whole picture. Null, with the same messages, where
// image_load would be null.
std::unique_ptr<RowSource> OpenPictureRows(const uint8_t* data, size_t size, const char* name);
