#include "image/image_load.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "image/bmp.h"
#include "image/gif.h"
#include "image/heif.h"
#include "image/jpeg.h"
#include "image/png.h"
#include "image/targa.h"
#include "image/tiff.h"
#include "image/webp.h"

namespace {

bool StartsWith(const uint8_t* data, size_t size, size_t at, const char* mark, size_t length) {
  return size >= at + length && std::memcmp(data + at, mark, length) == 0;
}

// What tells a file's kind: its first bytes and its last.
constexpr size_t kHeadSize = 256;

// A Targa 2.0 file ends with a 26-byte footer whose last 18 bytes are this signature, the
// dot and the zero byte included.
constexpr char kTargaFooter[] = "TRUEVISION-XFILE.";  // and its terminating zero
constexpr size_t kTargaFooterSize = sizeof(kTargaFooter);

bool NamedTarga(const char* name) {
  const size_t length = std::strlen(name);
  // A bare ".tga" is a hidden file's name, not a picture with an ending.
  return length > 4 && strcasecmp(name + length - 4, ".tga") == 0;
}

// The loader for a file, by its first bytes (`head`, min(size, kHeadSize) of them) whatever its
// name; for Targa, which has no mark at its start, by its name or its last bytes (`tail`,
// min(size, kTargaFooterSize) of them). Null for a file that is no picture we read.
RowOpener LoaderOf(const uint8_t* head, const uint8_t* tail, uint64_t file_size, const char* name) {
  const uint8_t* data = head;
  const size_t size = size_t(std::min<uint64_t>(file_size, kHeadSize));
  if (StartsWith(data, size, 0, "\xFF\xD8\xFF", 3)) return OpenJpegRows;
  if (StartsWith(data, size, 0, "\x89PNG\r\n\x1A\n", 8)) return OpenPngRows;
  if (StartsWith(data, size, 0, "GIF87a", 6) || StartsWith(data, size, 0, "GIF89a", 6)) {
    return OpenGifRows;
  }
  if (StartsWith(data, size, 0, "RIFF", 4) && StartsWith(data, size, 8, "WEBP", 4)) {
    return OpenWebpRows;
  }
  if (StartsWith(data, size, 0, "II*\0", 4) || StartsWith(data, size, 0, "MM\0*", 4)) {
    return OpenTiffRows;
  }
  if (IsBmpStart(data, size)) return OpenBmpRows;
  if (IsHeifStart(data, size)) return OpenHeifRows;
  if (NamedTarga(name)) return OpenTargaRows;
  if (file_size >= kTargaFooterSize && std::memcmp(tail, kTargaFooter, kTargaFooterSize) == 0) {
    return OpenTargaRows;
  }
  return nullptr;
}

void SayNotAPicture() {
  std::fprintf(stderr,
               "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, PDF, "
               "or Targa named .tga)\n");
}

// The rows of a picture whose file's bytes it holds.
class OwningRows : public RowSource {
 public:
  OwningRows(Buffer<uint8_t> bytes, std::unique_ptr<RowSource> rows)
      : bytes_(std::move(bytes)), rows_(std::move(rows)) {
    width_ = rows_->width();
    height_ = rows_->height();
    x_resolution_ = rows_->x_resolution();
    y_resolution_ = rows_->y_resolution();
  }
  bool ReadRow(uint32_t* out) override { return rows_->ReadRow(out); }
  const uint32_t* NextRow(uint32_t* buffer) override { return rows_->NextRow(buffer); }
  ImagePtr TakeWholePicture() override { return rows_->TakeWholePicture(); }

 private:
  Buffer<uint8_t> bytes_;  // goes after the rows that read from it
  std::unique_ptr<RowSource> rows_;
};

std::unique_ptr<RowSource> Owning(Buffer<uint8_t> bytes, std::unique_ptr<RowSource> rows) {
  if (!rows) return nullptr;
  return std::make_unique<OwningRows>(std::move(bytes), std::move(rows));
}

}  // namespace

std::unique_ptr<RowSource> OpenPictureRows(const uint8_t* data, size_t size, const char* name) {
  const uint8_t* tail = size >= kTargaFooterSize ? data + size - kTargaFooterSize : data;
  const RowOpener open = LoaderOf(data, tail, size, name);
  if (open == nullptr) {
    SayNotAPicture();
    return nullptr;
  }
  return open(data, size);
}

std::unique_ptr<RowSource> OpenPicture(const char* name) {
  PictureFile file;
  if (name == nullptr || !file.Open(name)) return nullptr;
  uint8_t head[kHeadSize] = {}, tail[kTargaFooterSize] = {};
  const size_t head_size = size_t(std::min<uint64_t>(file.size, kHeadSize));
  if (!file.ReadAt(0, head, head_size)) return nullptr;
  if (file.size >= kTargaFooterSize &&
      !file.ReadAt(file.size - kTargaFooterSize, tail, kTargaFooterSize)) {
    return nullptr;
  }
  const RowOpener open = LoaderOf(head, tail, file.size, name);
  if (open == nullptr) {
    SayNotAPicture();
    return nullptr;
  }
  // An uncompressed Targa file is read a few rows at a time, never whole; every other kind
  // is decoded from the file's bytes in memory.
  if (open == OpenTargaRows) {
    Buffer<uint8_t> whole;
    std::unique_ptr<RowSource> rows = OpenTargaFileRows(std::move(file), &whole);
    return whole ? Owning(std::move(whole), std::move(rows)) : std::move(rows);
  }
  Buffer<uint8_t> bytes = file.ReadAll();
  if (!bytes) return nullptr;
  const uint8_t* data = bytes.get();
  return Owning(std::move(bytes), open(data, size_t(file.size)));
}

ImagePtr image_load(const char* name) {
  std::unique_ptr<RowSource> rows = OpenPicture(name);
  return rows ? ReadAllRows(*rows) : nullptr;
}
