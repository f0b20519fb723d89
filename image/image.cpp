#include "image/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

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

PictureFile::~PictureFile() {
  if (fd >= 0) close(fd);
}

PictureFile::PictureFile(PictureFile&& other) noexcept : fd(other.fd), size(other.size) {
  other.fd = -1;
}

bool PictureFile::Open(const char* name) {
  // Opening a named pipe for reading waits for a writer, possibly for ever; without waiting
  // it opens at once and is turned away below like any other file that is no picture.
  const int opened = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return false;
  PictureFile file;
  file.fd = opened;
  // A directory opens fine on Linux and only fails at the read; a pipe or device has no
  // length to trust. Only a regular file is a picture.
  struct stat info;
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  // Reads of the regular file are the usual blocking ones again.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  file.size = uint64_t(info.st_size);
  std::swap(fd, file.fd);
  size = file.size;
  return true;
}

bool PictureFile::ReadAt(uint64_t offset, void* into, size_t count) const {
  auto* p = static_cast<uint8_t*>(into);
  while (count > 0) {
    const ssize_t got = pread(fd, p, count, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank under us
    p += got;
    offset += uint64_t(got);
    count -= size_t(got);
  }
  return true;
}

Buffer<uint8_t> PictureFile::ReadAll() const {
  if (size > SIZE_MAX) return nullptr;
  Buffer<uint8_t> buffer = buffer_new<uint8_t>(size_t(size));
  if (!buffer || !ReadAt(0, buffer.get(), size_t(size))) return nullptr;
  return buffer;
}

Buffer<uint8_t> file_load(const char* name, size_t* size) {
  PictureFile file;
  if (!file.Open(name)) return nullptr;
  Buffer<uint8_t> buffer = file.ReadAll();
  if (buffer) *size = size_t(file.size);
  return buffer;
}

bool file_save(const char* path, const std::function<bool(int fd)>& write) {
  struct stat existing;
  if (stat(path, &existing) == 0 && !S_ISREG(existing.st_mode)) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd);
    const int error = errno;
    const bool closed = close(fd) == 0;
    if (!written) errno = error;  // the first failure says why
    return written && closed;
  }
  std::string temporary = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // as if the file had been created plainly
  bool ok = write(fd);
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    errno = error;
  }
  return ok;
}
