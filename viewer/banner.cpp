/*
 * Lays out Braille cells as dot positions and paints them as smooth-edged discs. DrawBanner fills
 * the picture with the ground colour, has BannerDots place the dots of the text's cells, and gives
 * each to PaintDot, which blends it over what is already there. The ground must therefore be
 * filled first.
 */
#include "viewer/banner.h"

#include <algorithm>
#include <cmath>

namespace {

// Dot centres are kDotPitch apart within a cell, in both directions; cells kCellPitch apart.
constexpr double kDotPitch = 12;
// A cell's second column is 12 after its first, which leaves 24 to the next cell, so the gap
// between cells reads wider than the one inside.
constexpr double kCellPitch = 36;

// Mixes each of the three low bytes by itself. `coverage` must lie in 0 to 1, or a byte could
// leave 0 to 255 and spill into its neighbour. Black over 0xFF at 0.5 gives 127.5, rounded to 128.
uint32_t Blend(uint32_t ink, uint32_t ground, double coverage) {
  uint32_t out = ground & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (ink >> shift) & 0xFF, b = (ground >> shift) & 0xFF;
    out |= uint32_t(std::lround(b + (a - b) * coverage)) << shift;
  }
  return out;
}

}  // namespace

std::vector<BannerDot> BannerDots(const std::vector<BrailleCell>& cells) {
  std::vector<BannerDot> dots;
  if (cells.empty()) return dots;
  // Nine cells span 8 * 36 + 12 = 300, so `left` is (354 - 300) / 2 = 27. With no cells, size() -
  // 1 would wrap round, hence the return above.
  const double span = double(cells.size() - 1) * kCellPitch + kDotPitch;
  const double left = (kBannerWidth - span) / 2;
  const double top = (kBannerHeight - 2 * kDotPitch) / 2;
  for (size_t c = 0; c < cells.size(); ++c) {
    for (int dot = 1; dot <= 6; ++dot) {
      // Dot 5, for example, gives column 1 and row 4 % 3 = 1, the middle of the right column.
      const int column = dot <= 3 ? 0 : 1, row = (dot - 1) % 3;
      dots.push_back({left + double(c) * kCellPitch + column * kDotPitch, top + row * kDotPitch,
                      DotRaised(cells[c], dot)});
    }
  }
  return dots;
}

ImagePtr DrawBanner() {
  ImagePtr banner = image_create(kBannerWidth, kBannerHeight);
  std::fill_n(banner->pixels.get(), banner->pixel_count(), kBannerGround);
  for (const BannerDot& dot : BannerDots(BrailleText(kBannerText)))
    PaintDot(*banner, dot.x, dot.y, kDotRadius, dot.raised ? kRaisedDot : kFlatDot);
  return banner;
}

void PaintDot(Image& image, double x, double y, double radius, uint32_t ink) {
  // Each pixel near the dot is split into 4 x 4 points; the share inside the dot sets its shade.
  constexpr int kSub = 4;
  const int x0 = int(std::floor(x - radius)), x1 = int(std::ceil(x + radius));
  const int y0 = int(std::floor(y - radius)), y1 = int(std::ceil(y + radius));
  // Clamped to the image, so a dot partly or wholly outside it is cut off rather than written out
  // of bounds.
  for (int py = std::max(y0, 0); py <= std::min(y1, image.height - 1); ++py) {
    for (int px = std::max(x0, 0); px <= std::min(x1, image.width - 1); ++px) {
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const double dx = px + (sx + 0.5) / kSub - x, dy = py + (sy + 0.5) / kSub - y;
          inside += dx * dx + dy * dy <= radius * radius;
        }
      }
      if (inside == 0) continue;
      uint32_t& pixel = image.pixels[size_t(py) * size_t(image.width) + size_t(px)];
      pixel = Blend(ink, pixel, double(inside) / (kSub * kSub));
    }
  }
}
