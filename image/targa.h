// Targa pictures: true-colour, 24 or 32 bits per pixel, uncompressed (image type 2) or
// run-length encoded (image type 10).
#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// Opens a Targa file held in memory for reading row by row, from the top. Null when the header
// asks for anything but a true-colour picture of depth 24 or 32, when the picture is too large,
// or when the data cannot hold the picture; a failed row when run-length data end early. Never
// reads outside data[0, size). `data` must outlive the source.
std::unique_ptr<RowSource> OpenTargaRows(const uint8_t* data, size_t size);

// The same, reading the open file `file` as the rows are asked for: uncompressed pictures a few
// rows at a time, never whole. A run-length file is read whole into `*whole`, which the caller
// keeps as long as the source.
std::unique_ptr<RowSource> OpenTargaFileRows(PictureFile file, Buffer<uint8_t>* whole);
