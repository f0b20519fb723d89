// The viewer's plain parts: the title, taking a path, the Braille banner and the icon, and the
// command line handed to a running window.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sound/preferences.h"
#include "viewer/banner.h"
#include "viewer/braille.h"
#include "viewer/command_line.h"
#include "viewer/icon.h"
#include "viewer/listening_text.h"
#include "viewer/saving.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

TEST(Title, ShowsTheFileNamePartOfThePath) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"C:\\pictures\\Cat.JPG", "Sonigraf - [Cat.JPG]"},
      {"dir/sub\\img.tga", "Sonigraf - [img.tga]"},  // both separators, the last wins
      {"a\\b/c.tga", "Sonigraf - [c.tga]"},
      {"img.tga", "Sonigraf - [img.tga]"},
      {"/img.tga", "Sonigraf - [/img.tga]"},  // the first character is never a separator
      {"\\\\x", "Sonigraf - [x]"},
      {"dir/", "Sonigraf - []"},
      {"", "Sonigraf - []"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleText(FileNamePart(c.path)), c.title) << c.path;
}

TEST(SoundSaving, OffersThePicturesNameAsAWavFileInTheLastFolder) {
  struct Case {
    const char* last_path;
    const char* picture_name;
    const char* offered;
  } cases[] = {
      {"/home/ann/pictures/gradient.tga", "gradient.tga", "/home/ann/pictures/gradient.wav"},
      {"cat.JPG", "cat.JPG", "cat.wav"},
      {"my.pictures/a.b.jpg", "a.b.jpg", "my.pictures/a.b.wav"},
      {"/tmp/missing.tga", "cat.jpg", "/tmp/cat.wav"},  // the last path was no picture
      {"dir/.tga", ".tga", "dir/.tga.wav"},             // the dot starts the name: no ending
      {"dir/noending", "noending", "dir/noending.wav"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuggestedSoundPath(c.last_path, c.picture_name), c.offered) << c.last_path;
  }
  EXPECT_EQ(SavedText("/home/ann/sounds/gradient.wav"), "Saved gradient.wav");
  EXPECT_EQ(SaveSoundErrorText("/x/y.wav"), "Error saving sound /x/y.wav\n");
}

TEST(CurrentPath, TakesPathsThatFitAndRefusesOthersWhole) {
  ASSERT_TRUE(SetCurrentPath("first.tga"));
  const std::string longest(999, 'a');
  ASSERT_TRUE(SetCurrentPath(longest));
  EXPECT_EQ(std::string(current_path), longest);

  ASSERT_TRUE(SetCurrentPath("kept.tga"));
  EXPECT_FALSE(SetCurrentPath(std::string(1000, 'a')));
  EXPECT_FALSE(SetCurrentPath(std::string("x.tga\0.jpg", 10)));
  EXPECT_EQ(std::string(current_path), "kept.tga");
}

namespace {

// "Sonigraf" in six-dot Braille: the capital sign, then s, o, n, i, g, r, a, f.
const std::vector<BrailleCell> kSonigraf = {
    BrailleDots({6}),          BrailleDots({2, 3, 4}), BrailleDots({1, 3, 5}),
    BrailleDots({1, 3, 4, 5}), BrailleDots({2, 4}),    BrailleDots({1, 2, 4, 5}),
    BrailleDots({1, 2, 3, 5}), BrailleDots({1}),       BrailleDots({1, 2, 4}),
};

}  // namespace

TEST(Braille, SpellsTheNameWithACapitalSign) {
  EXPECT_EQ(BrailleText("Sonigraf"), kSonigraf);
  EXPECT_EQ(BrailleText("sonigraf"),
            std::vector<BrailleCell>(kSonigraf.begin() + 1, kSonigraf.end()));
}

namespace {

// Reads the banner back the way a sighted reader of Braille would: finds every dot as a
// patch of non-white pixels, sorts the dots into rows and columns, pairs the columns into
// cells and tells raised (black) from flat (grey) dots. Knows nothing of how it was drawn.
std::vector<BrailleCell> ReadBanner(const Image& banner, std::string* trouble) {
  struct Dot {
    double x = 0, y = 0;
    int pixels = 0;
    uint32_t darkest = 0xFF;
  };
  const int width = banner.width, height = banner.height;
  auto level = [&](int x, int y) { return (banner.at(x, y) >> 8) & 0xFF; };  // green
  std::vector<int> label(size_t(width) * height, -1);
  std::vector<Dot> dots;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (label[size_t(y) * width + x] >= 0 || (banner.at(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      Dot dot;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      label[size_t(y) * width + x] = int(dots.size());
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        dot.x += px, dot.y += py, ++dot.pixels;
        dot.darkest = std::min(dot.darkest, level(px, py));
        const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (auto [nx, ny] : next) {
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          int& l = label[size_t(ny) * width + nx];
          if (l >= 0 || (banner.at(nx, ny) & 0xFFFFFF) == 0xFFFFFF) continue;
          l = int(dots.size());
          stack.push_back({nx, ny});
        }
      }
      dot.x /= dot.pixels, dot.y /= dot.pixels;
      dots.push_back(dot);
    }
  }
  // Rows and columns: dot centres that agree to within two pixels.
  auto line_of = [](std::vector<double>& lines, double at) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (std::abs(lines[i] - at) < 2) return int(i);
    lines.push_back(at);
    return int(lines.size() - 1);
  };
  std::vector<double> rows, columns;
  std::map<std::pair<int, int>, bool> raised;  // (column, row) -> raised
  for (const Dot& dot : dots) {
    if (dot.darkest > 0x40 && (dot.darkest < 0x90 || dot.darkest > 0xD0)) {
      *trouble = "a dot neither black nor grey";
      return {};
    }
    const int row = line_of(rows, dot.y), column = line_of(columns, dot.x);
    raised[{column, row}] = dot.darkest <= 0x40;
  }
  if (rows.size() != 3 || columns.size() % 2 != 0 || raised.size() != 3 * columns.size() ||
      dots.size() != raised.size()) {
    *trouble = "the dots do not form cells of 2 x 3";
    return {};
  }
  // Columns in order from the left; a cell's two columns are nearer each other than the
  // next cell's.
  std::vector<int> order(columns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return columns[a] < columns[b]; });
  std::vector<int> row_order = {0, 1, 2};
  std::sort(row_order.begin(), row_order.end(), [&](int a, int b) { return rows[a] < rows[b]; });
  std::vector<BrailleCell> cells;
  for (size_t c = 0; c + 1 < order.size(); c += 2) {
    const double inside = columns[order[c + 1]] - columns[order[c]];
    if (c + 2 < order.size() && columns[order[c + 2]] - columns[order[c + 1]] <= inside) {
      *trouble = "cells are not apart";
      return {};
    }
    BrailleCell cell = 0;
    for (int dot = 1; dot <= 6; ++dot) {
      const int column = order[c + (dot > 3)], row = row_order[(dot - 1) % 3];
      if (raised[{column, row}]) cell |= BrailleCell(1 << (dot - 1));
    }
    cells.push_back(cell);
  }
  return cells;
}

}  // namespace

TEST(Banner, ItsDotsSpellTheName) {
  const ImagePtr banner = DrawBanner();
  ASSERT_EQ(banner->width, 354);
  ASSERT_EQ(banner->height, 48);
  std::string trouble;
  EXPECT_EQ(ReadBanner(*banner, &trouble), kSonigraf) << trouble;
  // White ground all round the dots.
  for (int x = 0; x < banner->width; ++x) {
    EXPECT_EQ(banner->at(x, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(banner->at(x, banner->height - 1) & 0xFFFFFF, 0xFFFFFFu);
  }
}

// At every size the icon is the name's first letter, s, in Braille, read back as the banner
// is, on a tile whose corners are transparent and on which every dot lies whole.
TEST(Icon, ShowsTheFirstLetterInBrailleOnATile) {
  for (const int size : {48, 128, 256}) {
    const ImagePtr icon = DrawIcon(size);
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);
    std::string trouble;
    EXPECT_EQ(ReadBanner(*icon, &trouble), std::vector<BrailleCell>{kSonigraf[1]})
        << size << ": " << trouble;
    const int last = size - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
      EXPECT_EQ(icon->at(x, y) >> 24, 0u) << size << ": corner " << x << "," << y;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if ((icon->at(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
        ASSERT_EQ(icon->at(x, y) >> 24, 0xFFu) << size << ": dot pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(icon->at(size / 2, size / 16) >> 24, 0xFFu) << size << ": the tile's top edge";
  }
}

TEST(ListeningText, FactsAndWhereTheListenerIs) {
  SoundPlace sound;
  sound.length = 76800;
  sound.rate = 44100;
  sound.width = 320;
  sound.height = 240;
  const std::string facts = FactsText("cat.jpg", 320, 240, sound);
  EXPECT_EQ(facts, "cat.jpg: 320 by 240 pixels, 1.7 seconds");

  struct Case {
    SoundState state;
    size_t position;
    int32_t rate;
    std::string expected;
  } cases[] = {
      {SoundState::kPlaying, 0, 44100, "Row 1 of 240, 0.0 of 1.7 seconds"},
      {SoundState::kPlaying, 319, 44100, "Row 1 of 240, 0.0 of 1.7 seconds"},
      {SoundState::kPlaying, 320, 44100, "Row 2 of 240, 0.0 of 1.7 seconds"},
      {SoundState::kPaused, 17920, 22050, "Paused, row 57 of 240, 0.8 of 3.5 seconds"},
      {SoundState::kPlaying, 76799, 11025, "Row 240 of 240, 7.0 of 7.0 seconds"},
      {SoundState::kStopped, 0, 44100, "Stopped, " + facts},
      {SoundState::kNoSound, 0, 0, "Stopped, " + facts},
  };
  for (const Case& c : cases) {
    sound.state = c.state;
    sound.position = c.position;
    sound.rate = c.rate;
    EXPECT_EQ(WhereText(sound, facts), c.expected) << c.position;
  }
  EXPECT_EQ(WhereText(sound, ""), "No picture");

  // Tenths rounded half up, in whole numbers: 2205 samples at 44100 are exactly 0.05 s.
  EXPECT_EQ(SecondsText(2205, 44100), "0.1");
  EXPECT_EQ(SecondsText(2204, 44100), "0.0");
  EXPECT_EQ(SecondsText(size_t{1} << 28, 11025), "24347.9");
  EXPECT_EQ(SecondsText(100, 0), "0.0");
  EXPECT_EQ(FactsText("empty.tga", 0, 5, SoundPlace{}), "empty.tga: 0 by 5 pixels, 0.0 seconds");
}

TEST(ListeningText, TheScanSaysTheColumnBeingHeard) {
  // A 4000 x 3000 photo scanned as 85 columns of 689 samples at 44100.
  SoundPlace sound;
  sound.style = kStyleScan;
  sound.length = 85 * 689;
  sound.rate = 44100;
  sound.width = 85;
  sound.height = 64;
  sound.column_length = 689;
  const std::string facts = FactsText("cat.jpg", 4000, 3000, sound);
  EXPECT_EQ(facts, "cat.jpg: 4000 by 3000 pixels, 1.3 seconds");
  struct Case {
    SoundState state;
    size_t position;
    std::string expected;
  } cases[] = {
      {SoundState::kPlaying, 0, "Column 1 of 85, 0.0 of 1.3 seconds"},
      {SoundState::kPlaying, 688, "Column 1 of 85, 0.0 of 1.3 seconds"},
      {SoundState::kPlaying, 689, "Column 2 of 85, 0.0 of 1.3 seconds"},
      {SoundState::kPaused, 41 * 689 + 5, "Paused, column 42 of 85, 0.6 of 1.3 seconds"},
      {SoundState::kPlaying, 85 * 689 - 1, "Column 85 of 85, 1.3 of 1.3 seconds"},
      {SoundState::kStopped, 0, "Stopped, " + facts},
  };
  for (const Case& c : cases) {
    sound.state = c.state;
    sound.position = c.position;
    EXPECT_EQ(WhereText(sound, facts), c.expected) << c.position;
  }
}

// What a second start hands to the running window: its options in a fixed order, and the
// picture by its whole path after "--", which the window reads back as the same command line.
TEST(CommandLine, IsHandedOverWithThePicturesWholePath) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> forwarded;
  } cases[] = {
      {{"cat.jpg"}, {"--", "/home/ann/cat.jpg"}},
      {{"--read-text", "-", "--new-window"}, {"--read-text", "--", "/home/ann/-"}},
      {{"--", "-x.png"}, {"--", "/home/ann/-x.png"}},
      {{"/tmp/dog.png"}, {"--", "/tmp/dog.png"}},
      {{"--read-text", "--window", "--screenshot"}, {"--screenshot", "--window", "--read-text"}},
      {{"--paste"}, {"--paste"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const ViewerCommandLine line = ParseViewerCommandLine(c.arguments);
    ASSERT_EQ(line.action, ViewerCommandLine::Action::kRun);
    const std::vector<std::string> forwarded = ForwardedArguments(line, "/home/ann");
    EXPECT_EQ(forwarded, c.forwarded);
    const ViewerCommandLine again = ParseViewerCommandLine(forwarded);
    EXPECT_EQ(again.action, ViewerCommandLine::Action::kRun);
    EXPECT_EQ(again.screenshot, line.screenshot);
    EXPECT_EQ(again.window_alone, line.window_alone);
    EXPECT_EQ(again.paste, line.paste);
    EXPECT_EQ(again.read_text, line.read_text);
    EXPECT_FALSE(again.new_window);
  }
  EXPECT_EQ(ForwardedArguments(ParseViewerCommandLine({"a.png"}), "/"),
            (std::vector<std::string>{"--", "/a.png"}));
}
