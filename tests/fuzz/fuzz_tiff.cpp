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

struct Bytes {
  const uint8_t* data;
  size_t size, at;
};

tmsize_t Read(thandle_t h, void* out, tmsize_t n) {
  Bytes& b = *static_cast<Bytes*>(h);
  if (n <= 0 || b.at >= b.size) return 0;
  const size_t count = std::min(size_t(n), b.size - b.at);
  std::memcpy(out, b.data + b.at, count);
  b.at += count;
  return tmsize_t(count);
}
tmsize_t Write(thandle_t, void*, tmsize_t) {
  return 0;
}
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  Bytes& b = *static_cast<Bytes*>(h);
  b.at = size_t((whence == SEEK_CUR ? b.at : whence == SEEK_END ? b.size : 0) + offset);
  return b.at;
}
int Close(thandle_t) {
  return 0;
}
toff_t Size(thandle_t h) {
  return static_cast<Bytes*>(h)->size;
}
int Map(thandle_t, void**, toff_t*) {
  return 0;
}
void Unmap(thandle_t, void*, toff_t) {}
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

// The pixels the first page declares, or 0 when libtiff cannot read its directory.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
  Bytes bytes{data, size, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFF* tif =
      TIFFClientOpenExt("", "r", &bytes, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return 0;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFClose(tif);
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
