// Writes the pictures bench/compare.sh reads the text of: a 12-megapixel photo of a printed
// page as a JPEG (quality 90) and a 1920 x 1080 screenshot as a PNG.
//
//   sonigraf-make-text-pictures PAGE.jpg SCREENSHOT.png
#include <stdlib.h>

#include <QGuiApplication>
#include <cstdio>

#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/text_pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: sonigraf-make-text-pictures PAGE.jpg SCREENSHOT.png\n", stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  const bool written = WriteFileBytes(argv[1], EncodeJpeg(*DrawPhotographedPage(4000, 3000))) &&
                       WriteFileBytes(argv[2], EncodePng(*DrawScreenshot(1920, 1080)));
  return written ? 0 : 1;
}
