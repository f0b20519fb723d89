// Writes the example picture: a small colour gradient, so that a first render has
// something to say. Red grows to the right, green downwards, blue along a diagonal band.
#include <cstdio>

#include "image/writers/targa_write.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sonigraf-make-example OUTPUT.tga\n");
    return 2;
  }
  constexpr int kWidth = 160, kHeight = 120;
  ImagePtr image = image_create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t red = uint32_t(x * 255 / (kWidth - 1));
      const uint32_t green = uint32_t(y * 255 / (kHeight - 1));
      const int band = (x + y) % 80;
      const uint32_t blue = uint32_t((band < 40 ? band : 80 - band) * 255 / 40);
      image->pixels[size_t(y) * kWidth + size_t(x)] = red << 16 | green << 8 | blue;
    }
  }
  if (!WriteFileBytes(argv[1], EncodeTarga(*image))) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
