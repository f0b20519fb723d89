#include "sound/wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace

bool WriteWav(std::FILE* out, const SampleBlock& block, uint32_t sample_rate) {
  // A picture of at most 2^28 pixels gives at most 512 MiB of data: within RIFF's 32 bits.
  const uint64_t data_bytes = uint64_t(block.count) * 2;
  if (data_bytes > UINT32_MAX - 36) return false;

  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutU32(header + 4, uint32_t(36 + data_bytes));
  PutU32(header + 16, 16);  // fmt chunk size
  PutU16(header + 20, 1);   // PCM
  PutU16(header + 22, 1);   // mono
  PutU32(header + 24, sample_rate);
  PutU32(header + 28, sample_rate * 2);  // bytes per second
  PutU16(header + 32, 2);                // bytes per frame
  PutU16(header + 34, 16);               // bits per sample
  header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
  PutU32(header + 40, uint32_t(data_bytes));
  if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return false;

  // Flipping the top bit turns offset binary into two's complement; the host is
  // little-endian, as the file is, so the values go out as they are in memory.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV data is little-endian");
  std::vector<uint16_t> chunk(32 * 1024);
  for (size_t k = 0; k < block.count;) {
    const size_t count = std::min(chunk.size(), block.count - k);
    for (size_t i = 0; i < count; ++i) chunk[i] = uint16_t(block.samples[k + i] ^ 0x8000);
    if (std::fwrite(chunk.data(), sizeof(uint16_t), count, out) != count) return false;
    k += count;
  }
  return true;
}

namespace {

bool WriteWavStream(const char* path, const SampleBlock& block, uint32_t sample_rate) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const bool written = WriteWav(out, block, sample_rate);
  const int error = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written) errno = error;  // the first failure says why
  return written && closed;
}

// Everything written to `out` and on the disk before the rename: the new name must never point
// at a file whose content could still be lost.
bool WriteAndSync(std::FILE* out, const SampleBlock& block, uint32_t sample_rate) {
  return WriteWav(out, block, sample_rate) && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
}

}  // namespace

bool WriteWavFile(const char* path, const SampleBlock& block, uint32_t sample_rate) {
  if (!block.samples) {
    errno = ENOMEM;
    return false;
  }
  struct stat existing;
  if (stat(path, &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return WriteWavStream(path, block, sample_rate);
  }
  std::string temporary = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // as if the file had been created plainly
  std::FILE* out = fdopen(fd, "wb");
  if (!out) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  bool ok = WriteAndSync(out, block, sample_rate);
  int error = errno;
  if (std::fclose(out) != 0 && ok) {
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
