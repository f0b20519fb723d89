// Finding the faces in a picture: dlib's frontal face detector, its HOG model built into the
// library (Debian's libdlib-dev, Boost licence).
//
// The detector. dlib's five HOG filters (a face looking ahead, to the left, to the right, and
// ahead but tilted either way), each an 80 x 80 pixel window scanned over a pyramid of the
// picture, every level 5/6 the size of the one before, down to the window's size; boxes that
// overlap are kept once, the strongest. It finds faces seen from the front, up to about half a
// turn aside, whose box is at least 80 pixels wide in the picture it is given (the box it
// reports is a little smaller: about 72 pixels at the finest level). It does not find faces in
// profile, faces turned upside down or lying on their side, faces hidden behind hands or masks,
// drawn or animal faces (rarely, a drawn face it does find).
//
// The picture it is given. The picture as shown (its orientation applied), brought to fit
// inside kFaceSearchSide x kFaceSearchSide by the listening size's area average
// (image/scale.h: FitInside, never enlarged), its pixels made grey as dlib makes them, (red +
// green + blue) / 3 rounded down. When that copy's longer side is at most kFaceDoublingSide,
// it is doubled in both directions by dlib's pyramid_up (a smooth 2 x enlargement), so that the
// 80-pixel window finds faces of 40 pixels. So the smallest face found is:
//   - 40 pixels wide in a picture no more than 1024 pixels on its longer side;
//   - 80 pixels in one of 1025 to 2048 pixels;
//   - 80 / 2048 of the longer side in a larger one (156 pixels in a 4000 x 3000 photo).
// The working picture is at most 2048 pixels on its longer side: a 640 x 480 photo is searched
// at 1280 x 960, a 12-megapixel one at 2048 x 1536.
//
// The threshold. A box counts when its filter's score is at least kFaceThreshold above dlib's
// own threshold for that filter. Measured on the photos that come with Debian's dlib, OpenCV
// and scikit-image packages (tests/faces_test.cpp): the weakest real face scored 0.29 above
// dlib's threshold, the strongest box on something that was no face (a round badge on a space
// suit) 0.08; 0.2 sits between them.
//
// A box is a face's place in the picture's own pixels (scaled back from the working picture:
// left and top rounded down, width and height to the nearest pixel). The detector places a box
// over the whole face even where part of the face is outside the picture, so a box may reach
// past the picture's edges: its left or top may be negative, its right or bottom beyond the
// picture.
//
// Finding can be stopped: `stop` is looked at before the search and between the detector's
// steps (building its pyramid of HOG features, then each of its five filters over it).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/image.h"

constexpr int32_t kFaceSearchSide = 2048;
constexpr int32_t kFaceDoublingSide = 1024;
constexpr double kFaceThreshold = 0.2;

// A face's box in the picture's pixels (it may reach past the picture's edges).
struct FaceBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FaceBox& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
};

// The faces in `picture`, strongest first; none for a picture of no pixels or when the memory
// cannot be had. Nothing when `stop` (which may be null) became true before the search ended.
std::optional<std::vector<FaceBox>> FindFaces(const Image& picture,
                                              const std::atomic<bool>* stop = nullptr);
