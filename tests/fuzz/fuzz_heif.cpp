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

// The longest side the primary image declares, stored (its ispe box) or shown (turned and
// cropped), 0 when libheif cannot read the file. The loader lets libheif decode no canvas and
// no coded picture whose sides go much beyond it (image/heif.cpp), so it bounds every picture a
// run decodes, whatever the file holds.
int DeclaredSide(const uint8_t* data, size_t size) {
  heif_context* context = heif_context_alloc();
  int side = 0;
  heif_image_handle* handle = nullptr;
  if (heif_context_read_from_memory_without_copy(context, data, size, nullptr).code == 0 &&
      heif_context_get_primary_image_handle(context, &handle).code == 0) {
    side = std::max({heif_image_handle_get_ispe_width(handle),
                     heif_image_handle_get_ispe_height(handle), heif_image_handle_get_width(handle),
                     heif_image_handle_get_height(handle)});
    heif_image_handle_release(handle);
  }
  heif_context_free(context);
  return side;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of millions of pixels spend the fuzzer's time in the codecs on garbage; the unit
  // tests and the bad-file table cover huge stored sizes. A side of at most 1024 keeps every
  // picture decoded near a million pixels.
  if (DeclaredSide(data, size) > 1024) return 0;
  const ExactCopy bytes(data, size);
  ImagePtr image = DecodePicture(bytes.data(), size, OpenHeifRows);
  if (image) TouchPixels(*image);
  return 0;
}
