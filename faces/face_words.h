// What is said of the faces found in a picture (faces/face_detector.h): each face's size, its
// place and the edges that cut it off, and the sentence that tells them all.
//
// For a face whose box is x, y, w, h in a picture of W x H pixels (the box may reach past the
// picture's edges):
//
// Size, by the box's width against the picture's: "large" when 4w >= W (at least a quarter),
// "medium" when 10w >= W (at least a tenth), else "small".
//
// Place, by the third of the picture its centre (x + w/2, y + h/2) lies in: the column third
// is floor(3 (2x + w) / (2W)) and the row third floor(3 (2y + h) / (2H)), each held to 0 ... 2
// (a centre on a boundary belongs to the third after it). The nine places: "top left", "top",
// "top right", "left", "middle", "right", "bottom left", "bottom", "bottom right".
//
// Cut off: a face whose box reaches within 2 percent of the picture's width (or height) of an
// edge, or past it, is cut off by that edge: by the left edge when 50x <= W, the right when
// 50 (W - x - w) <= W, the top when 50y <= H, the bottom when 50 (H - y - h) <= H. The edges
// are named in that order: "cut off by the left edge", "cut off by the left and top edges",
// "cut off by the left, right and top edges".
//
// The faces' order when they are told: largest first (large, medium, small), then by place as
// the eye reads (the top third first, left before right), then by the box's left and top.
//
// The sentence (Describe, and the photo check): nothing for no face; for one "One face, large,
// in the middle." (with the cut: "One face, large, at the left, cut off by the left edge.");
// for more "3 faces: a large one in the middle, a small one at the top right, a small one at
// the left, cut off by the left edge." The middle is "in the middle", every other place "at
// the top right" and so on. Faces alike (the same size, place and edges) that come one after
// the other are told together: "24 faces: ..., 5 small ones at the top left, a small one at the
// top, ...", so that a crowd is not a list of the same words.
#pragma once

#include <string>
#include <vector>

#include "faces/face_detector.h"

enum class FaceSize { kSmall, kMedium, kLarge };
// Edges as bits: which of them cut a face off.
enum FaceEdge : unsigned { kLeftEdge = 1, kRightEdge = 2, kTopEdge = 4, kBottomEdge = 8 };

FaceSize SizeOf(const FaceBox& face, int32_t picture_width);
// "large", "medium", "small".
const char* SizeWord(FaceSize size);
// The place's third across (0 left ... 2 right) and down (0 top ... 2 bottom).
struct FacePlace {
  int column = 1, row = 1;
  bool operator==(const FacePlace& other) const {
    return column == other.column && row == other.row;
  }
};
FacePlace PlaceOf(const FaceBox& face, int32_t picture_width, int32_t picture_height);
// "top left" ... "bottom right", "middle" in the middle.
const char* PlaceWord(FacePlace place);
// The edges (FaceEdge bits) that cut the face off; 0 for none.
unsigned CutEdges(const FaceBox& face, int32_t picture_width, int32_t picture_height);
// "left", "right", "top", "bottom" for each edge in `edges`, in that order.
std::vector<std::string> EdgeWords(unsigned edges);

// `faces` in the order they are told (above).
std::vector<FaceBox> TellingOrder(std::vector<FaceBox> faces, int32_t picture_width,
                                  int32_t picture_height);

// The sentence that tells `faces` of a picture of the given size (above); "" for none.
std::string FacesSentence(const std::vector<FaceBox>& faces, int32_t picture_width,
                          int32_t picture_height);
