#include "viewer/icon.h"

#include <algorithm>
#include <cmath>

#include "viewer/banner.h"
#include "viewer/braille.h"

namespace {

// In parts of the icon's side: the empty margin round the tile, the radius of its corners,
// and the cell's dot spacing and dot radius (12 and 4.56 pixels at 48, near the banner's).
constexpr double kMargin = 1.0 / 32;
constexpr double kCorner = 0.2;
constexpr double kIconDotPitch = 0.25;
constexpr double kIconDotRadius = 0.095;

// Whether (x, y), in parts of the side, lies on the tile: the square inside the margin with
// its corners rounded off.
bool OnTile(double x, double y) {
  const double straight = 0.5 - kMargin - kCorner;  // half the length of a straight edge
  const double qx = std::max(std::abs(x - 0.5) - straight, 0.0);
  const double qy = std::max(std::abs(y - 0.5) - straight, 0.0);
  return qx * qx + qy * qy <= kCorner * kCorner;
}

}  // namespace

ImagePtr DrawIcon(int size) {
  ImagePtr icon = image_create(size, size);
  if (icon == nullptr) return nullptr;
  // The tile's edge: each pixel split into 4 x 4 points, the share on the tile its alpha.
  constexpr int kSub = 4;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int on = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx)
          on += OnTile((x + (sx + 0.5) / kSub) / size, (y + (sy + 0.5) / kSub) / size);
      }
      const uint32_t alpha = uint32_t(std::lround(255.0 * on / (kSub * kSub)));
      icon->pixels[size_t(y) * size_t(size) + size_t(x)] = alpha << 24 | kBannerGround;
    }
  }
  // The cell, centred: dots 1-3 down the left column, 4-6 down the right.
  const BrailleCell cell = BrailleLetter(kBannerText[0]);
  for (int dot = 1; dot <= 6; ++dot) {
    const double column = dot <= 3 ? -0.5 : 0.5, row = (dot - 1) % 3 - 1;
    PaintDot(*icon, size * (0.5 + column * kIconDotPitch), size * (0.5 + row * kIconDotPitch),
             size * kIconDotRadius, DotRaised(cell, dot) ? kRaisedDot : kFlatDot);
  }
  return icon;
}
