// The photo check: its figures on photos from Debian's packages (sharp photos, copies of them
// blurred, shaken, darkened and brightened, and pictures blurred as they were taken), the edge
// width and the light worked out by hand on made pictures, and the check's sentence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image/image_load.h"
#include "image/scale.h"
#include "photo/photo_check.h"
#include "tests/support/packaged_photos.h"
#include "tests/support/test_support.h"

namespace {

// `photo` as the check measures it: brought to fit 1024 x 1024, so that the copies made of it
// are blurred at that scale.
ImagePtr MeasuredSize(const std::string& path) {
  ImagePtr photo = image_load(path.c_str());
  EXPECT_NE(photo, nullptr) << path << ": its package is installed by scripts/install-deps";
  if (!photo) return nullptr;
  const PictureSize size = FitInside(photo->width, photo->height, 1024, 1024);
  if (size == PictureSize{photo->width, photo->height}) return photo;
  return ScaleImage(*photo, size);
}

uint32_t Channel(uint32_t pixel, int shift) {
  return pixel >> shift & 0xFF;
}

// Each colour value the weighted sum of those at offsets -radius ... radius along x (or y), the
// picture's edge repeated.
ImagePtr Smeared(const Image& picture, const std::vector<double>& weights, bool down) {
  const int radius = int(weights.size() / 2);
  return MakeImage(picture.width, picture.height, [&](int x, int y) {
    uint32_t pixel = 0;
    for (int shift : {16, 8, 0}) {
      double sum = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int sx = down ? x : std::clamp(x + i, 0, picture.width - 1);
        const int sy = down ? std::clamp(y + i, 0, picture.height - 1) : y;
        sum += weights[size_t(i + radius)] * Channel(picture.at(sx, sy), shift);
      }
      pixel |= uint32_t(std::lround(std::clamp(sum, 0.0, 255.0))) << shift;
    }
    return pixel;
  });
}

// Out of focus: a Gaussian of sigma 2, cut at 3 sigma.
ImagePtr Defocused(const Image& picture) {
  std::vector<double> weights;
  for (int i = -6; i <= 6; ++i) weights.push_back(std::exp(-i * i / 8.0));
  double total = 0;
  for (double w : weights) total += w;
  for (double& w : weights) w /= total;
  const ImagePtr across = Smeared(picture, weights, false);
  return Smeared(*across, weights, true);
}

// Shaken 9 pixels sideways (or up and down): the mean of 9 pixels in a line.
ImagePtr Shaken(const Image& picture, bool down) {
  return Smeared(picture, std::vector<double>(9, 1.0 / 9), down);
}

// Every colour value a quarter as bright, rounded.
ImagePtr Darkened(const Image& picture) {
  return MakeImage(picture.width, picture.height, [&](int x, int y) {
    uint32_t pixel = 0;
    for (int shift : {16, 8, 0}) pixel |= (Channel(picture.at(x, y), shift) + 2) / 4 << shift;
    return pixel;
  });
}

// Every colour value multiplied by the least factor that clips a third of the pixels (a pixel
// clips when one of its values reaches 255).
ImagePtr Brightened(const Image& picture) {
  std::vector<double> clips_at;  // the factor that brings each pixel's largest value to 255
  for (size_t i = 0; i < picture.pixel_count(); ++i) {
    const uint32_t pixel = picture.pixels[i];
    const uint32_t largest = std::max({Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)});
    clips_at.push_back(largest == 0 ? 1e9 : 255.0 / largest);
  }
  const size_t third = (clips_at.size() + 2) / 3 - 1;
  std::nth_element(clips_at.begin(), clips_at.begin() + ptrdiff_t(third), clips_at.end());
  const double factor = std::max(1.0, clips_at[third]);
  return MakeImage(picture.width, picture.height, [&](int x, int y) {
    uint32_t pixel = 0;
    for (int shift : {16, 8, 0}) {
      const double value = std::ceil(Channel(picture.at(x, y), shift) * factor - 1e-9);
      pixel |= uint32_t(std::min(255.0, value)) << shift;
    }
    return pixel;
  });
}

std::string Name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

// Sharp photos are seldom said to look blurred (at most 1 in 20); the same photos defocused
// (a Gaussian of sigma 2) or shaken 9 pixels, sideways or up and down, look blurred at least 9
// times in 10 each.
TEST(PhotoCheck, SharpPhotosAndTheirBlurredCopies) {
  const std::vector<std::string> photos = SharpPhotos();
  ASSERT_GE(photos.size(), 30u);
  struct Count {
    const char* what;
    int blurred;
    std::string said;
  } sharp{"sharp", 0, ""}, defocused{"defocused", 0, ""}, sideways{"shaken sideways", 0, ""},
      up_and_down{"shaken up and down", 0, ""};
  const auto count = [](Count& count, const std::string& name, const Image& picture) {
    const PhotoMeasures measures = MeasurePhoto(picture);
    if (LooksBlurred(measures)) ++count.blurred;
    count.said += " " + name + " " + std::to_string(measures.edge_width);
  };
  for (const std::string& path : photos) {
    const ImagePtr photo = MeasuredSize(path);
    if (!photo) continue;
    count(sharp, Name(path), *photo);
    count(defocused, Name(path), *Defocused(*photo));
    count(sideways, Name(path), *Shaken(*photo, false));
    count(up_and_down, Name(path), *Shaken(*photo, true));
  }
  const int n = int(photos.size());
  EXPECT_LE(20 * sharp.blurred, n) << sharp.blurred << " of " << n << ":" << sharp.said;
  for (const Count* blurred : {&defocused, &sideways, &up_and_down}) {
    EXPECT_GE(10 * blurred->blurred, 9 * n)
        << blurred->what << ": " << blurred->blurred << " of " << n << ":" << blurred->said;
  }
}

// The same photos are seldom very dark or very bright as they are (at most 1 in 20 each);
// darkened to a quarter they are very dark, and brightened until a third of their pixels clip
// very bright, at least 9 times in 10.
TEST(PhotoCheck, OrdinaryDarkenedAndBrightenedPhotos) {
  const std::vector<std::string> photos = SharpPhotos();
  int dark = 0, bright = 0, darkened_dark = 0, brightened_bright = 0;
  std::string said;
  for (const std::string& path : photos) {
    const ImagePtr photo = MeasuredSize(path);
    if (!photo) continue;
    const PhotoLight light = LightOf(MeasurePhoto(*photo));
    dark += light == PhotoLight::kVeryDark;
    bright += light == PhotoLight::kVeryBright;
    if (light != PhotoLight::kWellLit) said += " " + Name(path) + " " + LightWords(light);
    const PhotoLight darkened = LightOf(MeasurePhoto(*Darkened(*photo)));
    const PhotoLight brightened = LightOf(MeasurePhoto(*Brightened(*photo)));
    darkened_dark += darkened == PhotoLight::kVeryDark;
    brightened_bright += brightened == PhotoLight::kVeryBright;
    if (darkened != PhotoLight::kVeryDark)
      said += " darkened " + Name(path) + " " + LightWords(darkened);
    if (brightened != PhotoLight::kVeryBright) {
      said += " brightened " + Name(path) + " " + LightWords(brightened);
    }
  }
  const int n = int(photos.size());
  EXPECT_LE(20 * dark, n) << said;
  EXPECT_LE(20 * bright, n) << said;
  EXPECT_GE(10 * darkened_dark, 9 * n) << said;
  EXPECT_GE(10 * brightened_bright, 9 * n) << said;
}

// What the text reading already calls blurred looks blurred to the check too: a defocused page,
// a page shaken while it was taken, a moving car's number plate.
TEST(PhotoCheck, PicturesBlurredAsTakenLookBlurred) {
  for (const std::string& path : BlurredPhotos()) {
    ImagePtr photo = image_load(path.c_str());
    ASSERT_NE(photo, nullptr) << path;
    const PhotoMeasures measures = MeasurePhoto(*photo);
    EXPECT_TRUE(LooksBlurred(measures)) << path << ": edge width " << measures.edge_width;
  }
}

// The edge width worked out by hand. A step from black to white is one pixel wide; a ramp over
// 5 pixels is 5 wide (sharp), over 10 pixels 10 (blurred), across the rows only or down the
// columns only (the wider direction counts). A flat picture, or one whose steps are fainter than
// 4 grey levels a pixel, has no strong edge, and looks blurred.
TEST(PhotoCheck, EdgeWidthWorkedOutByHand) {
  const auto ramp = [](int length) {
    return [length](int at) {
      const int v = std::clamp((at - 10) * 250 / length, 0, 250);
      return Rgb(uint32_t(v), uint32_t(v), uint32_t(v));
    };
  };
  const struct {
    const char* name;
    ImagePtr picture;
    double width;
    bool blurred;
  } cases[] = {
      {"step", MakeImage(40, 30, [](int x, int) { return x < 20 ? 0u : 0xFFFFFFu; }), 1, false},
      {"ramp of 5 across", MakeImage(40, 30, [&](int x, int) { return ramp(5)(x); }), 5, false},
      {"ramp of 10 across", MakeImage(40, 30, [&](int x, int) { return ramp(10)(x); }), 10, true},
      {"ramp of 10 down", MakeImage(30, 40, [&](int, int y) { return ramp(10)(y); }), 10, true},
      {"flat", MakeImage(40, 30, [](int, int) { return Rgb(90, 120, 60); }), 0, true},
      {"faint step",
       MakeImage(40, 30,
                 [](int x, int) { return x < 20 ? Rgb(100, 100, 100) : Rgb(103, 103, 103); }),
       0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PhotoMeasures measures = MeasurePhoto(*c.picture);
    EXPECT_DOUBLE_EQ(measures.edge_width, c.width);
    EXPECT_EQ(LooksBlurred(measures), c.blurred);
  }
  // Too narrow for a strong edge along its rows, a 4-pixel-wide picture is judged by its columns.
  const ImagePtr thin = MakeImage(4, 40, [&](int, int y) { return ramp(5)(y); });
  EXPECT_DOUBLE_EQ(MeasurePhoto(*thin).edge_width, 5);
  EXPECT_FALSE(LooksBlurred(MeasurePhoto(Image{})));
}

// Light at its boundaries, in pictures of 100 pixels: 30 blown-out pixels make it very bright, 29
// do not, nor 30 of a saturated pure blue; fewer than 5 pixels above a quarter of white make it
// very dark, 5 do not (grey 64 is not above it).
TEST(PhotoCheck, LightAtItsBoundaries) {
  const auto picture = [](int special, uint32_t colour, uint32_t rest) {
    return MakeImage(10, 10, [=](int x, int y) { return y * 10 + x < special ? colour : rest; });
  };
  const uint32_t grey = Rgb(120, 120, 120), black = Rgb(10, 10, 10);
  const struct {
    const char* name;
    ImagePtr picture;
    PhotoLight light;
  } cases[] = {
      {"30 clipped", picture(30, Rgb(254, 40, 40), grey), PhotoLight::kVeryBright},
      {"29 clipped", picture(29, Rgb(254, 40, 40), grey), PhotoLight::kWellLit},
      {"30 pure blue", picture(30, Rgb(0, 0, 255), grey), PhotoLight::kWellLit},
      {"30 pure green", picture(30, Rgb(0, 255, 0), grey), PhotoLight::kVeryBright},
      {"100 at 253", picture(100, Rgb(253, 253, 253), grey), PhotoLight::kWellLit},
      {"4 bright", picture(4, Rgb(200, 200, 200), black), PhotoLight::kVeryDark},
      {"5 bright", picture(5, Rgb(65, 65, 65), black), PhotoLight::kWellLit},
      {"grey 64", picture(100, Rgb(64, 64, 64), black), PhotoLight::kVeryDark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LightOf(MeasurePhoto(*c.picture)), c.light);
  }
}

// The check's sentence: sharpness, light, then the faces.
TEST(PhotoCheck, TheSentence) {
  PhotoMeasures sharp;
  sharp.pixels = 100;
  sharp.strong_edges = 10;
  sharp.edge_width = 3;
  sharp.above_quarter = 50;
  PhotoMeasures blurred_dark = sharp;
  blurred_dark.edge_width = 9;
  blurred_dark.above_quarter = 0;
  PhotoMeasures bright = sharp;
  bright.clipped = 40;
  const std::vector<FaceBox> none, one_cut{{5, 100, 300, 300}};
  EXPECT_EQ(PhotoCheckText(sharp, none, 1000, 600), "Sharp. Well lit. No faces.");
  EXPECT_EQ(PhotoCheckText(blurred_dark, one_cut, 1000, 600),
            "Looks blurred. Very dark. One face, large, at the left, cut off by the left edge.");
  EXPECT_EQ(PhotoCheckText(bright, {{400, 200, 50, 50}, {800, 220, 50, 50}}, 1000, 600),
            "Sharp. Very bright. 2 faces: a small one in the middle, a small one at the right.");
}
