#include "sound/wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "image/buffer.h"
#include "image/image.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV data is little-endian");

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// All of `size` bytes to `fd`, however many calls it takes.
bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, p, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    p += written;
    size -= size_t(written);
  }
  return true;
}

// The values go out in pieces that stay in the cache between being made and being written.
constexpr size_t kPiece = 64 * 1024;

// out[i] = in[i] + add, in as wide vectors as the processor has.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddToEach(const uint16_t* in, uint16_t* out,
                                                                 size_t count, uint16_t add) {
  for (size_t i = 0; i < count; ++i) out[i] = uint16_t(in[i] + add);
}

}  // namespace

bool WavHeader(size_t count, uint32_t sample_rate, uint8_t header[kWavHeaderSize]) {
  // A picture of at most 2^28 pixels gives at most 512 MiB of data: within RIFF's 32 bits.
  const uint64_t data_bytes = uint64_t(count) * 2;
  if (data_bytes > UINT32_MAX - 36) return false;
  const uint8_t start[16] = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                             'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  std::copy(start, start + 16, header);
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
  return true;
}

bool WriteWavTo(int fd, const uint16_t* samples, size_t count, int32_t offset,
                uint32_t sample_rate) {
  uint8_t header[kWavHeaderSize];
  if (!WavHeader(count, sample_rate, header)) {
    errno = EFBIG;
    return false;
  }
  if (!WriteAll(fd, header, sizeof header)) return false;
  // Centring and flipping the top bit at once: (s + offset) ^ 0x8000 = s + offset - 32768. The
  // host is little-endian, as the file is, so the values go out as they are in memory.
  const uint16_t add = uint16_t(offset - 32768);
  static thread_local uint16_t piece[kPiece];
  for (size_t k = 0; k < count;) {
    const size_t n = std::min(kPiece, count - k);
    AddToEach(samples + k, piece, n, add);
    if (!WriteAll(fd, piece, n * sizeof(uint16_t))) return false;
    k += n;
  }
  return true;
}

bool WriteWavFile(const char* path, const uint16_t* samples, size_t count, int32_t offset,
                  uint32_t sample_rate) {
  if (samples == nullptr) {
    errno = ENOMEM;
    return false;
  }
  return file_save(path,
                   [&](int fd) { return WriteWavTo(fd, samples, count, offset, sample_rate); });
}
