// libFuzzer target: the WebP decoder, through libwebp's demuxer and decoder, on arbitrary
// bytes. A decoding error must come back as null, never end the process, and leave nothing
// allocated behind.
#include <webp/decode.h>

#include <cstddef>
#include <cstdint>

#include "image/webp.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A canvas of millions of pixels spends the fuzzer's time on memory, not on code a small
  // one does not reach; the unit tests and the bad-file table cover huge declared sizes.
  int width = 0, height = 0;
  if (WebPGetInfo(data, size, &width, &height) &&
      uint64_t(width) * uint64_t(height) > (uint64_t{1} << 20)) {
    return 0;
  }
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenWebpRows);
  if (image) TouchPixels(*image);
  return 0;
}
