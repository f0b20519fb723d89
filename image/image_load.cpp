#include "image/image_load.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "image/gif.h"
#include "image/jpeg.h"
#include "image/png.h"
#include "image/targa.h"
#include "image/webp.h"

namespace {

bool StartsWith(const uint8_t* data, size_t size, size_t at, const char* mark, size_t length) {
  return size >= at + length && std::memcmp(data + at, mark, length) == 0;
}

// A Targa 2.0 file ends with a 26-byte footer whose last 18 bytes are this signature, the
// dot and the zero byte included.
constexpr char kTargaFooter[] = "TRUEVISION-XFILE.";  // and its terminating zero
constexpr size_t kTargaFooterSize = sizeof(kTargaFooter);

bool NamedTarga(const char* name) {
  const size_t length = std::strlen(name);
  // A bare ".tga" is a hidden file's name, not a picture with an ending.
  return length > 4 && strcasecmp(name + length - 4, ".tga") == 0;
}

enum class Kind { kNone, kJpeg, kPng, kGif, kWebp, kTarga };

Kind KindOf(const uint8_t* data, size_t size, const char* name) {
  if (StartsWith(data, size, 0, "\xFF\xD8\xFF", 3)) return Kind::kJpeg;
  if (StartsWith(data, size, 0, "\x89PNG\r\n\x1A\n", 8)) return Kind::kPng;
  if (StartsWith(data, size, 0, "GIF87a", 6) || StartsWith(data, size, 0, "GIF89a", 6)) {
    return Kind::kGif;
  }
  if (StartsWith(data, size, 0, "RIFF", 4) && StartsWith(data, size, 8, "WEBP", 4)) {
    return Kind::kWebp;
  }
  if (NamedTarga(name)) return Kind::kTarga;
  if (size >= kTargaFooterSize &&
      std::memcmp(data + size - kTargaFooterSize, kTargaFooter, kTargaFooterSize) == 0) {
    return Kind::kTarga;
  }
  return Kind::kNone;
}

}  // namespace

std::unique_ptr<RowSource> OpenPictureRows(const uint8_t* data, size_t size, const char* name) {
  switch (KindOf(data, size, name)) {
    case Kind::kJpeg:
      return OpenJpegRows(data, size);
    case Kind::kPng:
      return OpenPngRows(data, size);
    case Kind::kGif:
      return OpenGifRows(data, size);
    case Kind::kWebp:
      return OpenWebpRows(data, size);
    case Kind::kTarga:
      return OpenTargaRows(data, size);
    case Kind::kNone:
      break;
  }
  std::fprintf(stderr,
               "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, or Targa named .tga)\n");
  return nullptr;
}

ImagePtr image_load(const char* name) {
  if (name == nullptr) return nullptr;
  size_t size = 0;
  Buffer<uint8_t> data = file_load(name, &size);
  if (!data) return nullptr;
  std::unique_ptr<RowSource> rows = OpenPictureRows(data.get(), size, name);
  return rows ? ReadAllRows(*rows) : nullptr;
}
