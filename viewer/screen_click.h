// Acting on the screen a screenshot was taken of: clicking the word the cursor is on
// (viewer/explore.h's ClickTarget) on the real screen, but only while the screen still shows
// what the screenshot showed there.
//
// Before anything is pressed the screen is taken again, and the part of it where the word's box
// (or the cell's) lies is compared with the screenshot's pixels there, grey against grey: each
// pixel's grey is (299 r + 587 g + 114 b + 500) / 1000 in whole numbers, 0 to 255, and the
// screen has changed when the mean absolute difference of the greys over the box is above
// kScreenTolerance grey levels, or when any of the box is no longer on the screen. A screen taken
// twice with nothing on it changed is the same to the last pixel (X11 and the desktop portals
// both give lossless pictures), so the tolerance is only for what changes all the time without
// meaning anything: a text cursor one pixel wide blinking across a cell of the first grid over a
// 1920 x 1080 screen (120 x 90 pixels, 90 of them from black to white: a mean of 2.1) stays
// under it. What matters goes over it: one letter redrawn in a word's box of 60 x 16 pixels
// moves the mean by about ten, another word or a button lit up under the pointer by tens.
//
// Where the desktop moves the pointer through its RemoteDesktop portal (Wayland), a point is
// given in the logical coordinates of a screen-cast stream, one stream a monitor, each with
// its position and size in the desktop's logical space. The screenshot covers the union of the
// streams' rectangles: its pixel (x, y) is the logical point (L + x * LW / W, T + y * LH / H),
// with L, T, LW, LH the union's left, top, width and height and W x H the screenshot's size
// (the same numbers when the desktop is not scaled); the stream is the one whose rectangle
// holds that point, and the point is given relative to its top-left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "viewer/explore.h"
#include "viewer/sonigraf.h"

enum class ClickKind { kClick, kDoubleClick, kRightClick };

// "Clicking OK", "Double-clicking OK", "Right-clicking OK"; for a cell without words
// "Clicking column 5, row 3".
std::string ClickingText(ClickKind kind, const ClickSpot& spot);

constexpr const char* kOnlyScreenshotClickedText = "Only a screenshot can be clicked.";
constexpr const char* kNoClickingText = "Clicking on the screen is not available on this desktop";
constexpr const char* kScreenChangedText = "The screen has changed. Take a new screenshot.";
constexpr const char* kWholeScreenOnlyText = "Only the whole screen can be taken on this desktop.";

// The most the greys may differ on average, in grey levels, for the screen to be the same.
constexpr int kScreenTolerance = 4;

// A pixel's grey, 0 to 255.
int Grey(uint32_t pixel);

// True when `screen`, the whole screen taken again with its top-left pixel at the screen's
// point `screen_place`, differs from `taken` (a screenshot whose top-left pixel lay at
// `taken_place`) over the box `box` of `taken`.
bool ScreenChanged(const Image& taken, ScreenPlace taken_place, const PixelBox& box,
                   const Image& screen, ScreenPlace screen_place);

// A monitor's screen-cast stream: its node and rectangle in the desktop's logical space.
struct ScreenStream {
  uint32_t node = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// A point in a stream's logical coordinates.
struct StreamPoint {
  uint32_t node = 0;
  double x = 0, y = 0;
};

// Where the screenshot's pixel (x, y) is, for a screenshot of width x height pixels of the
// streams' union; nothing when no stream holds it.
std::optional<StreamPoint> StreamPointOf(const std::vector<ScreenStream>& streams, int32_t width,
                                         int32_t height, int32_t x, int32_t y);
