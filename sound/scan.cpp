#include "sound/scan.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "image/scale.h"
#include "sound/luminance.h"
#include "sound/preferences.h"
#include "sound/waveform.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kFullScale = 30600.0;  // v of a full channel: 255 * 120
constexpr double kSampleScale = 16384.0;
constexpr int32_t kCentre = 32768;

// Four rows side by side. GCC and clang split the vector into halves where the processor has
// only 128-bit registers.
constexpr int kLanes = 4;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));

// Per group of four rows: where each row's sine stands, the rotation that carries it one sample
// on, and the row's amplitudes in the column being heard.
// Aligned for the widest registers the functions below are built for, whatever the file's own
// target says.
struct alignas(32) RowGroup {
  Lanes sine, cosine;            // sin and cos of 2 pi f k / R at the current sample k
  Lanes step_sine, step_cosine;  // sin and cos of 2 pi f / R
  Lanes from, change, level;     // a(i, j-1), a(i, j) - a(i, j-1), and the level after the glide
};

uint16_t SampleOf(double s, double scale) {
  const double r = std::round(s * scale);  // half away from zero
  if (r <= -kCentre) return 0;
  if (r >= kCentre - 1) return 65535;
  return uint16_t(kCentre + int32_t(r));
}

// Samples u_begin ... u_end - 1 of a column, whose first sample is `out[0]`. While gliding, A =
// from + change * (u / P); after the glide A = level; in the fade A is also multiplied by
// (L - 1 - u) / P.
template <bool kGlide, bool kFade>
inline __attribute__((always_inline)) void Segment(RowGroup* groups, int groups_count,
                                                   const ScanShape& shape, int32_t u_begin,
                                                   int32_t u_end, double scale, uint16_t* out) {
  const double glide = double(shape.glide_length);
  for (int32_t u = u_begin; u < u_end; ++u) {
    const double t = kGlide ? double(u) / glide : 1.0;
    const double fade = kFade ? double(shape.column_length - 1 - u) / glide : 1.0;
    Lanes sum = {0.0, 0.0, 0.0, 0.0};
    for (int g = 0; g < groups_count; ++g) {
      RowGroup& row = groups[g];
      Lanes amplitude = kGlide ? row.from + row.change * t : row.level;
      if (kFade) amplitude = amplitude * fade;
      sum += amplitude * row.sine;
      const Lanes sine = row.sine * row.step_cosine + row.cosine * row.step_sine;
      row.cosine = row.cosine * row.step_cosine - row.sine * row.step_sine;
      row.sine = sine;
    }
    out[u] = SampleOf((sum[0] + sum[1]) + (sum[2] + sum[3]), scale);
  }
}

// One column's samples: the glide, the level, and in the last column the fade.
inline __attribute__((always_inline)) void ColumnBody(RowGroup* groups, int groups_count,
                                                      const ScanShape& shape, bool last,
                                                      double scale, uint16_t* out) {
  const int32_t length = shape.column_length;
  const int32_t glide_end = std::min(shape.glide_length, length);
  // The fade takes the samples u > L - 1 - P.
  const int32_t fade_begin =
      last && shape.glide_length > 0 ? std::max(length - shape.glide_length, 0) : length;
  int32_t u = 0;
  if (fade_begin < glide_end) {  // a column shorter than two glides: both at once
    Segment<true, false>(groups, groups_count, shape, 0, fade_begin, scale, out);
    Segment<true, true>(groups, groups_count, shape, fade_begin, glide_end, scale, out);
    Segment<false, true>(groups, groups_count, shape, glide_end, length, scale, out);
    return;
  }
  Segment<true, false>(groups, groups_count, shape, u, glide_end, scale, out);
  u = glide_end;
  Segment<false, false>(groups, groups_count, shape, u, fade_begin, scale, out);
  Segment<false, true>(groups, groups_count, shape, fade_begin, length, scale, out);
}

using ColumnFunction = void (*)(RowGroup*, int, const ScanShape&, bool, double, uint16_t*);

void ColumnPlain(RowGroup* groups, int groups_count, const ScanShape& shape, bool last,
                 double scale, uint16_t* out) {
  ColumnBody(groups, groups_count, shape, last, scale, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void ColumnAvx2(RowGroup* groups, int groups_count,
                                                const ScanShape& shape, bool last, double scale,
                                                uint16_t* out) {
  ColumnBody(groups, groups_count, shape, last, scale, out);
}
#endif

ColumnFunction ColumnFor(VectorWidth width) {
#if defined(__x86_64__)
  if (width != VectorWidth::kPlain && __builtin_cpu_supports("avx2")) return ColumnAvx2;
#else
  (void)width;
#endif
  return ColumnPlain;
}

}  // namespace

ScanShape ScanShapeFor(int32_t width, int32_t height, int32_t rate) {
  ScanShape shape;
  shape.column_length = std::max(rate, 0) / 64;
  shape.glide_length = std::max(rate, 0) / 1000;
  if (width <= 0 || height <= 0) return shape;  // no pixels, no columns
  const PictureSize fitted = FitInside(width, height, kScanColumns, kScanRows);
  shape.columns = fitted.width;
  shape.rows = fitted.height;
  return shape;
}

double ScanRowFrequency(int32_t row, int32_t rows) {
  if (rows <= 1) return 500.0 * std::pow(10.0, 0.5);
  return 500.0 * std::pow(10.0, double(rows - 1 - row) / double(rows - 1));
}

double ScanAmplitude(uint32_t pixel, int32_t channel) {
  double v;
  switch (channel) {
    case kRed:
      v = double(((pixel >> 16) & 0xFF) * 120);
      break;
    case kGreen:
      v = double(((pixel >> 8) & 0xFF) * 120);
      break;
    case kBlue:
      v = double((pixel & 0xFF) * 120);
      break;
    default:
      // The luminance formula's double result, exactly (sound/luminance.h).
      v = std::ldexp(double(luminance::WholeValue(pixel)), -luminance::kFractionBits);
  }
  return v / kFullScale;
}

namespace {

// Outlines: the edge strength m of every cell, then each kept as m / M or silenced.
void Outline(double* amplitudes, int32_t rows, int32_t columns) {
  const std::vector<double> g(amplitudes, amplitudes + size_t(rows) * size_t(columns));
  // g(i, j), the border repeated outward.
  auto at = [&](int32_t i, int32_t j) {
    i = std::clamp(i, 0, rows - 1);
    j = std::clamp(j, 0, columns - 1);
    return g[size_t(i) * size_t(columns) + size_t(j)];
  };
  double largest = 0.0;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      const double gx = (at(i - 1, j + 1) + 2 * at(i, j + 1) + at(i + 1, j + 1)) -
                        (at(i - 1, j - 1) + 2 * at(i, j - 1) + at(i + 1, j - 1));
      const double gy = (at(i + 1, j - 1) + 2 * at(i + 1, j) + at(i + 1, j + 1)) -
                        (at(i - 1, j - 1) + 2 * at(i - 1, j) + at(i - 1, j + 1));
      const double m = std::sqrt(gx * gx + gy * gy) / 4;
      amplitudes[size_t(i) * size_t(columns) + size_t(j)] = m;
      largest = std::max(largest, m);
    }
  }
  const size_t count = size_t(rows) * size_t(columns);
  for (size_t k = 0; k < count; ++k) {
    const double m = amplitudes[k];
    amplitudes[k] = largest > 0.0 && m >= largest / 4 ? m / largest : 0.0;
  }
}

}  // namespace

void EmphasizeScan(double* amplitudes, const ScanShape& shape, int32_t emphasis) {
  const size_t count = size_t(shape.rows) * size_t(shape.columns);
  if (count == 0) return;
  switch (emphasis) {
    case kEmphasisDark:
      for (size_t k = 0; k < count; ++k) amplitudes[k] = std::max(0.0, 1.0 - amplitudes[k]);
      break;
    case kEmphasisOutlines:
      Outline(amplitudes, shape.rows, shape.columns);
      break;
    default:  // the light parts: the amplitudes as they are
      break;
  }
}

void SynthesizeScan(const double* amplitudes, const ScanShape& shape, int32_t rate, uint16_t* out) {
  if (shape.length() == 0) return;
  const int groups_count = (shape.rows + kLanes - 1) / kLanes;
  std::vector<RowGroup> groups(size_t(groups_count), RowGroup{});
  std::vector<double> frequency(size_t(groups_count) * kLanes, 0.0);
  for (int32_t i = 0; i < shape.rows; ++i) {
    frequency[size_t(i)] = ScanRowFrequency(i, shape.rows);
    RowGroup& group = groups[size_t(i / kLanes)];
    const double step = kTwoPi * frequency[size_t(i)] / double(rate);
    group.step_sine[i % kLanes] = std::sin(step);
    group.step_cosine[i % kLanes] = std::cos(step);
  }
  const double scale = kSampleScale / std::sqrt(double(shape.rows));
  const ColumnFunction column = ColumnFor(CurrentVectorWidth());

  for (int32_t j = 0; j < shape.columns; ++j) {
    const size_t first = size_t(j) * size_t(shape.column_length);
    for (int32_t i = 0; i < shape.rows; ++i) {
      RowGroup& group = groups[size_t(i / kLanes)];
      const int lane = i % kLanes;
      const double now = amplitudes[size_t(i) * size_t(shape.columns) + size_t(j)];
      const double before =
          j == 0 ? 0.0 : amplitudes[size_t(i) * size_t(shape.columns) + size_t(j - 1)];
      group.from[lane] = before;
      group.change[lane] = now - before;
      group.level[lane] = before + (now - before) * 1.0;
      // Each column starts its sines afresh, so the rotation never runs long enough to drift.
      const double phase = kTwoPi * frequency[size_t(i)] * double(first) / double(rate);
      group.sine[lane] = std::sin(phase);
      group.cosine[lane] = std::cos(phase);
    }
    column(groups.data(), groups_count, shape, j == shape.columns - 1, scale, out + first);
  }
}

bool BuildScan(RowSource& source, int32_t channel, int32_t emphasis, int32_t rate, ScanShape* shape,
               Buffer<uint16_t>* samples, Buffer<uint16_t> memory, size_t memory_count) {
  *shape = ScanShapeFor(source.width(), source.height(), rate);
  const size_t count = shape->length();
  *samples = memory && memory_count == count ? std::move(memory) : buffer_new<uint16_t>(count);
  const size_t pixels = size_t(shape->columns) * size_t(shape->rows);
  std::vector<double> amplitudes;
  Buffer<uint32_t> row = buffer_new<uint32_t>(size_t(shape->columns));
  if (!*samples || !row) {
    *samples = nullptr;
    return true;  // no memory: no samples
  }
  if (count == 0) return true;
  amplitudes.resize(pixels);

  ScaledRows scaled(source, shape->columns, shape->rows);
  const bool fits = shape->columns == source.width() && shape->rows == source.height();
  RowSource& rows = fits ? source : scaled;
  for (int32_t i = 0; i < shape->rows; ++i) {
    const uint32_t* pixels_row = rows.NextRow(row.get());
    if (pixels_row == nullptr) {
      *samples = nullptr;
      *shape = ScanShape{};
      return false;
    }
    for (int32_t j = 0; j < shape->columns; ++j) {
      amplitudes[size_t(i) * size_t(shape->columns) + size_t(j)] =
          ScanAmplitude(pixels_row[j], channel);
    }
  }
  EmphasizeScan(amplitudes.data(), *shape, emphasis);
  SynthesizeScan(amplitudes.data(), *shape, rate, samples->get());
  return true;
}
