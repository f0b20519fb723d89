// Colours named in plain words, the same on every machine: few names, no "dark orchid".
//
// From a colour's 8-bit red r, green g and blue b: M = max(r, g, b), m = min(r, g, b),
// c = M - m.
// - When c < 32 the colour is a grey: M < 48 "black", M < 112 "dark grey", M < 176 "grey",
//   M < 232 "light grey", otherwise "white".
// - Otherwise its hue h in degrees, in double precision: when M = r, h = 60 * (g - b) / c, plus
//   360 when negative; else when M = g, h = 120 + 60 * (b - r) / c; else h = 240 + 60 * (r - g)
//   / c. The base name: h < 15 red, < 45 orange, < 70 yellow, < 160 green, < 195 cyan, < 255
//   blue, < 315 purple, < 345 pink, otherwise red.
// - Then: an orange with M < 176 is "brown", with no further word. Otherwise "dark " goes before
//   the name when M < 144, and "light " when M >= 200 and m >= 128 - except that a light red is
//   "pink" (and a light pink stays "light pink").
// So (255, 192, 203) is "pink", (128, 0, 128) "dark purple", (135, 206, 235) "light blue",
// (139, 69, 19) "brown", (128, 128, 0) "dark yellow", (0, 128, 128) "dark cyan" and
// (192, 192, 192) "light grey".
//
// A colour's family is its name without "dark " or "light ": light blue is blue, dark grey is
// grey; brown stays brown and pink stays pink. Families are listed in a fixed order, which also
// settles ties when colours are counted.
#pragma once

#include <cstdint>
#include <string>

enum class ColourFamily : int {
  kBlack,
  kGrey,
  kWhite,
  kRed,
  kOrange,
  kBrown,
  kYellow,
  kGreen,
  kCyan,
  kBlue,
  kPurple,
  kPink,
};
constexpr int kColourFamilyCount = 12;

struct NamedColour {
  ColourFamily family;
  std::string name;  // with "dark " or "light " where it has one
};

NamedColour NameColour(int red, int green, int blue);

// The name of a pixel word's colour (red in bits 16-23, green 8-15, blue 0-7).
std::string ColourName(uint32_t pixel);

// "blue", "brown", ...
const char* FamilyName(ColourFamily family);
