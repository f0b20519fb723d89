// Writing a picture as a PNG file: the viewer's Save picture as. 8-bit RGB, no alpha (a pixel
// word's top byte is never read), not interlaced, written a row at a time with libpng.
#pragma once

#include "image/image.h"

// Writes `image` as a PNG file to `path`, whole or not at all (file_save). False on any
// failure, with errno saying why where the system said it.
bool SavePng(const Image& image, const char* path);
