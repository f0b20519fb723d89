#include "faces/face_detector.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/object_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "image/scale.h"

// dlib's model as dlib serializes it, unpacked at build time (faces/make_face_model.cpp).
extern const unsigned char kFrontalFaceModel[];
extern const size_t kFrontalFaceModelSize;

namespace {

using Detector = dlib::frontal_face_detector;
using Scanner = Detector::image_scanner_type;

// The model is read once, and only read after.
const Detector& TheDetector() {
  static const Detector detector = [] {
    std::istringstream model(
        std::string(reinterpret_cast<const char*>(kFrontalFaceModel), kFrontalFaceModelSize));
    Detector read;
    dlib::deserialize(read, model);
    return read;
  }();
  return detector;
}

bool Stopped(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

}  // namespace

std::optional<std::vector<FaceBox>> FindFaces(const Image& picture, const std::atomic<bool>* stop) {
  std::vector<FaceBox> faces;
  if (picture.pixel_count() == 0) return faces;

  // The copy searched: brought to fit the search box, grey as dlib makes it.
  const PictureSize size =
      FitInside(picture.width, picture.height, kFaceSearchSide, kFaceSearchSide);
  ImagePtr scaled;
  if (size != PictureSize{picture.width, picture.height}) {
    scaled = ScaleImage(picture, size);
    if (!scaled) return faces;
  }
  const Image& copy = scaled ? *scaled : picture;
  dlib::array2d<unsigned char> grey(copy.height, copy.width);
  for (int32_t y = 0; y < copy.height; ++y) {
    const uint32_t* row = copy.pixels.get() + size_t(y) * size_t(copy.width);
    unsigned char* out = &grey[y][0];
    for (int32_t x = 0; x < copy.width; ++x) {
      const uint32_t pixel = row[x];
      out[x] = static_cast<unsigned char>(
          ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3);
    }
  }
  const double copy_width = copy.width, copy_height = copy.height;
  scaled.reset();
  const bool doubled = std::max(copy_width, copy_height) <= kFaceDoublingSide;
  if (doubled) dlib::pyramid_up(grey);
  if (Stopped(stop)) return std::nullopt;

  // What dlib's object_detector does for a picture, step by step so that it can be stopped
  // between: the HOG pyramid, each filter over it, then the strongest of overlapping boxes.
  const Detector& detector = TheDetector();
  Scanner scanner;
  scanner.copy_configuration(detector.get_scanner());
  scanner.load(grey);
  std::vector<dlib::rect_detection> found;
  std::vector<std::pair<double, dlib::rectangle>> boxes;
  for (unsigned long i = 0; i < detector.num_detectors(); ++i) {
    if (Stopped(stop)) return std::nullopt;
    const auto& weights = detector.get_processed_w(i);
    const double threshold = weights.w(scanner.get_num_dimensions());
    scanner.detect(weights.get_detect_argument(), boxes, threshold + kFaceThreshold);
    for (const auto& [score, rect] : boxes) found.push_back({score - threshold, i, rect});
  }
  std::sort(found.rbegin(), found.rend());
  const dlib::test_box_overlap overlaps = detector.get_overlap_tester();
  std::vector<dlib::rectangle> kept;
  for (const dlib::rect_detection& detection : found) {
    const bool overlapping = std::any_of(kept.begin(), kept.end(), [&](const dlib::rectangle& box) {
      return overlaps(box, detection.rect);
    });
    if (!overlapping) kept.push_back(detection.rect);
  }

  // Back into the picture's pixels: through the doubling (dlib's own mapping of its pyramid's
  // points), then the copy's scale.
  const dlib::pyramid_down<2> halving;
  const double across = picture.width / copy_width, down = picture.height / copy_height;
  for (const dlib::rectangle& box : kept) {
    dlib::drectangle at(box);
    if (doubled) at = halving.rect_down(at);
    faces.push_back({int32_t(std::floor(at.left() * across)), int32_t(std::floor(at.top() * down)),
                     int32_t(std::lround((at.right() - at.left() + 1) * across)),
                     int32_t(std::lround((at.bottom() - at.top() + 1) * down))});
  }
  return faces;
}
