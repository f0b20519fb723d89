/*
 * Words a click, decides whether the screen under it still matches the screenshot, and converts a
 * screenshot pixel to a point in a monitor's stream. Both calculations first bring positions into
 * one shared coordinate system, with sums widened to 64 bits.
 */
#include "viewer/screen_click.h"

#include <algorithm>
#include <cstdlib>

std::string ClickingText(ClickKind kind, const ClickSpot& spot) {
  const char* verb = kind == ClickKind::kDoubleClick  ? "Double-clicking "
                     : kind == ClickKind::kRightClick ? "Right-clicking "
                                                      : "Clicking ";
  if (!spot.word.empty()) return verb + spot.word;
  return verb + std::string("column ") + std::to_string(spot.column + 1) + ", row " +
         std::to_string(spot.row + 1);
}

int Grey(uint32_t pixel) {
  const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
  // The weights add up to 1000 and the 500 rounds to nearest, so white gives exactly 255.
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

bool ScreenChanged(const Image& taken, ScreenPlace taken_place, const PixelBox& box,
                   const Image& screen, ScreenPlace screen_place) {
  // A box reaching past the screenshot is compared only where it lies inside.
  const int64_t left = std::max<int64_t>(box.left, 0), top = std::max<int64_t>(box.top, 0);
  const int64_t right = std::min<int64_t>(int64_t(box.left) + box.width, taken.width);
  const int64_t bottom = std::min<int64_t>(int64_t(box.top) + box.height, taken.height);
  if (left >= right || top >= bottom) return true;  // nothing to compare
  // Where the box lies in the screen taken again.
  const int64_t dx = int64_t(taken_place.left) - screen_place.left;
  // Added to a screenshot position, these give the same point in the new picture: taken at left
  // 100, with the screen starting at 0, column 5 becomes 105.
  const int64_t dy = int64_t(taken_place.top) - screen_place.top;
  if (left + dx < 0 || top + dy < 0 || right + dx > screen.width || bottom + dy > screen.height)
    return true;
  int64_t difference = 0;
  for (int64_t y = top; y < bottom; ++y) {
    for (int64_t x = left; x < right; ++x) {
      difference += std::abs(Grey(taken.at(int32_t(x), int32_t(y))) -
                             Grey(screen.at(int32_t(x + dx), int32_t(y + dy))));
    }
  }
  // Multiplying by the area avoids a division: a 60 by 16 box may differ by 4 * 960 = 3840 in
  // total.
  return difference > int64_t(kScreenTolerance) * (right - left) * (bottom - top);
}

std::optional<StreamPoint> StreamPointOf(const std::vector<ScreenStream>& streams, int32_t width,
                                         int32_t height, int32_t x, int32_t y) {
  if (streams.empty() || width <= 0 || height <= 0) return std::nullopt;
  int64_t left = streams[0].left, top = streams[0].top;
  int64_t right = left + streams[0].width, bottom = top + streams[0].height;
  for (const ScreenStream& stream : streams) {
    left = std::min<int64_t>(left, stream.left);
    top = std::min<int64_t>(top, stream.top);
    right = std::max<int64_t>(right, int64_t(stream.left) + stream.width);
    bottom = std::max<int64_t>(bottom, int64_t(stream.top) + stream.height);
  }
  // With two 1920-wide streams side by side and a screenshot 7680 wide, x = 4000 becomes 2000,
  // which is 80 in the second stream.
  const double lx = double(left) + double(x) * double(right - left) / width;
  const double ly = double(top) + double(y) * double(bottom - top) / height;
  for (const ScreenStream& stream : streams) {
    // Right and bottom edges are excluded, so a point on the border of two adjoining monitors
    // belongs to the one starting there.
    if (lx >= stream.left && lx < double(stream.left) + stream.width && ly >= stream.top &&
        ly < double(stream.top) + stream.height) {
      return StreamPoint{stream.node, lx - stream.left, ly - stream.top};
    }
  }
  // The union can have gaps, such as below the shorter of two monitors.
  return std::nullopt;
}
