// The banner at the top of the window: the program's name in six-dot Braille, drawn by the
// program. Raised dots are black, the cell's other dot positions grey, on white.
//
// Its name begins with a capital, so the cells are the capital sign and then s, o, n, i, g,
// r, a, f: nine cells, as a Braille reader would write it.
#pragma once

#include <vector>

#include "image/image.h"
#include "viewer/braille.h"

constexpr int kBannerWidth = 354;
constexpr int kBannerHeight = 48;

constexpr uint32_t kBannerGround = 0xFFFFFF;
constexpr uint32_t kRaisedDot = 0x000000;
constexpr uint32_t kFlatDot = 0xC0C0C0;

// The banner's text, for the screen reader as much as for the picture.
constexpr const char* kBannerText = "Sonigraf";

struct BannerDot {
  double x, y;  // centre, in pixels from the banner's top left corner
  bool raised;
};

// Every dot position of `cells`, cell after cell and dots 1 to 6 within a cell, laid out
// centred in the banner.
std::vector<BannerDot> BannerDots(const std::vector<BrailleCell>& cells);

constexpr double kDotRadius = 4.5;

// The banner picture: kBannerText's cells, dots with smoothed edges.
ImagePtr DrawBanner();

// Paints a dot of `ink` centred at (x, y) over `image`, its edge smoothed: each pixel near it
// takes the ink by the share of the pixel the dot covers. The pixels' top bytes (the icon's
// alpha) stay as they were.
void PaintDot(Image& image, double x, double y, double radius, uint32_t ink);
