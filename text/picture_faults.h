// Why a picture may hold no readable text: it looks blurred, or it is very dark.
//
// Both are measured on the picture's grey values at a small size. The grey value of a pixel is
// g = v / 120, where v is the exact luminance the samples style hears (sound/waveform.h: v =
// ((blue*Wb + green*Wg) + red*Wr) * 120 with single-precision weights, exactly V * 2^-23 for
// the whole number V of sound/luminance.h), a real number from 0 to 255 (262.65 for white: the
// weights add up to 1.03). The
// picture is first brought to fit inside 1024 x 1024 by the listening size's area average
// (image/scale.h: FitInside, then ScaledRows), never enlarged.
//
// Sharpness: at every pixel of that copy that has four neighbours (not on its border), the
// Laplacian L = g(x-1, y) + g(x+1, y) + g(x, y-1) + g(x, y+1) - 4 g(x, y); the sharpness is the
// population variance of L over those pixels (their mean square deviation from their mean).
// Below 60 the picture looks blurred; a picture with no such pixel (narrower or lower than 3
// pixels) is not judged, and never called blurred. For scale: a
// defocused page measured 11, a page shaken while it was taken 33, a moving car's number plate
// 11; sharp photographs 196 and up, pages of text 3,700 and up.
//
// Darkness: the mean of g over the same copy; below 40 the picture is very dark. A picture of no
// pixels is neither.
//
// The sentences: "The picture looks blurred.", "The picture is very dark.", both at once "The
// picture looks blurred and is very dark.", or nothing.
#pragma once

#include <string>

#include "image/image.h"
#include "image/row_source.h"

// The side of the box the picture is brought to fit before it is measured.
constexpr int32_t kFaultMeasureSide = 1024;
// Below these the picture looks blurred, or is very dark.
constexpr double kBlurredBelow = 60.0;
constexpr double kDarkBelow = 40.0;

struct PictureMeasures {
  double sharpness = 0.0;  // the population variance of the Laplacian of g
  double mean_grey = 0.0;  // the mean of g, 0 to 255
  // How many pixels of the small copy each was taken over (0: not measured).
  int64_t laplacian_pixels = 0, grey_pixels = 0;
};

struct PictureFaults {
  bool blurred = false, dark = false;
  bool operator==(const PictureFaults& other) const {
    return blurred == other.blurred && dark == other.dark;
  }
};

// The measures of the picture whose rows `rows` hands out (all of them are read). A picture of
// no pixels, or whose rows fail, or whose small copy's memory cannot be had, is not measured.
PictureMeasures MeasurePicture(RowSource& rows);
PictureMeasures MeasurePicture(const Image& image);

// The faults the measures show.
PictureFaults FaultsOf(const PictureMeasures& measures);
PictureFaults FindPictureFaults(const Image& image);

// "The picture looks blurred." and so on, or "" for no fault.
std::string FaultText(PictureFaults faults);
