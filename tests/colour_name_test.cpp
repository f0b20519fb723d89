// Colour names: every rule of the table on both sides of its boundary.
#include "image/colour_name.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

TEST(ColourName, EveryRuleOnBothSidesOfItsBoundary) {
  struct Case {
    int r, g, b;
    const char* name;
    ColourFamily family;
  } cases[] = {
      // Greys: the spread below 32, by the brightest channel.
      {47, 47, 47, "black", ColourFamily::kBlack},
      {48, 40, 30, "dark grey", ColourFamily::kGrey},
      {111, 111, 111, "dark grey", ColourFamily::kGrey},
      {112, 112, 112, "grey", ColourFamily::kGrey},
      {175, 175, 175, "grey", ColourFamily::kGrey},
      {176, 176, 176, "light grey", ColourFamily::kGrey},
      {231, 231, 231, "light grey", ColourFamily::kGrey},
      {232, 232, 232, "white", ColourFamily::kWhite},
      {100, 100, 131, "grey", ColourFamily::kGrey},       // spread 31
      {100, 100, 132, "dark blue", ColourFamily::kBlue},  // spread 32: a hue (240), dark
      // The hues, each boundary at exactly its value and just below.
      {200, 49, 0, "red", ColourFamily::kRed},         // 14.7
      {200, 50, 0, "orange", ColourFamily::kOrange},   // 15
      {200, 149, 0, "orange", ColourFamily::kOrange},  // 44.7
      {200, 150, 0, "yellow", ColourFamily::kYellow},  // 45
      {201, 240, 0, "yellow", ColourFamily::kYellow},  // 69.75
      {200, 240, 0, "green", ColourFamily::kGreen},    // 70
      {0, 240, 159, "green", ColourFamily::kGreen},    // 159.75
      {0, 240, 160, "cyan", ColourFamily::kCyan},      // 160
      {0, 181, 240, "cyan", ColourFamily::kCyan},      // 194.75
      {0, 180, 240, "blue", ColourFamily::kBlue},      // 195
      {59, 0, 240, "blue", ColourFamily::kBlue},       // 254.75
      {60, 0, 240, "purple", ColourFamily::kPurple},   // 255
      {240, 0, 181, "purple", ColourFamily::kPurple},  // 314.75
      {240, 0, 180, "pink", ColourFamily::kPink},      // 315
      {240, 0, 61, "pink", ColourFamily::kPink},       // 344.75
      {240, 0, 60, "red", ColourFamily::kRed},         // 345
      {200, 200, 0, "yellow", ColourFamily::kYellow},  // red and green equal: red's formula
      // An orange below 176 is brown, and nothing more.
      {175, 100, 0, "brown", ColourFamily::kBrown},
      {100, 60, 0, "brown", ColourFamily::kBrown},
      {176, 100, 0, "orange", ColourFamily::kOrange},
      // Dark below 144.
      {143, 0, 0, "dark red", ColourFamily::kRed},
      {144, 0, 0, "red", ColourFamily::kRed},
      // Light from 200 with the darkest channel from 128; a light red is pink.
      {128, 128, 199, "blue", ColourFamily::kBlue},
      {128, 128, 200, "light blue", ColourFamily::kBlue},
      {127, 127, 200, "blue", ColourFamily::kBlue},
      {255, 128, 128, "pink", ColourFamily::kPink},
      {255, 128, 200, "light pink", ColourFamily::kPink},
      {255, 127, 127, "red", ColourFamily::kRed},
      // The examples everyone checks first.
      {255, 192, 203, "pink", ColourFamily::kPink},
      {128, 0, 128, "dark purple", ColourFamily::kPurple},
      {135, 206, 235, "light blue", ColourFamily::kBlue},
      {139, 69, 19, "brown", ColourFamily::kBrown},
      {128, 128, 0, "dark yellow", ColourFamily::kYellow},
      {0, 128, 128, "dark cyan", ColourFamily::kCyan},
      {192, 192, 192, "light grey", ColourFamily::kGrey},
  };
  for (const Case& c : cases) {
    const NamedColour named = NameColour(c.r, c.g, c.b);
    EXPECT_EQ(named.name, c.name) << c.r << ", " << c.g << ", " << c.b;
    EXPECT_EQ(named.family, c.family) << c.r << ", " << c.g << ", " << c.b;
    EXPECT_EQ(ColourName(Rgb(uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)) | 0xAB000000u), c.name)
        << "the top byte is not read";
  }
  EXPECT_STREQ(FamilyName(ColourFamily::kBrown), "brown");
}
