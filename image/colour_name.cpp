/*
 * Names a colour in two steps: near-greys go by brightness alone, everything else by hue, whose
 * family is then adjusted for how bright and how pale the colour is.
 */
#include "image/colour_name.h"

#include <algorithm>

namespace {

// Indexed by the enum's value, so the order must match ColourFamily; a missing entry would be a
// null pointer.
const char* const kFamilyNames[kColourFamilyCount] = {
    "black",  "grey",  "white", "red",  "orange", "brown",
    "yellow", "green", "cyan",  "blue", "purple", "pink",
};

ColourFamily GreyFamily(int brightest) {
  if (brightest < 48) return ColourFamily::kBlack;
  if (brightest < 232) return ColourFamily::kGrey;
  return ColourFamily::kWhite;
}

// The limits 48 and 232 must stay equal to GreyFamily's, or a colour's name and family would
// disagree.
std::string GreyName(int brightest) {
  if (brightest < 48) return "black";
  if (brightest < 112) return "dark grey";
  if (brightest < 176) return "grey";
  if (brightest < 232) return "light grey";
  return "white";
}

ColourFamily HueFamily(double hue) {
  if (hue < 15) return ColourFamily::kRed;
  if (hue < 45) return ColourFamily::kOrange;
  if (hue < 70) return ColourFamily::kYellow;
  if (hue < 160) return ColourFamily::kGreen;
  if (hue < 195) return ColourFamily::kCyan;
  if (hue < 255) return ColourFamily::kBlue;
  if (hue < 315) return ColourFamily::kPurple;
  if (hue < 345) return ColourFamily::kPink;
  return ColourFamily::kRed;
}

}  // namespace

NamedColour NameColour(int red, int green, int blue) {
  const int brightest = std::max({red, green, blue});
  const int darkest = std::min({red, green, blue});
  const int chroma = brightest - darkest;
  // Past this test chroma is at least 32, so the divisions below are never by zero.
  if (chroma < 32) return {GreyFamily(brightest), GreyName(brightest)};

  double hue;
  if (brightest == red) {
    hue = 60.0 * double(green - blue) / double(chroma);
    // For (255, 192, 203) the hue is 60 * -11 / 63, about -10.5, so 349.5: red, which the light
    // test below turns into pink.
    if (hue < 0) hue += 360.0;
  } else if (brightest == green) {
    hue = 120.0 + 60.0 * double(blue - red) / double(chroma);
  } else {
    hue = 240.0 + 60.0 * double(red - green) / double(chroma);
  }
  ColourFamily family = HueFamily(hue);
  // Tested before the dark rule: (139, 69, 19) has hue 25 and brightest 139, and would otherwise
  // be "dark orange".
  if (family == ColourFamily::kOrange && brightest < 176) {
    return {ColourFamily::kBrown, FamilyName(ColourFamily::kBrown)};
  }
  if (brightest < 144) return {family, std::string("dark ") + FamilyName(family)};
  if (brightest >= 200 && darkest >= 128) {
    // A light red is what everyone calls pink.
    if (family == ColourFamily::kRed) return {ColourFamily::kPink, FamilyName(ColourFamily::kPink)};
    return {family, std::string("light ") + FamilyName(family)};
  }
  return {family, FamilyName(family)};
}

std::string ColourName(uint32_t pixel) {
  return NameColour(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)).name;
}

const char* FamilyName(ColourFamily family) {
  return kFamilyNames[int(family)];
}
