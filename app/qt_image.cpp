#include "app/qt_image.h"

QImage ToQImage(const Image& image, bool with_alpha) {
  QImage copy(image.width, image.height, with_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (copy.isNull()) return copy;
  const uint32_t opaque = with_alpha ? 0 : 0xFF000000u;
  for (int y = 0; y < image.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
    for (int x = 0; x < image.width; ++x) line[x] = opaque | image.at(x, y);
  }
  return copy;
}
