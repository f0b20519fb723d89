#include "sound/luminance.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define SONIGRAF_X86_KERNELS 1
#endif

namespace luminance {

void ScalarTerms(const uint32_t* pixels, size_t first, size_t count, bool reversed, int d,
                 uint16_t* out, Stretch* stretch) {
  const uint64_t low = (uint64_t{1} << d) - 1;
  const uint64_t half = d > 0 ? uint64_t{1} << (d - 1) : 0;
  for (size_t k = first; k < count; ++k) {
    const uint64_t v = WholeValue(pixels[reversed ? count - 1 - k : k]);
    out[k] = uint16_t(v >> kFractionBits);
    if (d == 0) {
      stretch->sum_v += v;
      continue;
    }
    const uint64_t q = v >> d, r = v & low;
    if (r == half) {
      stretch->sum_up += q;
      stretch->tie_ups += stretch->parity ^ (q & 1);
      stretch->parity = 0;
    } else {
      const uint64_t added = q + (r > half ? 1 : 0);
      stretch->sum_up += added;
      stretch->parity ^= added & 1;
    }
  }
}

#ifdef SONIGRAF_X86_KERNELS

namespace {

// The ties of 64 terms at once. `ties` marks them; `odd` marks the terms that add an odd amount
// and, at a tie, the ties whose q is odd. Between two ties the sum's parity is the XOR of the
// odd bits since the first (after a tie the sum is even); the prefix XOR of those bits, taken
// at each tie and compared with its value at the tie before, gives every tie's parity at once.
__attribute__((target("bmi2,popcnt"))) inline void WalkTies(uint64_t ties, uint64_t odd,
                                                            Stretch* stretch) {
  uint64_t prefix = odd & ~ties;
  prefix ^= prefix << 1;
  prefix ^= prefix << 2;
  prefix ^= prefix << 4;
  prefix ^= prefix << 8;
  prefix ^= prefix << 16;
  prefix ^= prefix << 32;
  const uint64_t at_end = prefix >> 63;
  if (ties == 0) {
    stretch->parity ^= at_end;
    return;
  }
  const int count = __builtin_popcountll(ties);
  const uint64_t at_ties = _pext_u64(prefix, ties);
  const uint64_t q_odd = _pext_u64(odd, ties);
  // The prefix at the tie before each one; before the first, the parity carried in.
  const uint64_t before = at_ties << 1 | stretch->parity;
  uint64_t ups = at_ties ^ before ^ q_odd;
  if (count < 64) ups &= (uint64_t{1} << count) - 1;
  stretch->tie_ups += uint64_t(__builtin_popcountll(ups));
  stretch->parity = at_end ^ ((at_ties >> (count - 1)) & 1);
}

// AVX2: four terms at a time in 64-bit lanes, eight to a step.
__attribute__((target("avx2,bmi2,popcnt"))) void KernelAvx2(const uint32_t* pixels, size_t count,
                                                            bool reversed, int d, uint16_t* out,
                                                            Stretch* stretch) {
  const __m256i byte = _mm256_set1_epi64x(0xFF);
  const __m256i red = _mm256_set1_epi64x(int64_t(kRed));
  const __m256i green = _mm256_set1_epi64x(int64_t(kGreen));
  const __m256i blue = _mm256_set1_epi64x(int64_t(kBlue));
  const __m256i low = _mm256_set1_epi64x(int64_t((uint64_t{1} << d) - 1));
  const __m256i half = _mm256_set1_epi64x(d > 0 ? int64_t{1} << (d - 1) : -1);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m128i shift = _mm_cvtsi32_si128(d);
  // Gathers the low 32 bits of each 64-bit lane into the low half.
  const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  __m256i sum = _mm256_setzero_si256();
  uint64_t ties = 0, odd = 0;
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    __m256i values[2];
    for (int h = 0; h < 2; ++h) {
      const size_t at = k + 4 * size_t(h);
      __m128i words;
      if (reversed) {
        words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + count - at - 4));
        words = _mm_shuffle_epi32(words, _MM_SHUFFLE(0, 1, 2, 3));
      } else {
        words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at));
      }
      const __m256i w = _mm256_cvtepu32_epi64(words);
      const __m256i r = _mm256_and_si256(_mm256_srli_epi64(w, 16), byte);
      const __m256i g = _mm256_and_si256(_mm256_srli_epi64(w, 8), byte);
      const __m256i b = _mm256_and_si256(w, byte);
      values[h] =
          _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(r, red), _mm256_mul_epu32(g, green)),
                           _mm256_mul_epu32(b, blue));
    }
    // The samples: V >> 23 fits in 16 bits.
    const __m128i lo = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_srli_epi64(values[0], kFractionBits), evens));
    const __m128i hi = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_srli_epi64(values[1], kFractionBits), evens));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi32(lo, hi));
    if (d == 0) {
      sum = _mm256_add_epi64(sum, _mm256_add_epi64(values[0], values[1]));
      continue;
    }
    for (int h = 0; h < 2; ++h) {
      const __m256i r = _mm256_and_si256(values[h], low);
      const __m256i up = _mm256_cmpgt_epi64(r, half);  // all ones where up: subtracting adds 1
      const __m256i added = _mm256_sub_epi64(_mm256_srl_epi64(values[h], shift), up);
      sum = _mm256_add_epi64(sum, added);
      const int tie = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(r, half)));
      const int odd_lanes = _mm256_movemask_pd(
          _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(added, one), one)));
      const unsigned at = unsigned((k + 4 * size_t(h)) % 64);
      ties |= uint64_t(tie) << at;
      odd |= uint64_t(odd_lanes) << at;
    }
    if ((k + 8) % 64 == 0) {
      WalkTies(ties, odd, stretch);
      ties = odd = 0;
    }
  }
  if (d > 0) WalkTies(ties, odd, stretch);
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
  (d == 0 ? stretch->sum_v : stretch->sum_up) += lanes[0] + lanes[1] + lanes[2] + lanes[3];
  ScalarTerms(pixels, k, count, reversed, d, out, stretch);
}

// GCC 12's own AVX-512 intrinsics start from deliberately undefined vectors, which its
// uninitialised-value warnings then flag inside its headers; nothing here is uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// AVX-512 with byte permutes (VBMI) and 52-bit multiply-adds (IFMA): eight terms at a time.
// One byte permute takes a colour straight from eight pixel words into eight 64-bit lanes
// (reversing the order on the way when the row runs backwards), and three multiply-adds make V.
// The sum's step q + up is (V + half - 1) >> d: a remainder above half carries into q.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512ifma,bmi2,popcnt"))) void
KernelAvx512(const uint32_t* pixels, size_t count, bool reversed, int d, uint16_t* out,
             Stretch* stretch) {
  // Byte 8k of each colour vector takes byte `colour` of pixel word k (or 7 - k).
  alignas(64) uint8_t index[3][64] = {};
  for (int colour = 0; colour < 3; ++colour) {
    for (int k = 0; k < 8; ++k) index[colour][8 * k] = uint8_t(4 * (reversed ? 7 - k : k) + colour);
  }
  const __mmask64 low_bytes = 0x0101010101010101ull;
  const __m512i pick_blue = _mm512_load_si512(index[0]);
  const __m512i pick_green = _mm512_load_si512(index[1]);
  const __m512i pick_red = _mm512_load_si512(index[2]);
  const __m512i red = _mm512_set1_epi64(int64_t(kRed));
  const __m512i green = _mm512_set1_epi64(int64_t(kGreen));
  const __m512i blue = _mm512_set1_epi64(int64_t(kBlue));
  const __m512i low = _mm512_set1_epi64(int64_t((uint64_t{1} << d) - 1));
  const __m512i half = _mm512_set1_epi64(d > 0 ? int64_t{1} << (d - 1) : 0);
  const __m512i carry = _mm512_set1_epi64(d > 0 ? (int64_t{1} << (d - 1)) - 1 : 0);
  const __m512i one = _mm512_set1_epi64(1);
  const __m128i shift = _mm_cvtsi32_si128(d);
  __m512i sum = _mm512_setzero_si512();
  uint64_t ties = 0, odd = 0;
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const size_t at_pixel = reversed ? count - k - 8 : k;
    const __m512i words = _mm512_castsi256_si512(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + at_pixel)));
    const __m512i r = _mm512_maskz_permutexvar_epi8(low_bytes, pick_red, words);
    const __m512i g = _mm512_maskz_permutexvar_epi8(low_bytes, pick_green, words);
    const __m512i b = _mm512_maskz_permutexvar_epi8(low_bytes, pick_blue, words);
    const __m512i v = _mm512_madd52lo_epu64(
        _mm512_madd52lo_epu64(_mm512_madd52lo_epu64(_mm512_setzero_si512(), r, red), g, green), b,
        blue);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm512_cvtepi64_epi16(_mm512_srli_epi64(v, kFractionBits)));
    if (d == 0) {
      sum = _mm512_add_epi64(sum, v);
      continue;
    }
    const __m512i added = _mm512_srl_epi64(_mm512_add_epi64(v, carry), shift);
    sum = _mm512_add_epi64(sum, added);
    const unsigned at = unsigned(k % 64);
    ties |= uint64_t(_mm512_cmpeq_epi64_mask(_mm512_and_si512(v, low), half)) << at;
    odd |= uint64_t(_mm512_test_epi64_mask(added, one)) << at;
    if (at == 56) {
      WalkTies(ties, odd, stretch);
      ties = odd = 0;
    }
  }
  if (d > 0) WalkTies(ties, odd, stretch);
  (d == 0 ? stretch->sum_v : stretch->sum_up) += uint64_t(_mm512_reduce_add_epi64(sum));
  ScalarTerms(pixels, k, count, reversed, d, out, stretch);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

Kernel Avx2Kernel() {
  __builtin_cpu_init();
  const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("popcnt");
  return have ? KernelAvx2 : nullptr;
}

Kernel Avx512Kernel() {
  __builtin_cpu_init();
  const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512ifma") &&
                    __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return have ? KernelAvx512 : nullptr;
}

#else

Kernel Avx2Kernel() {
  return nullptr;
}
Kernel Avx512Kernel() {
  return nullptr;
}

#endif

}  // namespace luminance
