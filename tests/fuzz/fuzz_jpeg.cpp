// libFuzzer target: the JPEG decoder, through the program's own memory source and error
// manager, on arbitrary bytes. A decoding error must come back as null, never end the
// process, and leave nothing allocated behind (LeakSanitizer checks at exit).
#include <cstddef>
#include <cstdint>

#include "image/jpeg.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodeJpeg(bytes.data(), size);
  if (image) TouchPixels(*image);
  return 0;
}
