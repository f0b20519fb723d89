// The orientation a photo's EXIF block gives (image/orientation.h), read by libexif.
//
// A JPEG from a camera or a phone carries its EXIF data in an APP1 segment: "Exif", two zero
// bytes, then a small TIFF structure whose first directory (IFD0) may hold the Orientation tag
// (0x0112, one SHORT from 1 to 8). Such blocks are often damaged (cut short, offsets that point
// past their end, entry counts that cannot be true) by editing programs that rewrite half of
// them. A damaged block never stops the picture from loading; libexif reads what it can, and a
// tag it can still read counts: the entries before a cut, say, or the Orientation entry of a
// directory whose other entries point nowhere. libexif also corrects the types of the entries
// it reads where it knows better: an Orientation stored as a LONG counts as the SHORT it should
// be.
#pragma once

#include <cstddef>
#include <cstdint>

// The orientation, 1 to 8, that the `size` bytes at `block` (an APP1 segment's data) give: 1
// when the block is no EXIF block, holds no readable Orientation tag, or gives a value outside
// 1 to 8.
int ExifOrientation(const uint8_t* block, size_t size);
