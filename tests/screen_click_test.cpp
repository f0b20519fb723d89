// Acting on the screen, without a window: what a click says, whether the screen still shows
// what the screenshot showed, and where a screenshot's pixel is in a screen-cast stream.
#include "viewer/screen_click.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(ScreenClick, SaysWhatIsClicked) {
  ClickSpot word;
  word.word = "OK";
  ClickSpot cell;
  cell.column = 4;
  cell.row = 2;
  EXPECT_EQ(ClickingText(ClickKind::kClick, word), "Clicking OK");
  EXPECT_EQ(ClickingText(ClickKind::kDoubleClick, word), "Double-clicking OK");
  EXPECT_EQ(ClickingText(ClickKind::kRightClick, word), "Right-clicking OK");
  EXPECT_EQ(ClickingText(ClickKind::kClick, cell), "Clicking column 5, row 3");
}

TEST(ScreenClick, GreyIsWeightedAndRounded) {
  EXPECT_EQ(Grey(0x000000), 0);
  EXPECT_EQ(Grey(0xFFFFFF), 255);
  EXPECT_EQ(Grey(0xFF0000), 76);   // 299 * 255 / 1000 = 76.2
  EXPECT_EQ(Grey(0x00FF00), 150);  // 149.7
  EXPECT_EQ(Grey(0x0000FF), 29);   // 29.1
}

// A screenshot of 40 x 30 pixels taken at (120, 50), compared with the whole screen taken again
// at (100, 40): its box (5, 5, 10, 10) lies at (25, 15) of the new screen.
TEST(ScreenClick, TheScreenHasChangedWhenTheBoxDiffersByMoreThanTheTolerance) {
  const ScreenPlace taken_place{120, 50}, screen_place{100, 40};
  const ImagePtr taken = MakeImage(40, 30, [](int, int) { return Rgb(100, 100, 100); });
  const auto screen = [](const std::function<uint32_t(int, int)>& in_box) {
    return MakeImage(100, 80, [&](int x, int y) {
      return x >= 25 && x < 35 && y >= 15 && y < 25 ? in_box(x - 25, y - 15) : Rgb(100, 100, 100);
    });
  };
  const PixelBox box{5, 5, 10, 10};
  const auto changed = [&](const Image& now, PixelBox where = {5, 5, 10, 10}) {
    return ScreenChanged(*taken, taken_place, where, now, screen_place);
  };
  // The same; every grey 4 levels off (a mean of 4, the tolerance); one level more somewhere.
  EXPECT_FALSE(changed(*screen([](int, int) { return Rgb(100, 100, 100); })));
  EXPECT_FALSE(changed(*screen([](int, int) { return Rgb(104, 104, 104); })));
  EXPECT_TRUE(changed(*screen(
      [](int x, int y) { return x == 3 && y == 7 ? Rgb(105, 105, 105) : Rgb(104, 104, 104); })));
  // One pixel gone from black to white in a box of a hundred: 2.55 on average, kept; two not.
  EXPECT_FALSE(changed(*screen(
      [](int x, int y) { return x == 0 && y == 0 ? Rgb(255, 255, 255) : Rgb(100, 100, 100); })));
  EXPECT_TRUE(
      changed(*screen([](int x, int) { return x < 2 ? Rgb(255, 255, 255) : Rgb(100, 100, 100); })));
  // What changed outside the box does not count.
  const ImagePtr same = screen([](int, int) { return Rgb(100, 100, 100); });
  same->pixels[0] = 0xFFFFFF;
  EXPECT_FALSE(changed(*same));
  // A box no longer on the screen, or of no pixels, cannot be vouched for.
  EXPECT_TRUE(ScreenChanged(*taken, {200, 50}, box, *same, screen_place));
  EXPECT_TRUE(changed(*same, {5, 5, 0, 10}));
  EXPECT_TRUE(changed(*same, {45, 5, 10, 10}));
  // A box part off the screenshot is compared where it is on it.
  EXPECT_FALSE(changed(*same, {-5, -5, 10, 10}));
}

TEST(ScreenClick, APixelIsFoundInTheStreamThatHoldsIt) {
  // Two monitors side by side, the second starting at 512, in the desktop's logical space.
  const std::vector<ScreenStream> two = {{51, 0, 0, 512, 768}, {52, 512, 0, 512, 768}};
  const struct {
    std::vector<ScreenStream> streams;
    int width, height, x, y;
    std::optional<std::pair<uint32_t, std::pair<double, double>>> point;
  } cases[] = {
      {two, 1024, 768, 100, 200, {{51, {100, 200}}}},
      {two, 1024, 768, 700, 300, {{52, {188, 300}}}},
      {two, 1024, 768, 512, 0, {{52, {0, 0}}}},
      // A desktop scaled by two: the screenshot in the monitors' own pixels.
      {two, 2048, 1536, 1400, 301, {{52, {188, 150.5}}}},
      // A monitor left of the main one, and one lower than the other: a gap holds no stream.
      {{{7, -1024, 0, 1024, 768}, {8, 0, 0, 1024, 768}}, 2048, 768, 1000, 10, {{7, {1000, 10}}}},
      {{{7, 0, 300, 512, 468}, {8, 512, 0, 512, 768}}, 1024, 768, 100, 100, std::nullopt},
      {{}, 1024, 768, 1, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<StreamPoint> point = StreamPointOf(c.streams, c.width, c.height, c.x, c.y);
    ASSERT_EQ(point.has_value(), c.point.has_value()) << c.x << ", " << c.y;
    if (!point) continue;
    EXPECT_EQ(point->node, c.point->first);
    EXPECT_DOUBLE_EQ(point->x, c.point->second.first);
    EXPECT_DOUBLE_EQ(point->y, c.point->second.second);
  }
}

}  // namespace
