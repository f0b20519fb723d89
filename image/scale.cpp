#include "image/scale.h"

#include <algorithm>

namespace {

// Per source column the rows' red and blue are summed in one 32-bit word, red in its top
// half and blue in its bottom half (a pixel word masked with 0x00FF00FF adds both at once), and
// green in another. A half gains at most 255 a row, so 257 rows fit; taller cells move their
// column sums into the 64-bit cell totals every this many rows.
constexpr uint32_t kRowsPerBatch = 0xFFFF / 255;

}  // namespace

PictureSize FitInside(int32_t width, int32_t height, int32_t box_width, int32_t box_height) {
  if (width <= 0 || height <= 0 || (width <= box_width && height <= box_height)) {
    return {width, height};
  }
  // Each product is below 2^63 for any 32-bit sizes.
  const int64_t w = width, h = height, box_w = box_width, box_h = box_height;
  if (w * box_h >= h * box_w) {
    return {box_width, int32_t(std::max<int64_t>(1, (2 * h * box_w + w) / (2 * w)))};
  }
  return {int32_t(std::max<int64_t>(1, (2 * w * box_h + h) / (2 * h))), box_height};
}

ScaledRows::ScaledRows(RowSource& source, int32_t width, int32_t height) : source_(source) {
  width_ = width;
  height_ = height;
  if (width < 1 || height < 1 || width > source.width() || height > source.height()) return;
  const size_t columns = size_t(source.width());
  row_ = buffer_new<uint32_t>(columns);
  red_blue_ = buffer_new<uint32_t>(columns);
  green_ = buffer_new<uint32_t>(columns);
  first_column_ = buffer_new<int32_t>(size_t(width) + 1);
  cells_ = buffer_new<uint64_t>(3 * size_t(width));
  if (!row_ || !red_blue_ || !green_ || !first_column_ || !cells_) return;
  for (int32_t i = 0; i <= width; ++i) {
    first_column_[i] = int32_t(int64_t(i) * source.width() / width);
  }
  usable_ = true;
}

namespace {

// Plain loops over whole rows, which the compiler vectorises: this is where the time goes.
inline __attribute__((always_inline)) void AddRowBody(const uint32_t* __restrict pixels,
                                                      size_t columns, bool first,
                                                      uint32_t* __restrict red_blue,
                                                      uint32_t* __restrict green) {
  if (first) {
    for (size_t x = 0; x < columns; ++x) {
      red_blue[x] = pixels[x] & 0x00FF00FF;
      green[x] = (pixels[x] >> 8) & 0xFF;
    }
  } else {
    for (size_t x = 0; x < columns; ++x) {
      red_blue[x] += pixels[x] & 0x00FF00FF;
      green[x] += (pixels[x] >> 8) & 0xFF;
    }
  }
}

using AddRowFunction = void (*)(const uint32_t*, size_t, bool, uint32_t*, uint32_t*);

void AddRowPlain(const uint32_t* pixels, size_t columns, bool first, uint32_t* red_blue,
                 uint32_t* green) {
  AddRowBody(pixels, columns, first, red_blue, green);
}

#if defined(__x86_64__)
// Twice the lanes where the processor has them; the sums are whole numbers, the same either way.
__attribute__((target("avx2"))) void AddRowAvx2(const uint32_t* pixels, size_t columns, bool first,
                                                uint32_t* red_blue, uint32_t* green) {
  AddRowBody(pixels, columns, first, red_blue, green);
}
#endif

AddRowFunction ChooseAddRow() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return AddRowAvx2;
#endif
  return AddRowPlain;
}

}  // namespace

void ScaledRows::AddRow(const uint32_t* row, bool first) {
  static const AddRowFunction add = ChooseAddRow();
  add(row, size_t(source_.width()), first, red_blue_.get(), green_.get());
}

void ScaledRows::AddColumnsToCells() {
  for (int32_t i = 0; i < width_; ++i) {
    uint64_t red = 0, green = 0, blue = 0;
    for (int32_t x = first_column_[i]; x < first_column_[i + 1]; ++x) {
      red += red_blue_[x] >> 16;
      green += green_[x];
      blue += red_blue_[x] & 0xFFFF;
    }
    cells_[3 * size_t(i)] += red;
    cells_[3 * size_t(i) + 1] += green;
    cells_[3 * size_t(i) + 2] += blue;
  }
}

bool ScaledRows::ReadRow(uint32_t* out) {
  if (!usable_ || next_ >= height_) return false;
  const int64_t end = (int64_t(next_) + 1) * source_.height() / height_;
  const uint64_t rows = uint64_t(end - source_next_);
  std::fill(cells_.get(), cells_.get() + 3 * size_t(width_), 0);
  uint32_t batch = 0;
  for (; source_next_ < end; ++source_next_) {
    const uint32_t* row = source_.NextRow(row_.get());
    if (row == nullptr) {
      usable_ = false;  // no row is read after a failure
      return false;
    }
    AddRow(row, batch == 0);
    if (++batch == kRowsPerBatch) {
      AddColumnsToCells();
      batch = 0;
    }
  }
  if (batch > 0) AddColumnsToCells();

  for (int32_t i = 0; i < width_; ++i) {
    const uint64_t count = uint64_t(first_column_[i + 1] - first_column_[i]) * rows;
    const uint64_t* cell = cells_.get() + 3 * size_t(i);
    const uint32_t red = uint32_t((cell[0] + count / 2) / count);
    const uint32_t green = uint32_t((cell[1] + count / 2) / count);
    const uint32_t blue = uint32_t((cell[2] + count / 2) / count);
    out[i] = red << 16 | green << 8 | blue;
  }
  ++next_;
  return true;
}

ImagePtr ScaleImage(const Image& image, PictureSize size) {
  // A size of no pixels would make an empty picture without asking the scaler for a row.
  if (size.width < 1 || size.height < 1) return nullptr;
  ImageRows rows(image);
  ScaledRows scaled(rows, size.width, size.height);
  return ReadAllRows(scaled);
}
