// Faces: the detector's figures on the photos that come with Debian's packages (the faces a
// person marked in dlib's examples, and photos of no face), the same faces whatever the
// picture's size, faces cut off by the picture's edges, stopping, and the words that tell them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "faces/face_detector.h"
#include "faces/face_words.h"
#include "image/image_load.h"
#include "tests/support/packaged_photos.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCountedWidth = 40;  // the labelled faces the figure counts: this wide or more
constexpr double kSameFace = 0.3;  // a found box and a label with this overlap are one face

std::vector<FaceBox> Found(const Image& picture) {
  std::optional<std::vector<FaceBox>> faces = FindFaces(picture);
  EXPECT_TRUE(faces.has_value());
  return faces.value_or(std::vector<FaceBox>{});
}

ImagePtr Load(const std::string& path) {
  ImagePtr picture = image_load(path.c_str());
  EXPECT_NE(picture, nullptr) << path << ": its package is installed by scripts/install-deps";
  return picture;
}

// The part of `picture` from (left, top), width x height.
ImagePtr Crop(const Image& picture, int left, int top, int width, int height) {
  return MakeImage(width, height, [&](int x, int y) { return picture.at(left + x, top + y); });
}

// `picture` enlarged `times` times, each new pixel the bilinear blend of the four around it.
ImagePtr Enlarged(const Image& picture, double times) {
  const int width = int(std::lround(picture.width * times));
  const int height = int(std::lround(picture.height * times));
  return MakeImage(width, height, [&](int x, int y) {
    const double sx = std::clamp((x + 0.5) / times - 0.5, 0.0, picture.width - 1.0);
    const double sy = std::clamp((y + 0.5) / times - 0.5, 0.0, picture.height - 1.0);
    const int x0 = int(sx), y0 = int(sy);
    const int x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
    const double fx = sx - x0, fy = sy - y0;
    uint32_t pixel = 0;
    for (int shift : {16, 8, 0}) {
      const auto v = [&](int px, int py) { return double(picture.at(px, py) >> shift & 0xFF); };
      const double top = v(x0, y0) * (1 - fx) + v(x1, y0) * fx;
      const double bottom = v(x0, y1) * (1 - fx) + v(x1, y1) * fx;
      pixel |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return pixel;
  });
}

// How many of `labels` at least kCountedWidth wide one of `found` matches, each found box
// matching one label at most.
int Matched(const std::vector<FaceBox>& labels, std::vector<FaceBox> found, std::string* missed) {
  int matched = 0;
  for (const FaceBox& label : labels) {
    if (label.width < kCountedWidth) continue;
    const auto best = std::max_element(
        found.begin(), found.end(),
        [&](const FaceBox& a, const FaceBox& b) { return Overlap(a, label) < Overlap(b, label); });
    if (best != found.end() && Overlap(*best, label) >= kSameFace) {
      ++matched;
      found.erase(best);
    } else {
      *missed += " [" + std::to_string(label.x) + " " + std::to_string(label.y) + " " +
                 std::to_string(label.width) + "]";
    }
  }
  return matched;
}

}  // namespace

// At least 95 percent of the faces a person marked (40 pixels wide or more, not marked ignore) in
// dlib's example photos are found.
TEST(Faces, FindsTheLabelledFaces) {
  const std::vector<LabelledPhoto> photos = LabelledFacePhotos();
  int labelled = 0, matched = 0;
  for (const LabelledPhoto& photo : photos) {
    const ImagePtr picture = Load(photo.path);
    if (!picture) continue;
    std::string missed;
    matched += Matched(photo.faces, Found(*picture), &missed);
    labelled += int(std::count_if(photo.faces.begin(), photo.faces.end(),
                                  [](const FaceBox& face) { return face.width >= kCountedWidth; }));
    if (!missed.empty()) ADD_FAILURE() << "not found in " << photo.path << ":" << missed;
  }
  // The nine labelled photos hold 21 such faces: the files were read.
  ASSERT_GE(photos.size(), 9u);
  ASSERT_GE(labelled, 20);
  EXPECT_GE(100 * matched, 95 * labelled) << matched << " of " << labelled << " found";
}

// No face is found in photos where none is: landscapes, buildings, things, animals, a painting,
// signs.
TEST(Faces, FindsNoFaceWhereThereIsNone) {
  const std::vector<std::string> pictures = FaceFreePictures();
  ASSERT_GE(pictures.size(), 20u);
  for (const std::string& path : pictures) {
    const ImagePtr picture = Load(path);
    if (!picture) continue;
    const std::vector<FaceBox> faces = Found(*picture);
    EXPECT_TRUE(faces.empty()) << path << ": " << faces.size() << " faces, the first at "
                               << faces.front().x << " " << faces.front().y << " "
                               << faces.front().width;
  }
}

// A photo's faces are found, in the same places, at its own size (searched doubled), enlarged
// 2.5 times (1250 pixels: searched as it is) and 5 times (2500 pixels: scaled down to the search
// size): the boxes come back in each picture's own pixels.
TEST(Faces, TheSameFacesWhateverThePicturesSize) {
  const std::string path = std::string(kDlibFacesFolder) + "/2008_002506.jpg";
  const ImagePtr photo = Load(path);
  ASSERT_NE(photo, nullptr);
  const std::vector<FaceBox> at_its_size = Found(*photo);
  ASSERT_EQ(at_its_size.size(), 3u);
  for (const double times : {2.5, 5.0}) {
    SCOPED_TRACE(times);
    const ImagePtr large = Enlarged(*photo, times);
    const std::vector<FaceBox> found = Found(*large);
    ASSERT_EQ(found.size(), at_its_size.size());
    for (const FaceBox& face : at_its_size) {
      const FaceBox scaled{int(face.x * times), int(face.y * times), int(face.width * times),
                           int(face.height * times)};
      const double best = Overlap(
          scaled,
          *std::max_element(found.begin(), found.end(), [&](const FaceBox& a, const FaceBox& b) {
            return Overlap(a, scaled) < Overlap(b, scaled);
          }));
      EXPECT_GE(best, 0.6) << face.x << " " << face.y << " " << face.width;
    }
  }
}

// A face cut off by an edge, 15 percent of its width (or height) outside the picture, is found
// and said to be cut off by that edge; in the whole photo it is cut off by none.
TEST(Faces, AFaceCutOffByAnEdgeIsSaidSo) {
  const ImagePtr photo = Load(std::string(kDlibFacesFolder) + "/2009_004587.jpg");
  ASSERT_NE(photo, nullptr);
  const FaceBox label{154, 46, 75, 76};  // the man's face, as marked
  const auto face_near = [&](const std::vector<FaceBox>& faces, int dx, int dy) {
    const FaceBox moved{label.x - dx, label.y - dy, label.width, label.height};
    for (const FaceBox& face : faces) {
      if (Overlap(face, moved) >= kSameFace) return face;
    }
    ADD_FAILURE() << "the face is not found";
    return FaceBox{};
  };
  const FaceBox whole = face_near(Found(*photo), 0, 0);
  EXPECT_EQ(CutEdges(whole, photo->width, photo->height), 0u);

  const int out_x = label.width * 15 / 100, out_y = label.height * 15 / 100;
  const struct {
    const char* edge;
    int left, top, width, height;
    unsigned cut;
  } crops[] = {
      {"left", label.x + out_x, 0, photo->width - label.x - out_x, photo->height, kLeftEdge},
      {"right", 0, 0, label.x + label.width - out_x, photo->height, kRightEdge},
      {"top", 0, label.y + out_y, photo->width, photo->height - label.y - out_y, kTopEdge},
      {"bottom", 0, 0, photo->width, label.y + label.height - out_y, kBottomEdge},
  };
  for (const auto& crop : crops) {
    SCOPED_TRACE(crop.edge);
    const ImagePtr picture = Crop(*photo, crop.left, crop.top, crop.width, crop.height);
    const FaceBox face = face_near(Found(*picture), crop.left, crop.top);
    EXPECT_EQ(CutEdges(face, picture->width, picture->height), crop.cut)
        << face.x << " " << face.y << " " << face.width << " " << face.height;
  }
}

// Pictures with nothing to search, or too small to hold a face, give no face; a stop asked for
// before the search gives nothing at all.
TEST(Faces, EmptyTinyAndStopped) {
  EXPECT_EQ(FindFaces(Image{}), std::vector<FaceBox>{});
  for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {1, 3000}, {3000, 1}, {79, 79}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    EXPECT_EQ(FindFaces(*NoiseImage(width, height, 7)), std::vector<FaceBox>{});
  }
  const ImagePtr photo = Load(std::string(kDlibFacesFolder) + "/2009_004587.jpg");
  ASSERT_NE(photo, nullptr);
  std::atomic<bool> stop{true};
  EXPECT_EQ(FindFaces(*photo, &stop), std::nullopt);
  stop = false;
  EXPECT_EQ(FindFaces(*photo, &stop)->size(), 2u);
}

// Size, place and the edges that cut a face off, at their boundaries, in a 1000 x 600 picture.
TEST(FaceWords, SizePlaceAndCut) {
  const struct {
    FaceBox face;
    const char* size;
    const char* place;
    unsigned cut;
  } cases[] = {
      {{400, 200, 250, 250}, "large", "middle", 0},                   // a quarter wide
      {{400, 200, 249, 249}, "medium", "middle", 0},                  // just under
      {{400, 200, 100, 100}, "medium", "middle", 0},                  // a tenth
      {{400, 200, 99, 99}, "small", "middle", 0},                     // just under
      {{20, 12, 60, 60}, "small", "top left", kLeftEdge | kTopEdge},  // 2 percent from both
      {{21, 13, 60, 60}, "small", "top left", 0},                     // just inside
      {{-30, 250, 90, 90}, "small", "left", kLeftEdge},               // reaching past the edge
      {{920, 500, 60, 88}, "small", "bottom right", kRightEdge | kBottomEdge},
      {{919, 499, 60, 88}, "small", "bottom right", 0},
      {{0, 0, 1000, 600}, "large", "middle", kLeftEdge | kRightEdge | kTopEdge | kBottomEdge},
      // A centre on the boundary between thirds belongs to the third after it: the row
      // boundary is at 200 (2y + h = 400), the column one at 333.3 (2x + w between 666 and 667).
      {{470, 170, 60, 60}, "small", "middle", 0},
      {{470, 170, 60, 59}, "small", "top", 0},
      {{303, 270, 61, 60}, "small", "middle", 0},
      {{303, 270, 60, 60}, "small", "left", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.face.x) + " " + std::to_string(c.face.y) + " " +
                 std::to_string(c.face.width));
    EXPECT_STREQ(SizeWord(SizeOf(c.face, 1000)), c.size);
    EXPECT_STREQ(PlaceWord(PlaceOf(c.face, 1000, 600)), c.place);
    EXPECT_EQ(CutEdges(c.face, 1000, 600), c.cut);
  }
}

// The sentence that tells the faces: nothing for none, one face on its own, several largest
// first then as the eye reads, with the edges that cut them off.
TEST(FaceWords, TheSentence) {
  const struct {
    std::vector<FaceBox> faces;
    const char* said;
  } cases[] = {
      {{}, ""},
      {{{450, 250, 260, 260}}, "One face, large, in the middle."},
      {{{5, 250, 260, 260}}, "One face, large, at the left, cut off by the left edge."},
      {{{5, 5, 60, 60}}, "One face, small, at the top left, cut off by the left and top edges."},
      {{{-10, -10, 1020, 620}},
       "One face, large, in the middle, cut off by the left, right, top and bottom edges."},
      // Told largest first; of the small ones the top right before the left.
      {{{8, 270, 60, 60}, {850, 60, 60, 60}, {400, 200, 300, 300}},
       "3 faces: a large one in the middle, a small one at the top right, a small one at the "
       "left, cut off by the left edge."},
      {{{700, 420, 120, 120}, {100, 420, 120, 120}},
       "2 faces: a medium one at the bottom left, a medium one at the bottom right."},
      // Faces alike one after the other are told together; one cut off is not like the others.
      {{{100, 100, 50, 50},
        {200, 50, 40, 40},
        {5, 120, 50, 50},
        {900, 500, 60, 60},
        {150, 20, 60, 60}},
       "5 faces: a small one at the top left, cut off by the left edge, 3 small ones at the top "
       "left, a small one at the bottom right."},
      {{{100, 100, 50, 50}, {200, 50, 40, 40}, {150, 20, 60, 60}},
       "3 faces: 3 small ones at the top left."},
  };
  for (const auto& c : cases) EXPECT_EQ(FacesSentence(c.faces, 1000, 600), c.said);
}
