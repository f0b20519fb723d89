/*
 * Lets libexif parse the block and returns its IFD0 orientation, falling back to 1 whenever a step
 * fails.
 */
#include "image/exif_orientation.h"

#include <libexif/exif-data.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

struct ExifDataDeleter {
  void operator()(ExifData* exif) const { exif_data_unref(exif); }
};

}  // namespace

int ExifOrientation(const uint8_t* block, size_t size) {
  if (block == nullptr || size < 6 || size > UINT_MAX || std::memcmp(block, "Exif\0\0", 6) != 0) {
    return 1;
  }
  // A new ExifData logs nowhere: what libexif finds wrong with a block is not said.
  const std::unique_ptr<ExifData, ExifDataDeleter> exif(exif_data_new());
  if (!exif) return 1;
  // This call returns nothing, so a block it could not parse shows only as a missing entry below.
  exif_data_load_data(exif.get(), block, unsigned(size));
  const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2) {
    return 1;
  }
  // The block states its own byte order: bytes 00 06 are 6 big-endian but 1536 little-endian,
  // which becomes 1.
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  return value >= 1 && value <= 8 ? value : 1;
}
