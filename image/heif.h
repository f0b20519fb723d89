// HEIF pictures: HEIC (the iPhone's photos, HEVC inside) and AVIF (AV1 inside), decoded by
// libheif with the decoders Debian builds into it (libde265, dav1d, aom).
//
// The file's primary image is read, as libheif shows it: turned and mirrored by the file's own
// rotation and mirroring boxes and cropped to its clean aperture (libheif applies them all, so
// the picture is the right way up as it comes), in 8-bit RGB whatever the depth it was stored
// in. Alpha is laid over white, as for PNG (a file that marks its colours as multiplied by alpha
// already has them laid over white as c + 255 - a). Before anything is decoded, the primary
// image's stored size (its `ispe` box) must be at least 1 x 1 and at most kMaxImagePixels: a
// small file may declare a huge picture, and decoding it would take that memory first. Nor may
// the file hold more than it declares: a grid canvas, or a picture its codec's headers state,
// with a side beyond the longest declared side (rounded up to 64-pixel blocks, and at least 512,
// as a grid's tiles may reach past its edge) is refused before anything is decoded, read from
// the file by the loader itself (image/heif_extent.h), with "HEIF error: " and what was found on
// the standard error stream.
//
// A file libheif cannot read or decode is refused, with "libheif error: " and libheif's own
// words on the standard error stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/row_source.h"

// True when the `size` bytes at `data` start as a file libheif decodes: an ISO `ftyp` box at
// byte 4 whose major brand or one of whose compatible brands (as far as `size` reaches) is heic,
// heix, hevc, heim, heis, mif1, msf1, avif or avis.
bool IsHeifStart(const uint8_t* data, size_t size);

// Opens a HEIF file held in memory and decodes its primary image whole; its rows are then
// handed out from the top. Null when the file is refused (above). `data` must outlive the
// source.
std::unique_ptr<RowSource> OpenHeifRows(const uint8_t* data, size_t size);
