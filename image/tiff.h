// TIFF pictures, decoded by libtiff from the file's image in memory: the scans and faxes whose
// text a user most wants read.
//
// A page (directory) is read, the first unless another is asked for, through libtiff's RGBA
// interface, which reads every kind
// of picture a scanner or fax program writes: RGB, grey (black or white as zero), palette, 1 to
// 16 bits a sample, CMYK, YCbCr, CIE L*a*b*; uncompressed or compressed by LZW, Deflate, JPEG,
// PackBits or the fax codings; in strips or in tiles, the samples of a pixel together or in
// planes of their own. Its values are libtiff's: 16-bit colour rounded to (v + 128) / 257,
// 16-bit grey its high byte, CMYK as red = (255 - k)(255 - c) / 255 (rounded down), a palette of
// 16-bit entries their high bytes. The picture is turned by its Orientation tag
// (image/orientation.h): libtiff flips it (orientations 2 to 4), we turn it (5 to 8). An alpha
// sample is laid over white as for PNG, whether the file stores it associated (colours already
// multiplied by it) or not; an extra sample of unspecified meaning is no alpha (libtiff would
// take it for one). The rows carry the resolution the
// file states, converted as Leptonica 1.82 converts it: XResolution and YResolution in dots
// per inch with the fraction dropped, or per centimetre times 2.54 rounded half up.
//
// A strip or tile that fails to decode refuses the whole file, rather than leaving a band of
// black. So do a picture of no pixels, or of more than kMaxImagePixels (checked before any
// memory is taken), and a file libtiff cannot read: its error goes to the standard error
// stream as "libtiff error: " and libtiff's own words; its warnings are not shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/row_source.h"

// Opens a TIFF file held in memory and decodes its first page whole; its rows are then handed
// out from the top. Null when the file is refused (above). `data` must outlive the source.
std::unique_ptr<RowSource> OpenTiffRows(const uint8_t* data, size_t size);

// The pages of a TIFF of several (a fax, a scanner's output): each directory, in the file's
// order, but those its SubfileType (or old-style OSubfileType) marks as a reduced-resolution
// copy of another (a thumbnail) or a transparency mask. Counting walks the directories' chain,
// which libtiff follows for at most 65535 directories and never round a loop; a directory it
// cannot read ends the count, and so does a count past `most` (the count is then most + 1). 0
// when libtiff cannot read the first directory.
int CountTiffPages(const uint8_t* data, size_t size, int most);

// Page `page` (from 0, as CountTiffPages counts them) of a TIFF held in memory, decoded whole as
// OpenTiffRows decodes the first. Null when there is no such page or it is refused.
std::unique_ptr<RowSource> OpenTiffPageRows(const uint8_t* data, size_t size, int page);

// libtiff itself, reading a file held in memory (for the loader, and for measuring and fuzzing
// beside it). Its warnings are dropped; its errors are printed as above, or dropped too when
// `quiet`. `data` must outlive it. Null when libtiff cannot read the file's first directory.
typedef struct tiff TIFF;
struct TiffCloser {
  void operator()(TIFF* tif) const;
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;
TiffPtr OpenTiffBytes(const uint8_t* data, size_t size, bool quiet = false);
