// Pictures in memory, and reading a whole file into memory (and writing one whole).
//
// Every picture the program handles, whatever its file format, becomes one Image: a
// row-major grid of 32-bit pixel words, row 0 at the top, column 0 at the left. A pixel
// word holds red in bits 16-23, green in 8-15 and blue in 0-7; bits 24-31 are never read.
//
// The loaders read their file with file_load and decode from that memory image only, so
// every decoder can also be handed a buffer directly (tests and fuzzers do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "image/buffer.h"

// Pictures of more pixels than this are refused before anything large is allocated: such
// a size in a header is far more likely to be malformed or malicious than a real picture.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

struct Image {
  Buffer<uint32_t> pixels;  // width * height words, not cleared
  int32_t width = 0;
  int32_t height = 0;

  size_t pixel_count() const { return size_t(width) * size_t(height); }
  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

using ImagePtr = std::unique_ptr<Image>;

// A new picture of width x height uncleared pixel words. Null for a negative size, more than
// kMaxImagePixels pixels, or when the memory cannot be had.
ImagePtr image_create(int64_t width, int64_t height);

// A picture's file, open for reading: a regular file, never a pipe, device or folder.
struct PictureFile {
  int fd = -1;
  uint64_t size = 0;

  PictureFile() = default;
  PictureFile(PictureFile&& other) noexcept;
  PictureFile& operator=(PictureFile&&) = delete;
  ~PictureFile();

  // False when `name` cannot be opened or is not a regular file.
  bool Open(const char* name);
  // `count` bytes from `offset` on; false when they cannot all be read.
  bool ReadAt(uint64_t offset, void* into, size_t count) const;
  // The whole file in a new buffer; null when it cannot be read in full.
  Buffer<uint8_t> ReadAll() const;
};

// The whole file `name` in a new buffer, its length in *size. Null, with *size untouched,
// when the file cannot be opened, is not a regular file, or cannot be read in full.
Buffer<uint8_t> file_load(const char* name, size_t* size);

// Writes the file `path` with `write`, which is given the open file's descriptor. A regular
// file, or a new one, is written to a temporary file beside it that is renamed into place only
// once `write` has succeeded and the file is closed, so a failure never leaves a partial file
// and an older file stays as it was. Anything else, such as /dev/null or a named pipe, is
// written into as it is: there is no partial file to avoid, and renaming over it would replace
// the device itself. False on any failure, with errno saying why (`write` sets it when it
// fails).
bool file_save(const char* path, const std::function<bool(int fd)>& write);
