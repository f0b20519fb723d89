// libFuzzer target: the BMP decoder, the program's own, on arbitrary bytes. It must never read
// outside the bytes it is given (the copy is exact), and a refusal must come back as null.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/bmp.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A picture of millions of pixels only spends the fuzzer's time on rows it has seen; the
  // unit tests and the bad-file table cover huge declared sizes.
  if (size >= 26) {
    auto u32 = [&](size_t at) {
      return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
             uint32_t(data[at + 3]) << 24;
    };
    const bool core = u32(14) == 12;
    const uint64_t width = core ? (u32(18) & 0xFFFF) : uint64_t(std::llabs(int32_t(u32(18))));
    const uint64_t height = core ? (u32(18) >> 16) : uint64_t(std::llabs(int32_t(u32(22))));
    if (width * height > (uint64_t{1} << 20)) return 0;
  }
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenBmpRows);
  if (image) TouchPixels(*image);
  return 0;
}
