/*
 * Measures a picture's sharpness and light, and puts the result into words. MeasurePhoto brings
 * the picture to a limited size, makes one grey grid of it, and gathers light counts and edge
 * widths from that grid. The verdicts are drawn from those numbers alone, without going back to
 * the pixels, so one measurement serves them all. PhotoCheckText joins the verdicts with a
 * sentence about the faces, which the caller has already found.
 */
#include "photo/photo_check.h"

#include <algorithm>
#include <cstdlib>

#include "faces/face_words.h"
#include "image/scale.h"

namespace {

constexpr int32_t kLeastStrongStep = 8000;
constexpr int32_t kQuarterOfWhite = 64000;
constexpr int32_t kLeastBlownGrey = 100000;

int32_t Grey(uint32_t pixel) {
  return int32_t(299 * (pixel >> 16 & 0xFF) + 587 * (pixel >> 8 & 0xFF) + 114 * (pixel & 0xFF));
}

// The strong edges along one direction of a `lines` x `length` grid of grey values, where
// value i of line l is at grey[l * line_step + i * step]: their count and the sum of their
// widths.
struct Widths {
  int64_t edges = 0, sum = 0;
};

// The two steps let the same code walk rows or columns: for rows, line_step is the width and step
// is 1; for columns they change places.
Widths EdgeWidths(const std::vector<int32_t>& grey, int32_t lines, int32_t length,
                  ptrdiff_t line_step, ptrdiff_t step) {
  Widths widths;
  // The peak test looks two pixels to either side, so a line needs at least 5. This also keeps
  // `steps` from being empty below.
  if (lines < 1 || length < 5) return widths;
  const auto at = [&](int32_t line, int32_t i) {
    return grey[size_t(line * line_step + i * step)];
  };
  const auto difference = [&](int32_t line, int32_t i) {
    return at(line, i + 1) - at(line, i - 1);
  };

  // The threshold: the 95th percentile of |D|, at least kLeastStrongStep.
  std::vector<int32_t> steps;
  steps.reserve(size_t(lines) * size_t(length - 2));
  for (int32_t line = 0; line < lines; ++line) {
    for (int32_t i = 1; i + 1 < length; ++i) steps.push_back(std::abs(difference(line, i)));
  }
  const size_t place = std::min(steps.size() - 1, steps.size() * 19 / 20);
  // Only the element at `place` is sure to be in its sorted position, and the rest are shuffled,
  // so the loop below works out its differences again from the grey values.
  std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(place), steps.end());
  const int32_t threshold = std::max(kLeastStrongStep, steps[place]);

  for (int32_t line = 0; line < lines; ++line) {
    for (int32_t i = 2; i + 2 < length; ++i) {
      const int32_t d = difference(line, i), size = std::abs(d);
      // The unequal tests count a flat peak once, at its last pixel: of sizes 9000, 9000, 5000
      // only the second 9000 passes.
      if (size < threshold || size < std::abs(difference(line, i - 1)) ||
          size <= std::abs(difference(line, i + 1))) {
        continue;
      }
      // A rising edge runs from the last strictly darker pixel on its left to the last strictly
      // lighter one on its right; a falling edge the other way.
      const int sign = d > 0 ? 1 : -1;
      // For greys 10000, 10000, 14000, 22000, 26000, 26000, 26000 the peak is at 3; left stops at
      // 1 and right at 4, a width of 3.
      int32_t left = i, right = i;
      while (left > 0 && sign * (at(line, left - 1) - at(line, left)) < 0) --left;
      while (right + 1 < length && sign * (at(line, right + 1) - at(line, right)) > 0) ++right;
      ++widths.edges;
      widths.sum += right - left;
    }
  }
  return widths;
}

}  // namespace

PhotoMeasures MeasurePhoto(const Image& picture) {
  PhotoMeasures measures;
  if (picture.pixel_count() == 0) return measures;
  const PictureSize size =
      FitInside(picture.width, picture.height, kPhotoMeasureSide, kPhotoMeasureSide);
  ImagePtr scaled;
  if (size != PictureSize{picture.width, picture.height}) {
    scaled = ScaleImage(picture, size);
    // `pixels` is still 0 here, which the verdicts read as not blurred and well lit, the same as
    // for an empty picture.
    if (!scaled) return measures;
  }
  const Image& copy = scaled ? *scaled : picture;
  const int32_t width = copy.width, height = copy.height;
  std::vector<int32_t> grey(copy.pixel_count());
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint32_t pixel = copy.pixels[i];
    grey[i] = Grey(pixel);
    const bool clipped =
        (pixel >> 16 & 0xFF) >= 254 || (pixel >> 8 & 0xFF) >= 254 || (pixel & 0xFF) >= 254;
    if (clipped && grey[i] >= kLeastBlownGrey) ++measures.clipped;
    if (grey[i] > kQuarterOfWhite) ++measures.above_quarter;
  }
  measures.pixels = int64_t(grey.size());

  const Widths across = EdgeWidths(grey, height, width, width, 1);
  // Lines and length change places along with the steps: each column is now a line of `height`
  // values.
  const Widths down = EdgeWidths(grey, width, height, 1, width);
  measures.strong_edges = across.edges + down.edges;
  for (const Widths& direction : {across, down}) {
    if (direction.edges == 0) continue;
    // With 10 edges totalling 80 across and 40 totalling 120 down, the means are 8 and 3 and the
    // result is 8; pooling them would give 4 and hide the sideways blur.
    measures.edge_width =
        std::max(measures.edge_width, double(direction.sum) / double(direction.edges));
  }
  return measures;
}

bool LooksBlurred(const PhotoMeasures& measures) {
  return measures.pixels > 0 &&
         (measures.strong_edges == 0 || measures.edge_width >= kBlurredEdgeWidth);
}

PhotoLight LightOf(const PhotoMeasures& measures) {
  if (measures.pixels == 0) return PhotoLight::kWellLit;
  // Multiplied out to stay in whole numbers, so the limits are exact: of 1000 pixels, 300 clipped
  // is very bright, and 49 above a quarter is very dark but 50 is not.
  if (10 * measures.clipped >= 3 * measures.pixels) return PhotoLight::kVeryBright;
  if (20 * measures.above_quarter < measures.pixels) return PhotoLight::kVeryDark;
  return PhotoLight::kWellLit;
}

const char* LightWords(PhotoLight light) {
  switch (light) {
    case PhotoLight::kVeryDark:
      return "very dark";
    case PhotoLight::kVeryBright:
      return "very bright";
    case PhotoLight::kWellLit:
      break;
  }
  return "well lit";
}

std::string PhotoCheckText(const PhotoMeasures& measures, const std::vector<FaceBox>& faces,
                           int32_t picture_width, int32_t picture_height) {
  std::string text = LooksBlurred(measures) ? "Looks blurred. " : "Sharp. ";
  switch (LightOf(measures)) {
    case PhotoLight::kVeryDark:
      text += "Very dark. ";
      break;
    case PhotoLight::kVeryBright:
      text += "Very bright. ";
      break;
    case PhotoLight::kWellLit:
      text += "Well lit. ";
      break;
  }
  const std::string told = FacesSentence(faces, picture_width, picture_height);
  // Both earlier parts end in a space, so the faces' sentence follows directly.
  return text + (told.empty() ? "No faces." : told);
}
