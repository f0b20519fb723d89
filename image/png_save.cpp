/*
 * Encodes a picture as 8-bit RGB PNG to the file descriptor file_save supplies. SavePng turns away
 * empty sizes, then WriteTo feeds libpng one row at a time, and libpng calls back into WriteBytes
 * with the encoded bytes. A failure in either jumps back to WriteTo's setjmp, after which the
 * libpng structs are freed and errno is set.
 */
#include "image/png_save.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// libpng's errors end in a longjmp back to the writer; its warnings say nothing.
void Error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void Warning(png_structp, png_const_charp) {}

// Nothing is buffered on our side. Passing libpng a null flush instead would select its default,
// which treats the io pointer as a FILE*.
void Flush(png_structp) {}

struct Output {
  int fd;
  bool failed = false;
  int error = 0;
};

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  while (length > 0 && !out->failed) {
    const ssize_t written = write(out->fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      out->failed = true;
      // A write of 0 bytes sets no errno, so EIO is reported for it.
      out->error = written < 0 ? errno : EIO;
      png_error(png, "write failed");
    }
    data += written;
    length -= size_t(written);
  }
}

// Encodes `image` to `fd`; false when libpng or the file fails.
bool WriteTo(const Image& image, int fd) {
  Output out{fd};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so a longjmp back here skips no destructor.
  std::vector<png_byte> row(size_t(image.width) * 3);
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, WriteBytes, Flush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
      png_bytep at = row.data();
      for (int32_t x = 0; x < image.width; ++x, at += 3) {
        const uint32_t word = image.at(x, y);
        // The word 0x00FF8000 gives the bytes 255, 128, 0.
        at[0] = png_byte(word >> 16);
        at[1] = png_byte(word >> 8);
        at[2] = png_byte(word);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // Set after the cleanup, which could otherwise overwrite it; EINVAL means libpng failed without
  // a failed write.
  if (!ok) errno = out.failed ? out.error : EINVAL;
  return ok;
}

}  // namespace

bool SavePng(const Image& image, const char* path) {
  if (image.width <= 0 || image.height <= 0) {
    errno = EINVAL;
    return false;
  }
  return file_save(path, [&](int fd) { return WriteTo(image, fd); });
}
