/*
 * Judges whether a picture is too blurred or too dark by reducing it to two numbers. Rows are
 * pulled one at a time, shrunk if need be, and kept as a grid of grey doubles, since the Laplacian
 * needs the rows above and below and is gone over twice. The measures then pass to the thresholds,
 * and the faults to a sentence; pixel counts of 0 carry "not measured" along that path.
 */
#include "text/picture_faults.h"

#include <vector>

#include "image/scale.h"
#include "sound/luminance.h"

namespace {

// g = v / 120, with v = V * 2^-23 exactly.
double Grey(uint32_t pixel) {
  return double(luminance::WholeValue(pixel)) * 0x1p-23 / 120.0;
}

}  // namespace

PictureMeasures MeasurePicture(RowSource& rows) {
  const PictureSize size =
      FitInside(rows.width(), rows.height(), kFaultMeasureSide, kFaultMeasureSide);
  // The empty result has both counts 0, so FaultsOf finds no fault in it.
  if (size.width < 1 || size.height < 1) return {};
  const bool scaled = size != PictureSize{rows.width(), rows.height()};
  ScaledRows scaler(rows, size.width, size.height);
  RowSource& source = scaled ? static_cast<RowSource&>(scaler) : rows;

  const size_t width = size_t(size.width), height = size_t(size.height);
  std::vector<double> grey(width * height);
  Buffer<uint32_t> buffer = buffer_new<uint32_t>(width);
  if (!buffer) return {};
  double sum = 0.0;
  for (size_t y = 0; y < height; ++y) {
    const uint32_t* row = source.NextRow(buffer.get());
    if (row == nullptr) return {};
    for (size_t x = 0; x < width; ++x) {
      grey[y * width + x] = Grey(row[x]);
      sum += grey[y * width + x];
    }
  }
  PictureMeasures measures;
  measures.mean_grey = sum / double(width * height);
  measures.grey_pixels = int64_t(width * height);
  // A 2 x 500 picture leaves here with grey_pixels 1000 and laplacian_pixels 0: it can be dark but
  // not blurred. This also keeps the unsigned width - 2 below from wrapping and count from being
  // 0.
  if (width < 3 || height < 3) return measures;

  // The Laplacian's mean first, then the mean square deviation from it: two passes, so that
  // large values do not cancel.
  const auto laplacian = [&](size_t x, size_t y) {
    const double* at = &grey[y * width + x];
    // The width is made signed before it is negated. Even grey gives 0; a lone pixel 10 brighter
    // than its neighbours gives -40.
    return at[-1] + at[1] + at[-ptrdiff_t(width)] + at[width] - 4.0 * at[0];
  };
  double laplacian_sum = 0.0;
  for (size_t y = 1; y + 1 < height; ++y) {
    for (size_t x = 1; x + 1 < width; ++x) laplacian_sum += laplacian(x, y);
  }
  const double count = double((width - 2) * (height - 2));
  const double mean = laplacian_sum / count;
  double squares = 0.0;
  for (size_t y = 1; y + 1 < height; ++y) {
    for (size_t x = 1; x + 1 < width; ++x) {
      const double deviation = laplacian(x, y) - mean;
      squares += deviation * deviation;
    }
  }
  measures.sharpness = squares / count;
  measures.laplacian_pixels = int64_t(count);
  return measures;
}

PictureMeasures MeasurePicture(const Image& image) {
  ImageRows rows(image);
  return MeasurePicture(rows);
}

PictureFaults FaultsOf(const PictureMeasures& measures) {
  PictureFaults faults;
  // The count must be checked, as an unmeasured sharpness of 0.0 would pass for blurred.
  faults.blurred = measures.laplacian_pixels > 0 && measures.sharpness < kBlurredBelow;
  faults.dark = measures.grey_pixels > 0 && measures.mean_grey < kDarkBelow;
  return faults;
}

PictureFaults FindPictureFaults(const Image& image) {
  return FaultsOf(MeasurePicture(image));
}

std::string FaultText(PictureFaults faults) {
  if (faults.blurred && faults.dark) return "The picture looks blurred and is very dark.";
  if (faults.blurred) return "The picture looks blurred.";
  if (faults.dark) return "The picture is very dark.";
  return "";
}
