// BMP pictures (Windows and OS/2 bitmaps), decoded by our own code from the file's image in
// memory: a small format, like Targa, that no library on the system reads in full.
//
// Every kind Windows tools write loads: 1, 2, 4 and 8 bits a pixel through a palette, 16 and 32
// bits through bit-field masks (5-5-5 and 8-8-8 when the file gives none), 24 bits as blue,
// green, red; uncompressed or run-length encoded (RLE8 and RLE4), rows stored bottom row first
// or (with a negative height) top row first; under the 12-byte OS/2 1.x header, the 40-byte
// Windows one and its longer versions (52, 56, 108 and 124 bytes: V4, V5), and OS/2 2.x's 16
// and 64-byte headers. An index beyond the palette is black, and so are the pixels a run-length
// stream never writes (it may skip them, or end the picture early). A mask of n bits is widened
// to 0-255 rounding to nearest, (v * 255 + (2^n - 1) / 2) / (2^n - 1): (v * 255 + 15) / 31 for
// five bits, (v * 255 + 31) / 63 for six. The fourth byte of a 32-bit pixel is no alpha unless
// a V4 or V5 header gives an alpha mask (or the file's compression is "bit fields with alpha");
// alpha is then laid over white, as for PNG. The rows carry the resolution the header states,
// as Leptonica converts its pixels per metre: / 39.37, rounded half up.
//
// Refused: a header of another size, JPEG or PNG inside a BMP, OS/2 Huffman and 24-bit RLE,
// other depths, a picture of no pixels or of more than kMaxImagePixels, and a file too short
// for its pixels. All of it is checked from the header before any memory is taken (a run-length
// stream is walked once first, without writing, to see that it holds its picture), and no byte
// outside the file's is ever read. Nothing is said on a refusal: there is no library to speak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/row_source.h"

// True when the `size` bytes at `data` start as a BMP file: "BM", then (at byte 14) the size of
// a header this loader knows. The first 18 bytes tell.
bool IsBmpStart(const uint8_t* data, size_t size);

// Opens a BMP file held in memory for reading row by row, from the top. Null when the file is
// refused (above). `data` must outlive the source.
std::unique_ptr<RowSource> OpenBmpRows(const uint8_t* data, size_t size);
