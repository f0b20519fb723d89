// libFuzzer target: the Targa decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "image/targa.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end lands outside the allocation.
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenTargaRows);
  if (image) TouchPixels(*image);
  return 0;
}
