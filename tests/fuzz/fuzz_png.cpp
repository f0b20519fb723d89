// libFuzzer target: the PNG decoder, through libpng and the program's own reader, error
// handler and row transforms, on arbitrary bytes. A decoding error must come back as null,
// never end the process or jump past our frames, and leave nothing allocated behind.
#include <cstddef>
#include <cstdint>

#include "image/png.h"
#include "image/writers/png_write.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// The pixels the IHDR chunk declares, or 0. Pictures of millions of pixels spend the
// fuzzer's time on garbage rows without reaching any code a small one does not; the unit
// tests and the bad-file table cover huge declared sizes.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
  if (size < 24) return 0;
  auto big_endian = [&](size_t at) {
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
           data[at + 3];
  };
  return uint64_t(big_endian(16)) * big_endian(20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DeclaredPixels(data, size) > (uint64_t{1} << 20)) return 0;
  ExactCopy bytes(data, size);
  // With every CRC right, a change to a chunk reaches what reads the chunk instead of ending
  // at its CRC check (the unit tests and the bad-file table check CRC failures).
  FixPngCrcs(bytes.data(), size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenPngRows);
  if (image) TouchPixels(*image);
  return 0;
}
