// Writes the program's icon (viewer/icon.h) as a PNG file of the given size, for the build to
// install in the desktop's icon theme.
#include <cstdio>
#include <cstdlib>

#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "viewer/icon.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: sonigraf-make-icon SIZE OUTPUT.png (SIZE 16 to 1024)\n");
    return 2;
  }
  PngLayout layout;
  layout.alpha = true;
  layout.compression = 9;
  if (!WriteFileBytes(argv[2], EncodePng(*DrawIcon(size), layout))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
