// Pictures turned the right way up: the eight orientations a photo's EXIF block or a TIFF's
// Orientation tag can give.
//
// A camera stores the rows its sensor read, whichever way it was held, and says in a tag how the
// stored picture must be turned to be seen as it was taken. Photo viewers obey the tag, so the
// picture a sighted person sees is the turned one; its rows, width and height are the ones we
// hear. With w x h the stored size, the pixel seen at (X, Y) is the stored pixel
//
//   1  (X, Y)                  as stored
//   2  (w - 1 - X, Y)          mirrored left to right
//   3  (w - 1 - X, h - 1 - Y)  turned 180 degrees
//   4  (X, h - 1 - Y)          mirrored top to bottom
//   5  (Y, X)                  transposed: mirrored along the top-left to bottom-right diagonal
//   6  (Y, h - 1 - X)          turned 90 degrees clockwise
//   7  (w - 1 - Y, h - 1 - X)  transverse: mirrored along the other diagonal
//   8  (w - 1 - Y, X)          turned 90 degrees anticlockwise
//
// and from 5 on the picture seen is h x w, its rows the stored picture's columns. Any other
// value is taken as 1. The resolution turns with the picture: from 5 on, the stored picture's
// vertical resolution is the one across.
#pragma once

#include <memory>

#include "image/image.h"
#include "image/row_source.h"

// `image` turned by `orientation`; the same picture, in place, for 1 to 4 (and any value that
// is not 2 to 8), a new one for 5 to 8. Null when `image` is null or the memory for the new
// picture cannot be had.
ImagePtr TurnImage(ImagePtr image, int orientation);

// The rows of `source` turned by `orientation`. For 1 (or any value that is not 2 to 8) the
// source itself comes back, its rows untouched and still decoded as they are asked for; 2
// mirrors each row as it passes. Every other orientation needs the whole stored picture before
// the first row seen (the stored bottom row, or a column): the source is read whole here, and
// its turned picture handed out. Null when `source` is null, a row fails, or the memory for the
// picture cannot be had.
std::unique_ptr<RowSource> Oriented(std::unique_ptr<RowSource> source, int orientation);
