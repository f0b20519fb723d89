#include "image/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

ImagePtr image_create(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (count > kMaxImagePixels) return nullptr;

  ImagePtr image(new (std::nothrow) Image);
  if (!image) return nullptr;
  image->pixels = buffer_new<uint32_t>(count);
  if (!image->pixels) return nullptr;
  image->width = int32_t(width);
  image->height = int32_t(height);
  return image;
}

namespace {

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

Buffer<uint8_t> file_load(const char* name, size_t* size) {
  // Opening a named pipe for reading waits for a writer, possibly for ever; without waiting
  // it opens at once and is turned away below like any other file that is no picture.
  Fd file{open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return nullptr;

  // A directory opens fine on Linux and only fails at the read; a pipe or device has no
  // length to trust. Only a regular file is a picture.
  struct stat info;
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return nullptr;
  // Reads of the regular file are the usual blocking ones again.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return nullptr;
  const uint64_t length = uint64_t(info.st_size);
  if (length > SIZE_MAX) return nullptr;

  Buffer<uint8_t> buffer = buffer_new<uint8_t>(size_t(length));
  if (!buffer) return nullptr;

  size_t done = 0;
  while (done < length) {
    const ssize_t got = read(file.fd, buffer.get() + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return nullptr;  // an error, or the file shrank under us
    done += size_t(got);
  }
  *size = size_t(length);
  return buffer;
}
