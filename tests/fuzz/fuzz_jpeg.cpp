// libFuzzer target: the JPEG decoder, through the program's own memory source and error
// manager, on arbitrary bytes. A decoding error must come back as null, never end the
// process, and leave nothing allocated behind (LeakSanitizer checks at exit).
#include <cstddef>
#include <cstdint>

#include "image/jpeg.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// The pixels the first frame header (SOF0 ... SOF15, not DHT, JPG or DAC) declares, or 0.
// Pictures of millions of pixels decode garbage for a long time without reaching any code
// a small one does not; the fuzzer spends its time better on the rest. The unit tests and
// the bad-file table cover huge declared sizes.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 9 <= size; ++i) {
    const uint8_t marker = data[i + 1];
    if (data[i] != 0xFF || marker < 0xC0 || marker > 0xCF) continue;
    if (marker == 0xC4 || marker == 0xC8 || marker == 0xCC) continue;
    const uint32_t height = uint32_t(data[i + 5]) << 8 | data[i + 6];
    const uint32_t width = uint32_t(data[i + 7]) << 8 | data[i + 8];
    return uint64_t(width) * height;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DeclaredPixels(data, size) > (uint64_t{1} << 20)) return 0;
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenJpegRows);
  if (image) TouchPixels(*image);
  return 0;
}
