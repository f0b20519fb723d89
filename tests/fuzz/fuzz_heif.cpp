// libFuzzer target: the HEIF decoder, through libheif and its HEVC and AV1 decoders, on
// arbitrary bytes. A decoding error must come back as null, never end the process, and leave
// nothing allocated behind.
#include <libheif/heif.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/heif.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

// The pixels the primary image declares, stored (its ispe box) or shown (a grid's output size,
// say, which a tiny file can make large), whichever is more; 0 when libheif cannot read the
// file.
uint64_t DeclaredPixels(const uint8_t* data, size_t size) {
  heif_context* context = heif_context_alloc();
  uint64_t pixels = 0;
  heif_image_handle* handle = nullptr;
  if (heif_context_read_from_memory_without_copy(context, data, size, nullptr).code == 0 &&
      heif_context_get_primary_image_handle(context, &handle).code == 0) {
    const int width = heif_image_handle_get_ispe_width(handle);
    const int height = heif_image_handle_get_ispe_height(handle);
    if (width > 0 && height > 0) pixels = uint64_t(width) * uint64_t(height);
    const int shown_width = heif_image_handle_get_width(handle);
    const int shown_height = heif_image_handle_get_height(handle);
    if (shown_width > 0 && shown_height > 0)
      pixels = std::max(pixels, uint64_t(shown_width) * uint64_t(shown_height));
    heif_image_handle_release(handle);
  }
  heif_context_free(context);
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of millions of pixels spend the fuzzer's time in the codecs on garbage; the unit
  // tests and the bad-file table cover huge stored sizes.
  if (DeclaredPixels(data, size) > (uint64_t{1} << 20)) return 0;
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenHeifRows);
  if (image) TouchPixels(*image);
  return 0;
}
