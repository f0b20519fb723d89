/*
 * Copies pixels row by row between the program's 32-bit words and QImage, and wraps the way in
 * from Qt as a loader to be run later.
 */
#include "app/qt_image.h"

#include "image/pixel_words.h"

QImage ToQImage(const Image& image, bool with_alpha) {
  QImage copy(image.width, image.height, with_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (copy.isNull()) return copy;
  // Format_RGB32 wants 0xFF in the top byte: 0x00123456 is stored as 0xFF123456. With alpha the
  // word passes unchanged.
  const uint32_t opaque = with_alpha ? 0 : 0xFF000000u;
  for (int y = 0; y < image.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
    for (int x = 0; x < image.width; ++x) line[x] = opaque | image.at(x, y);
  }
  return copy;
}

ImagePtr FromQImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  // Unpremultiplied 0xAARRGGBB words: a pixel word with its alpha in the top byte.
  const QImage words = image.convertToFormat(QImage::Format_ARGB32);
  ImagePtr picture = image_create(words.width(), words.height());
  // The conversion can itself run out of memory and give a null image.
  if (!picture || words.isNull()) return nullptr;
  for (int y = 0; y < words.height(); ++y) {
    RowOverWhite(reinterpret_cast<const uint32_t*>(words.constScanLine(y)),
                 picture->pixels.get() + size_t(y) * size_t(picture->width),
                 size_t(picture->width));
  }
  return picture;
}

PictureLoader QImageLoader(QImage image) {
  return [image = std::move(image)] {
    LoadedPicture loaded;
    loaded.image = FromQImage(image);
    return loaded;
  };
}
