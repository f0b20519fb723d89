// The luminance waveform's arithmetic, in whole numbers, for the vectorised paths.
//
// The luminance of a pixel is v = ((blue*Wb + green*Wg) + red*Wr) * 120 in double precision,
// with single-precision weights. Every step of that formula is exact: the weights have 24-bit
// mantissas (Wr = Mr * 2^-25, Wg = Mg * 2^-24, Wb = Mb * 2^-26), so with 8-bit colours the sum
// needs 35 bits and the product by 120 at most 39, well inside a double's 53. So v is exactly
// V * 2^-23 for the whole number V = 15*(blue*Mb + 4*green*Mg + 2*red*Mr) < 2^38, and the
// sample, trunc(v), is V >> 23.
//
// The mean is trunc(sum / n) for the double sum taken pixel by pixel in visiting order, whose
// roundings decide the mean at the edges; a chain of dependent double additions is slow. It can
// be followed exactly in whole numbers instead. While the sum is below 2^30 every partial sum
// is a multiple of 2^-23 below 2^53 * 2^-23 and no addition rounds. Above, the sum lies in a
// binade [2^e, 2^(e+1)) whose unit in the last place is u = 2^d * 2^-23 (d = e - 29), and the
// sum is S * u for a whole S. Adding v = (q * 2^d + r) * 2^-23 (q = V >> d, r its low d bits)
// gives S + q, plus 1 when r is above half a unit, plus 1 on a tie (r exactly half) when S + q
// is odd: rounding to even. Only the ties depend on the running sum, and only on its parity;
// after a tie the sum is always even. So a stretch of terms reduces to sums of q and of the
// rounding-up terms, computed side by side, and a short walk over the ties carrying one parity
// bit. A stretch that could leave its binade is added the plain way, one double at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace luminance {

// The weights' mantissas times the factors of V's formula: V = r*kRed + g*kGreen + b*kBlue.
constexpr uint64_t kRed = 30 * 0x991687u;    // 0.299f = 0x991687 * 2^-25
constexpr uint64_t kGreen = 60 * 0x9645A2u;  // 0.587f = 0x9645A2 * 2^-24
constexpr uint64_t kBlue = 15 * 0x9374BCu;   // 0.144f = 0x9374BC * 2^-26
constexpr int kFractionBits = 23;            // v = V * 2^-23

inline uint64_t WholeValue(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) * kRed + ((pixel >> 8) & 0xFF) * kGreen + (pixel & 0xFF) * kBlue;
}

// At most this many terms are taken as one stretch.
constexpr size_t kStretch = 4096;

// What a stretch of terms adds, for a binade of 2^d units (d = 0: below 2^30, no rounding).
// Each term adds q, or q + 1 when its remainder is above half a unit; a tie (exactly half)
// adds q + 1 when the sum before it plus q is odd, which leaves the sum even.
struct Stretch {
  uint64_t sum_v = 0;    // d = 0: the sum of V
  uint64_t sum_up = 0;   // d > 0: the sum of q plus the roundings up that are no ties
  uint64_t tie_ups = 0;  // d > 0: the ties that round up
  uint64_t parity = 0;   // d > 0: the sum's parity before the stretch in, after it out
};

// Writes the samples (V >> 23) of `count` <= kStretch pixels in visiting order into `out`, and
// adds up `stretch` for the binade of 2^d units. Visiting order is pixels[0], pixels[1], ...,
// or with `reversed` pixels[count - 1], pixels[count - 2], ...
using Kernel = void (*)(const uint32_t* pixels, size_t count, bool reversed, int d, uint16_t* out,
                        Stretch* stretch);

// The same work one term at a time, from term `first` on; the vector kernels end with it.
void ScalarTerms(const uint32_t* pixels, size_t first, size_t count, bool reversed, int d,
                 uint16_t* out, Stretch* stretch);

// Kernels for the vector units at hand; null where the processor or the build has none.
Kernel Avx2Kernel();
Kernel Avx512Kernel();

}  // namespace luminance
