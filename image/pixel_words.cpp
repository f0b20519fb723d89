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
// 12 bytes into four pixel words, zero top byte included; with AVX2, 24 bytes into eight.
// `order` picks, for each output byte, the input byte or (-1) a zero. Each returns the number
// of pixels packed: it stops where a 16-byte load would pass the row's end.
#ifdef SONIGRAF_PACK_SSSE3
__attribute__((target("ssse3"))) uint32_t PackSsse3(const uint8_t* row, uint32_t* out,
                                                    uint32_t width, __m128i order) {
  uint32_t i = 0;
  for (; 3 * size_t(i) + 16 <= 3 * size_t(width); i += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * size_t(i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(bytes, order));
  }
  return i;
}

__attribute__((target("avx2"))) uint32_t PackAvx2(const uint8_t* row, uint32_t* out, uint32_t width,
                                                  __m128i order) {
  const __m256i both = _mm256_broadcastsi128_si256(order);
  uint32_t i = 0;
  for (; 3 * size_t(i) + 28 <= 3 * size_t(width); i += 8) {
    const uint8_t* p = row + 3 * size_t(i);
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(bytes, both));
  }
  return i;
}

enum class Unit { kPlain, kSsse3, kAvx2 };

Unit BestUnit() {
  static const Unit unit = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Unit::kAvx2;
    return __builtin_cpu_supports("ssse3") ? Unit::kSsse3 : Unit::kPlain;
  }();
  return unit;
}

uint32_t PackVector(const uint8_t* row, uint32_t* out, uint32_t width, __m128i order) {
  switch (BestUnit()) {
    case Unit::kAvx2:
      return PackAvx2(row, out, width, order);
    case Unit::kSsse3:
      return PackSsse3(row, out, width, order);
    default:
      return 0;
  }
}
#endif

}  // namespace

void PackRgb(const uint8_t* row, uint32_t* out, uint32_t width) {
  uint32_t i = 0;
#ifdef SONIGRAF_PACK_SSSE3
  i = PackVector(row, out, width,
                 _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1));
#endif
  for (; i < width; ++i) out[i] = Word(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
}

void PackBgr(const uint8_t* row, uint32_t* out, uint32_t width) {
  uint32_t i = 0;
#ifdef SONIGRAF_PACK_SSSE3
  i = PackVector(row, out, width,
                 _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
#endif
  for (; i < width; ++i) out[i] = Word(row[3 * i + 2], row[3 * i + 1], row[3 * i]);
}
