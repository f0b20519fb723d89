// The photo check: is the picture sharp, is it well lit, and what faces are in it (for a blind
// photographer, after taking a photo).
//
// Both measures are taken on a copy of the picture brought to fit inside 1024 x 1024 by the
// listening size's area average (image/scale.h: FitInside, never enlarged), on each pixel's
// grey value G = 299 red + 587 green + 114 blue (0 ... 255,000: the luminance's weights, in
// whole numbers, so every machine measures the same).
//
// Sharpness is the width of the picture's edges, in pixels of that copy. Across each row, the
// difference D(x) = G(x + 1) - G(x - 1) at every pixel with a neighbour on both sides; the
// strong edges are where |D| is at least T, the larger of 8,000 (a step of 4 grey levels a
// pixel) and the 95th percentile of |D| over the picture (the value at place floor(19n / 20) of
// the n values in rising order), and is a peak along the row (|D(x)| >= |D(x - 1)| and |D(x)| >
// |D(x + 1)|, for x from 2 to the width less 3). An edge's width runs from where the grey stops
// falling to its left to where it stops rising to its right (for an edge that rises; the other
// way for one that falls): from the edge pixel, step left while the next pixel is strictly
// darker, and right while it is strictly lighter; the width is the distance between the two
// stops. The same down each column. The edge width is the mean over the strong edges of one
// direction, the wider of the two directions (a photo shaken sideways has wide edges across its
// rows alone). The picture looks blurred when its edge width is 6.5 pixels or more, or when it
// has no strong edge at all.
//
// Why edge width: the variance of the Laplacian that the text reading uses
// (text/picture_faults.h) sinks on photos of little texture (a table top, a dark room) and
// stays high on a photo shaken sideways, whose rows are smeared but whose columns are not. Edge
// width does neither: on 57 sharp photos from Debian's packages (tests/photo_check_test.cpp)
// it measured 2.4 to 6.2 pixels but one (candies on white, 7.8), and on the same photos blurred
// by a Gaussian of sigma 2 from 8.0 up, shaken 9 pixels sideways from 7.7 up and up and down
// from 7.2 up; a defocused page 7.2, a shaken page 6.7, a moving car 16.
//
// Light, on the same copy: "Very bright." when at least 3 pixels in 10 are blown out (a colour
// value clipped at 254 or 255 in a pixel whose grey is at least 100 of 255, G >= 100,000: a
// saturated pure blue or red is no glare); else "Very dark." when fewer than 1 pixel in 20 is
// brighter than a quarter of white (G > 64,000); else "Well lit.". A photo darkened to a
// quarter has no pixel above a quarter of white, and one brightened until a third of its pixels
// clip has a third blown out; of the 57 photos only candies on a white table were very bright,
// and only the Hubble deep field very dark.
//
// The check's sentence: sharpness ("Sharp." or "Looks blurred."), light ("Well lit.", "Very
// dark." or "Very bright."), then the faces ("No faces.", or the faces as faces/face_words.h
// tells them): "Looks blurred. Well lit. One face, large, at the left, cut off by the left
// edge."
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "faces/face_detector.h"
#include "image/image.h"

constexpr int32_t kPhotoMeasureSide = 1024;
// Blurred from this edge width on, in pixels.
constexpr double kBlurredEdgeWidth = 6.5;

enum class PhotoLight { kWellLit, kVeryDark, kVeryBright };

struct PhotoMeasures {
  double edge_width = 0.0;    // the wider direction's mean width, 0 with no strong edge
  int64_t strong_edges = 0;   // in both directions
  int64_t pixels = 0;         // of the copy measured
  int64_t clipped = 0;        // pixels with a colour value of 254 or 255
  int64_t above_quarter = 0;  // pixels with G > 64,000
};

PhotoMeasures MeasurePhoto(const Image& picture);

bool LooksBlurred(const PhotoMeasures& measures);
PhotoLight LightOf(const PhotoMeasures& measures);
// "well lit", "very dark", "very bright".
const char* LightWords(PhotoLight light);

// The check's sentence for a picture of the given size with the faces found in it.
std::string PhotoCheckText(const PhotoMeasures& measures, const std::vector<FaceBox>& faces,
                           int32_t picture_width, int32_t picture_height);
