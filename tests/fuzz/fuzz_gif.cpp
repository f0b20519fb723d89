// libFuzzer target: the GIF decoder, through giflib and the program's own reader, on
// arbitrary bytes. A decoding error must come back as null, never end the process, and leave
// nothing allocated behind.
#include <cstddef>
#include <cstdint>

#include "image/gif.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A logical screen of millions of pixels only fills white rows for a long time; the unit
  // tests and the bad-file table cover huge declared sizes.
  if (size >= 10 &&
      uint64_t(data[6] | data[7] << 8) * uint64_t(data[8] | data[9] << 8) > (uint64_t{1} << 20)) {
    return 0;
  }
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenGifRows);
  if (image) TouchPixels(*image);
  return 0;
}
