#include "image/pixel_words.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SONIGRAF_PACK_SSSE3 1
#endif

void RowOverWhite(const uint32_t* bgra, uint32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = OverWhite(bgra[i]);
}

namespace {

// Packed a byte at a time, colour rows added some 40% to libjpeg's own decoding time for a
// large picture. With SSSE3 (every x86-64 processor since about 2008) one byte shuffle turns
// 12 bytes into four pixel words, zero top byte included. Returns the number of pixels
// packed: it stops where a 16-byte load would pass the row's end.
#ifdef SONIGRAF_PACK_SSSE3
__attribute__((target("ssse3"))) uint32_t PackRgbSsse3(const uint8_t* row, uint32_t* out,
                                                       uint32_t width) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  uint32_t i = 0;
  for (; 3 * size_t(i) + 16 <= 3 * size_t(width); i += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * size_t(i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(bytes, order));
  }
  return i;
}

bool HaveSsse3() {
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return have;
}
#endif

}  // namespace

void PackRgb(const uint8_t* row, uint32_t* out, uint32_t width) {
  uint32_t i = 0;
#ifdef SONIGRAF_PACK_SSSE3
  if (HaveSsse3()) i = PackRgbSsse3(row, out, width);
#endif
  for (; i < width; ++i) out[i] = Word(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
}
