// Finding faces and the photo check, on one core (the search runs on one thread), on a photo of
// faces from dlib's examples (bald_guys.jpg, 1986 x 1545: 24 faces found):
//
//   BM_FindFaces/640x480     the photo scaled to 640 x 480 (searched doubled, at 1280 x 960): a
//                            group photo from a small camera or a chat
//   BM_FindFaces/4000x3000   a 12-megapixel photo (the photo repeated, two across and two down,
//                            mirrored so that no seam shows; searched at 2048 x 1536)
//   BM_DlibAlone/<size>      dlib's frontal face detector called as its examples call it, on
//                            the grey picture FindFaces searches, made once beforehand: the
//                            floor, against which FindFaces adds the grey copy (and the
//                            scaling or the doubling) and taking the search in steps
//   BM_PhotoMeasures/4000x3000  the photo check's sharpness and light
//   BM_DescribeJpeg          what sonigraf-describe does for the 12-megapixel photo as a JPEG
//                            file (quality 90): load, faces, measures
//
//   taskset -c 0 build/bench/sonigraf_bench --benchmark_filter='Faces|Dlib|Photo|Describe'
#include <benchmark/benchmark.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <string>

#include "bench/bench_support.h"
#include "faces/face_detector.h"
#include "image/image_load.h"
#include "image/scale.h"
#include "image/writers/jpeg_write.h"
#include "photo/photo_check.h"

namespace {

const char kPhoto[] = "/usr/share/doc/libdlib19.1/examples/faces/bald_guys.jpg";

// The photo at `width` x `height`: scaled down, or repeated in mirror image to fill a larger
// picture.
ImagePtr PhotoAt(int32_t width, int32_t height) {
  const ImagePtr photo = image_load(kPhoto);
  if (!photo) return nullptr;
  if (width <= photo->width && height <= photo->height) {
    return ScaleImage(*photo, PictureSize{width, height});
  }
  ImagePtr large = image_create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t tile_y = y / photo->height, in_y = y % photo->height;
    const int32_t sy = tile_y % 2 ? photo->height - 1 - in_y : in_y;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t tile_x = x / photo->width, in_x = x % photo->width;
      const int32_t sx = tile_x % 2 ? photo->width - 1 - in_x : in_x;
      large->pixels[size_t(y) * size_t(width) + size_t(x)] = photo->at(sx, sy);
    }
  }
  return large;
}

const Image* Photo(int32_t width) {
  static const ImagePtr small = PhotoAt(640, 480), large = PhotoAt(4000, 3000);
  return width == 640 ? small.get() : large.get();
}

void BM_FindFaces(benchmark::State& state) {
  const Image* photo = Photo(int32_t(state.range(0)));
  if (photo == nullptr) return state.SkipWithError("dlib's example photos are not installed");
  size_t faces = 0;
  for (auto _ : state) faces = FindFaces(*photo)->size();
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_FindFaces)->Arg(640)->Arg(4000)->ArgName("width")->Unit(benchmark::kMillisecond);

void BM_DlibAlone(benchmark::State& state) {
  const Image* photo = Photo(int32_t(state.range(0)));
  if (photo == nullptr) return state.SkipWithError("dlib's example photos are not installed");
  const PictureSize size = FitInside(photo->width, photo->height, kFaceSearchSide, kFaceSearchSide);
  const ImagePtr copy =
      size == PictureSize{photo->width, photo->height} ? nullptr : ScaleImage(*photo, size);
  const Image& searched = copy ? *copy : *photo;
  dlib::array2d<unsigned char> grey(searched.height, searched.width);
  for (int32_t y = 0; y < searched.height; ++y) {
    for (int32_t x = 0; x < searched.width; ++x) {
      const uint32_t p = searched.at(x, y);
      grey[y][x] =
          static_cast<unsigned char>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
    }
  }
  if (std::max(searched.width, searched.height) <= kFaceDoublingSide) dlib::pyramid_up(grey);
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  size_t faces = 0;
  for (auto _ : state) faces = detector(grey, kFaceThreshold).size();
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_DlibAlone)->Arg(640)->Arg(4000)->ArgName("width")->Unit(benchmark::kMillisecond);

void BM_PhotoMeasures(benchmark::State& state) {
  const Image* photo = Photo(4000);
  if (photo == nullptr) return state.SkipWithError("dlib's example photos are not installed");
  for (auto _ : state) benchmark::DoNotOptimize(MeasurePhoto(*photo).edge_width);
}
BENCHMARK(BM_PhotoMeasures)->Unit(benchmark::kMillisecond);

void BM_DescribeJpeg(benchmark::State& state) {
  const Image* photo = Photo(4000);
  if (photo == nullptr) return state.SkipWithError("dlib's example photos are not installed");
  const std::string& file = BenchFile("-faces.jpg", EncodeJpeg(*photo));
  for (auto _ : state) {
    const ImagePtr picture = image_load(file.c_str());
    benchmark::DoNotOptimize(FindFaces(*picture)->size());
    benchmark::DoNotOptimize(MeasurePhoto(*picture).edge_width);
  }
}
BENCHMARK(BM_DescribeJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
