// libFuzzer target: the TIFF decoder, through libtiff, our memory procedures, our put step and
// the turning of orientations 5 to 8, on arbitrary bytes. A decoding error must come back as
// null, never end the process, and leave nothing allocated behind.
#include <tiffio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/tiff.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// The pixels the first page declares, or 0 when libtiff cannot read its directory.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
  const TiffPtr tif = OpenTiffBytes(data, size, /*quiet=*/true);
  if (!tif) return 0;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  return uint64_t(width) * height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pages of millions of pixels spend the fuzzer's time decoding garbage rows; the unit tests
  // and the bad-file table cover huge declared sizes.
  if (DeclaredPixels(data, size) > (uint64_t{1} << 20)) return 0;
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenTiffRows);
  if (image) TouchPixels(*image);
  return 0;
}
