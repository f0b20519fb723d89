#include "image/row_source.h"

ImagePtr ReadAllRows(RowSource& source) {
  ImagePtr image = image_create(source.width(), source.height());
  if (!image) return nullptr;
  uint32_t* row = image->pixels.get();
  for (int32_t y = 0; y < image->height; ++y, row += image->width) {
    if (!source.ReadRow(row)) return nullptr;
  }
  return image;
}
