#include "sound/wav.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV data is little-endian");

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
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

bool WriteWav(std::FILE* out, const SampleBlock& block, uint32_t sample_rate) {
  uint8_t header[kWavHeaderSize];
  if (!WavHeader(block.count, sample_rate, header)) return false;
  if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return false;

  // Flipping the top bit turns offset binary into two's complement; the host is
  // little-endian, as the file is, so the values go out as they are in memory.
  std::vector<uint16_t> chunk(32 * 1024);
  for (size_t k = 0; k < block.count;) {
    const size_t count = std::min(chunk.size(), block.count - k);
    for (size_t i = 0; i < count; ++i) chunk[i] = uint16_t(block.samples[k + i] ^ 0x8000);
    if (std::fwrite(chunk.data(), sizeof(uint16_t), count, out) != count) return false;
    k += count;
  }
  return true;
}

void ToWavValues(uint16_t* samples, size_t count, int32_t offset) {
  // Centring and flipping the top bit at once: (s + offset) ^ 0x8000 = s + offset - 32768.
  const uint16_t add = uint16_t(offset - 32768);
  for (size_t k = 0; k < count; ++k) samples[k] = uint16_t(samples[k] + add);
}

bool WriteWavValues(int fd, const uint16_t* values, size_t count, uint32_t sample_rate) {
  uint8_t header[kWavHeaderSize];
  if (!WavHeader(count, sample_rate, header)) return false;
  iovec parts[2] = {{header, sizeof header},
                    {const_cast<uint16_t*>(values), count * sizeof(uint16_t)}};
  // writev may write less than asked (a pipe, a signal); what is left goes out after.
  int first = 0;
  while (first < 2) {
    const ssize_t written = writev(fd, parts + first, 2 - first);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    size_t left = size_t(written);
    while (first < 2 && left >= parts[first].iov_len) left -= parts[first++].iov_len;
    if (first < 2) {
      parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
  return true;
}
