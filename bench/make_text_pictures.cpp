// Writes the pictures bench/compare.sh reads the text of, into FOLDER:
//   page.jpg        a 12-megapixel phone photo of a printed page, tilted 1.3 degrees (JPEG,
//                   quality 90);
//   straight.jpg    the same page lying straight;
//   turned.jpg      the straight page turned a quarter to the right and tilted 10 degrees more
//                   (100 degrees clockwise, on a white canvas that holds all of it);
//   wall.jpg        a 12-megapixel photo of a painted wall, with nothing written on it;
//   screenshot.png  a 1920 x 1080 screenshot.
//
//   sonigraf-make-text-pictures FOLDER
#include <stdlib.h>

#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/text_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: sonigraf-make-text-pictures FOLDER\n", stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  const std::string folder = std::string(argv[1]) + "/";
  const ImagePtr straight = DrawPhotographedPage(4000, 3000, 0.0);
  const bool written =
      WriteFileBytes(folder + "page.jpg", EncodeJpeg(*DrawPhotographedPage(4000, 3000))) &&
      WriteFileBytes(folder + "straight.jpg", EncodeJpeg(*straight)) &&
      WriteFileBytes(folder + "turned.jpg", EncodeJpeg(*TurnedPicture(*straight, 100.0))) &&
      WriteFileBytes(folder + "wall.jpg", EncodeJpeg(*DrawWall(4000, 3000))) &&
      WriteFileBytes(folder + "screenshot.png", EncodePng(*DrawScreenshot(1920, 1080)));
  return written ? 0 : 1;
}
