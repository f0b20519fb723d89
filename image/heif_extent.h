// What a HEIF file would make libheif decode, read from the file's own boxes before anything is
// decoded.
//
// A HEIF file declares its picture's size (the primary image's `ispe` box), but what a decoder
// is handed is other sizes: a grid's canvas is the size its own description states, and each
// coded picture, a grid's tile or the picture itself, is the size its codec's headers state (an
// HEVC sequence parameter set, an AV1 sequence header). A file of a few hundred bytes that
// declares 24 x 16 pixels can hold a tile whose HEVC headers state 12288 x 12288, which libde265
// then decodes whole, for seconds and gigabytes, before the grid is cropped to 24 x 16. libheif
// 1.15 as Debian 12 released it checks none of this (its security updates, 1.15.1-1+deb12u2 and
// later, check the coded size against its size limit); so the loader checks it itself, and the
// same on every libheif.
//
// The images checked are those decoding the primary image decodes: the primary image, the images
// it is derived from (`dimg` references: a grid's tiles, an overlay's layers, an identity's
// source), and their alpha planes (images whose `auxl` reference names one of them), at most 8
// derivations deep. For each:
//   - a grid's or an overlay's canvas, from the description in its data;
//   - a coded picture's size, from every HEVC sequence parameter set in its `hvcC` box and in
//     its data, or every AV1 sequence header (its maximum frame size) in its `av1C` box and in
//     its data.
// No side may exceed `allowed_side`, and together the coded pictures may not have more than
// 4 x allowed_side² pixels (a grid of thousands of small tiles decodes each one).
// A file whose boxes, references or coded data cannot be walked is refused too: libheif would
// not decode it either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum HeifExtent {
  kWithin,      // every canvas and coded picture fits
  kBeyond,      // a canvas or a coded picture is larger than allowed, or all of them together
  kUnreadable,  // the boxes, references or coded data cannot be walked
};

// What decoding the primary image of the HEIF file held in `data` would decode, against
// `allowed_side`. When not kWithin, `why` (when not null) says what was found, in a few words:
// "a picture coded as 12288 x 12288", "its HEVC data cannot be read".
HeifExtent HeifDecodes(const uint8_t* data, size_t size, uint32_t allowed_side, std::string* why);
