// Pages read at any angle: a page turned by quarter turns and tilted is found, turned back and
// read as well as the same page lying straight; the words' boxes, in the picture's own pixels,
// are where the words were drawn; and a reading can be stopped while the page is being turned.
//
// The pages are drawn here, small enough that the table of angles (a reading of each case and of
// its straight page) stays quick: 128 cases, each its own test, which ctest runs side by side.
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/text_pictures.h"
#include "text/recognition.h"

namespace {

// Lines of about `per_line` characters of prose.
std::vector<std::string> ProseLines(size_t words, uint32_t seed, size_t per_line) {
  std::vector<std::string> lines(1);
  for (const std::string& word : ProseWords(words, seed)) {
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > per_line) {
      lines.emplace_back();
    }
    lines.back() += (lines.back().empty() ? "" : " ") + word;
  }
  return lines;
}

// A page of large serif type in one column.
TextPicture LargeTypePage() {
  TextPicture page{560, 440, 0xFFFFFF, false, {}};
  page.blocks.push_back({24, 22, 22, ProseLines(70, 11, 38), 0x101010, true});
  return page;
}

// A page of small sans-serif type in two columns.
TextPicture TwoColumnPage() {
  TextPicture page{600, 350, 0xFFFFFF, false, {}};
  page.blocks.push_back({20, 18, 15, ProseLines(60, 21, 30), 0x000000, false});
  page.blocks.push_back({310, 18, 15, ProseLines(60, 22, 30), 0x000000, false});
  return page;
}

// A letter: a page of DejaVu Sans type of `pixel_size` filling the upper half of its page, as a
// short letter fills its sheet. Tilted near 45 degrees to the right, the lines of its top-left
// part are the ones a skew search that shears the picture loses through the top edge.
TextPicture LetterPage(int pixel_size) {
  TextPicture page{600, 800, 0xFFFFFF, false, {}};
  const size_t per_line = size_t(560 / (pixel_size * 0.6));
  const size_t lines = size_t(400 / (pixel_size * 1.5));
  page.blocks.push_back({20, 18, pixel_size, ProseLines(lines * per_line / 6, 21, per_line)});
  return page;
}

// The pages of the table, by number: 0 large type, 1 two columns, 2 and 3 letters of small and
// larger type.
TextPicture TablePage(int page) {
  switch (page) {
    case 0:
      return LargeTypePage();
    case 1:
      return TwoColumnPage();
    default:
      return LetterPage(page == 2 ? 15 : 22);
  }
}

struct Reading {
  TextOutcome outcome = TextOutcome::kFailed;
  std::string text, tsv;
  std::vector<TextLine> lines;
  PageLay lay;
};

Reading Read(const Image& image, bool tsv = false) {
  TextRecognition recognition(image, 0);
  if (tsv) recognition.KeepTsv();
  Reading reading;
  reading.outcome = recognition.Run();
  reading.text = recognition.text();
  reading.tsv = recognition.tsv();
  reading.lines = recognition.lines();
  reading.lay = recognition.lay();
  return reading;
}

// The words that count: runs of letters and digits of three or more, in lower case.
std::vector<std::string> CountedWords(const std::string& text) {
  std::vector<std::string> words;
  for (std::string word : WordsOf(text)) {
    if (word.size() < 3) continue;
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    words.push_back(word);
  }
  return words;
}

// The share of the words read from the straight page that are among those read from the turned
// one, each counted as often as it occurs.
double ShareRead(const std::string& straight, const std::string& turned) {
  const std::vector<std::string> wanted = CountedWords(straight);
  if (wanted.empty()) return 0.0;
  const size_t missing = WordsMissing(wanted, CountedWords(turned)).size();
  return double(wanted.size() - missing) / double(wanted.size());
}

// The straight page's reading, once per test program for each page.
const Reading& StraightReading(int page) {
  static std::map<int, Reading> readings;
  auto found = readings.find(page);
  if (found == readings.end()) {
    const ImagePtr image = DrawTextPicture(TablePage(page));
    found = readings.emplace(page, Read(*image)).first;
  }
  return found->second;
}

struct AngleCase {
  int page;  // as TablePage numbers them
  int quarter_turns;
  double skew;
};

std::string CaseName(const ::testing::TestParamInfo<AngleCase>& info) {
  static const char* const kTurns[] = {"Upright", "Right", "UpsideDown", "Left"};
  static const char* const kPages[] = {"LargeType", "TwoColumns", "SmallLetter", "LargeLetter"};
  std::ostringstream name;
  name << kPages[info.param.page] << "_" << kTurns[info.param.quarter_turns] << "_"
       << (info.param.skew < 0 ? "Minus" : "Plus") << int(std::fabs(info.param.skew) * 10);
  return name.str();
}

std::vector<AngleCase> AngleCases() {
  std::vector<AngleCase> cases;
  for (int page = 0; page < 2; ++page) {
    for (int quarter_turns = 0; quarter_turns < 4; ++quarter_turns) {
      for (const double skew : {0.0, 1.5, -1.5, 3.0, -3.0, 5.0, -5.0, 10.0, -10.0, 20.0, -20.0,
                                30.0, -30.0, 44.0, -44.0}) {
        cases.push_back({page, quarter_turns, skew});
      }
    }
  }
  // Letters tilted near 45 degrees either way, in both sizes of type.
  for (int page = 2; page < 4; ++page) {
    for (const double skew : {43.0, -43.0, 44.0, -44.0}) cases.push_back({page, 0, skew});
  }
  return cases;
}

class TextPageAtAnAngle : public ::testing::TestWithParam<AngleCase> {};

// The page, turned clockwise by its quarter turns and skew about its centre onto a white canvas,
// is found lying as it was turned, and reads at least 95 percent of the words of three or more
// letters that the straight page reads.
TEST_P(TextPageAtAnAngle, IsTurnedBackAndReadAsTheStraightPage) {
  const AngleCase c = GetParam();
  const Reading& straight = StraightReading(c.page);
  ASSERT_EQ(straight.outcome, TextOutcome::kRead);
  ASSERT_GE(CountedWords(straight.text).size(), 50u) << straight.text;

  const ImagePtr drawn = DrawTextPicture(TablePage(c.page));
  const ImagePtr turned = TurnedPicture(*drawn, 90.0 * c.quarter_turns + c.skew);
  const Reading reading = Read(*turned);
  ASSERT_EQ(reading.outcome, TextOutcome::kRead);
  EXPECT_EQ(reading.lay.quarter_turns, c.quarter_turns);
  EXPECT_NEAR(reading.lay.skew_degrees, c.skew, 0.3);
  const double share = ShareRead(straight.text, reading.text);
  RecordProperty("share_read", std::to_string(share));
  EXPECT_GE(share, 0.95) << "read:\n" << reading.text << "\nstraight:\n" << straight.text;
}

INSTANTIATE_TEST_SUITE_P(Angles, TextPageAtAnAngle, ::testing::ValuesIn(AngleCases()), CaseName);

// How the page lay is told in whole quarter turns and, from 2 degrees, whole degrees of tilt.
TEST(TextPageLay, NamesTheQuarterTurnAndATiltOfTwoDegreesOrMore) {
  const struct {
    PageLay lay;
    const char* text;
  } cases[] = {
      {{0, 0.0}, ""},
      {{0, 1.9}, ""},
      {{0, -1.99}, ""},
      {{0, 2.0}, "The page was tilted 2 degrees to the right."},
      {{0, -12.4}, "The page was tilted 12 degrees to the left."},
      {{0, 44.6}, "The page was tilted 45 degrees to the right."},
      {{2, 0.3}, "The page was upside down."},
      {{2, 3.2}, "The page was upside down and tilted 3 degrees to the right."},
      {{1, 0.0}, "The page was turned a quarter to the right."},
      {{3, -1.5}, "The page was turned a quarter to the left."},
      {{3, -10.0}, "The page was turned a quarter to the left and tilted 10 degrees to the left."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lay.quarter_turns) + " " + std::to_string(c.lay.skew_degrees));
    EXPECT_EQ(PageLayText(c.lay), c.text);
  }
}

// The area two boxes share over the area they cover together.
double Overlap(const TextWord& a, const TextWord& b) {
  const double left = std::max(a.left, b.left),
               right = std::min(a.left + a.width, b.left + b.width);
  const double top = std::max(a.top, b.top), bottom = std::min(a.top + a.height, b.top + b.height);
  if (right <= left || bottom <= top) return 0.0;
  const double shared = (right - left) * (bottom - top);
  return shared / (double(a.width) * a.height + double(b.width) * b.height - shared);
}

std::vector<TextWord> AllWords(const std::vector<TextLine>& lines) {
  std::vector<TextWord> words;
  for (const TextLine& line : lines)
    words.insert(words.end(), line.words.begin(), line.words.end());
  return words;
}

// Every word read from a straight page has its box where the word was drawn: the box holds the
// middle of the ink the font gives the word, lies within that ink (give or take the antialiasing's
// pixel) and spans most of its width (Tesseract's boxes leave out the dots of i and j, and its
// thresholding the faintest edge pixels); and the lines read are the lines drawn, in order.
TEST(TextBoxes, AreWhereTheWordsWereDrawn) {
  const TextPicture page = TwoColumnPage();
  const ImagePtr image = DrawTextPicture(page);
  const Reading reading = Read(*image);
  ASSERT_EQ(reading.outcome, TextOutcome::kRead);
  const std::vector<WordPlace> places = WordPlaces(page);
  std::vector<bool> used(places.size(), false);
  size_t matched = 0, words = 0;
  std::vector<int> line_of;  // the drawn line of each line read
  for (const TextLine& line : reading.lines) {
    ASSERT_FALSE(line.words.empty());
    int drawn_line = -1;  // the drawn line of the line's first word found
    for (const TextWord& word : line.words) {
      ++words;
      // The drawn word of the same letters that the box holds the middle of.
      const auto place = std::find_if(places.begin(), places.end(), [&](const WordPlace& p) {
        const double x = (p.left + p.right) / 2, y = (p.top + p.bottom) / 2;
        return !used[size_t(&p - places.data())] && word.text.find(p.word) != std::string::npos &&
               x > word.left && x < word.left + word.width && y > word.top &&
               y < word.top + word.height;
      });
      if (place == places.end()) continue;
      used[size_t(place - places.begin())] = true;
      ++matched;
      SCOPED_TRACE(word.text);
      // Within the drawn ink, a pixel of antialiasing around it, and as wide but for its edges.
      EXPECT_GE(word.left, place->left - 1.0);
      EXPECT_GE(word.top, place->top - 1.0);
      EXPECT_LE(word.left + word.width, place->right + 1.0);
      EXPECT_LE(word.top + word.height, place->bottom + 1.0);
      EXPECT_GE(word.width, place->right - place->left - 3.0);
      if (drawn_line < 0) {
        drawn_line = place->line;
        line_of.push_back(drawn_line);
      }
      EXPECT_EQ(place->line, drawn_line) << "a line read holds words of two lines drawn";
    }
  }
  EXPECT_GE(matched, places.size() * 95 / 100);
  EXPECT_GE(matched, words * 95 / 100);
  // Reading order: the first column's lines, then the second's.
  EXPECT_TRUE(std::is_sorted(line_of.begin(), line_of.end()));
}

// Frames around words, as a dialog's buttons have, are lines to Tesseract whose words are only
// spaces (the TSV keeps their rows, as the command writes them); the lines kept hold words to
// read, and the framed words are among them.
TEST(TextBoxes, FramesAroundWordsAreNoWords) {
  TextPicture dialog{640, 480, 0xFFFFFF, false, {}};
  dialog.blocks.push_back({40, 175, 20, {"The document has changes that are not saved"}});
  dialog.blocks.push_back({410, 372, 22, {"OK"}});
  dialog.blocks.push_back({500, 372, 22, {"Cancel"}});
  const ImagePtr image = DrawTextPicture(dialog);
  // A one-pixel grey frame around each button.
  for (const auto [left, top, right, bottom] :
       {std::array{385, 360, 465, 410}, std::array{485, 360, 590, 410}}) {
    for (int x = left; x <= right; ++x)
      image->pixels[size_t(top * 640 + x)] = image->pixels[size_t(bottom * 640 + x)] = 0xFF666666;
    for (int y = top; y <= bottom; ++y)
      image->pixels[size_t(y * 640 + left)] = image->pixels[size_t(y * 640 + right)] = 0xFF666666;
  }
  const Reading reading = Read(*image, true);
  ASSERT_EQ(reading.outcome, TextOutcome::kRead);
  EXPECT_NE(reading.tsv.find("\t \n"), std::string::npos) << "no frame read as a word of spaces";
  std::vector<std::string> words;
  for (const TextLine& line : reading.lines) {
    ASSERT_FALSE(line.words.empty());
    for (const TextWord& word : line.words) {
      EXPECT_NE(word.text.find_first_not_of(" \n"), std::string::npos) << "a blank word";
      words.push_back(word.text);
    }
  }
  EXPECT_TRUE(WordsMissing({"OK", "Cancel", "document"}, words).empty())
      << testing::PrintToString(words);
}

// A turned page's boxes are turned back into the picture's own pixels: each word's box lies over
// the box of the same word read from the straight page, carried into the turned picture by the
// turn that made it (the smallest box around its corners), sharing at least half their area.
// The TSV gives the same boxes, and the page's own row the whole picture.
TEST(TextBoxes, OfATurnedPageAreInThePicturesOwnPixels) {
  const TextPicture page = LargeTypePage();
  const ImagePtr drawn = DrawTextPicture(page);
  const Reading straight = Read(*drawn);
  const std::vector<TextWord> straight_words = AllWords(straight.lines);
  ASSERT_GE(straight_words.size(), 50u);
  for (const double degrees : {90.0, 10.0, 190.0}) {
    SCOPED_TRACE(degrees);
    const ImagePtr turned = TurnedPicture(*drawn, degrees);
    const Reading reading = Read(*turned, true);
    ASSERT_EQ(reading.outcome, TextOutcome::kRead);
    const std::vector<TextWord> words = AllWords(reading.lines);
    // The turn that made the picture, as Qt turned it.
    const QTransform turn =
        QImage::trueMatrix(QTransform().rotate(degrees), drawn->width, drawn->height);
    std::vector<bool> used(words.size(), false);
    size_t overlapping = 0;
    for (const TextWord& word : straight_words) {
      const QRectF carried = turn.mapRect(QRectF(word.left, word.top, word.width, word.height));
      const TextWord expected{word.text, int32_t(std::floor(carried.left())),
                              int32_t(std::floor(carried.top())),
                              int32_t(std::ceil(carried.right()) - std::floor(carried.left())),
                              int32_t(std::ceil(carried.bottom()) - std::floor(carried.top()))};
      for (size_t i = 0; i < words.size(); ++i) {
        if (used[i] || words[i].text != word.text || Overlap(words[i], expected) < 0.5) continue;
        used[i] = true;
        ++overlapping;
        break;
      }
    }
    EXPECT_GE(overlapping, straight_words.size() * 9 / 10);

    // The TSV's word rows (level 5) hold the same boxes, and the page row the picture's size.
    std::istringstream tsv(reading.tsv);
    std::string row;
    ASSERT_TRUE(std::getline(tsv, row));
    EXPECT_EQ(row + "\n", kTsvHeading);
    size_t word = 0;
    while (std::getline(tsv, row)) {
      std::vector<std::string> columns;
      std::istringstream cells(row);
      for (std::string cell; std::getline(cells, cell, '\t');) columns.push_back(cell);
      ASSERT_GE(columns.size(), 11u) << row;
      const std::string box = columns[6] + " " + columns[7] + " " + columns[8] + " " + columns[9];
      if (columns[0] == "1") {
        EXPECT_EQ(box,
                  "0 0 " + std::to_string(turned->width) + " " + std::to_string(turned->height));
      } else if (columns[0] == "5" && columns.size() == 12 && !columns[11].empty()) {
        ASSERT_LT(word, words.size());
        const TextWord& w = words[word++];
        EXPECT_EQ(columns[11], w.text);
        EXPECT_EQ(box, std::to_string(w.left) + " " + std::to_string(w.top) + " " +
                           std::to_string(w.width) + " " + std::to_string(w.height));
      }
    }
    EXPECT_EQ(word, words.size());
  }
}

// Cancel reaches a reading while its page is being turned, as it does during recognition: the
// turning stops and Tesseract never starts (the progress never passes the turning's share).
TEST(TextRecognition, CancelStopsTheTurningOfAPage) {
  const ImagePtr photo = DrawPhotographedPage(4000, 3000, 10.0);
  TextRecognition reading(*photo, 0);
  std::atomic<bool> ended{false};
  TextOutcome outcome = TextOutcome::kRead;
  std::thread thread([&] {
    outcome = reading.Run();
    ended.store(true);
  });
  std::vector<int> seen;
  while (!ended.load()) {
    const int progress = reading.Progress();
    if (seen.empty() || seen.back() != progress) seen.push_back(progress);
    if (progress > 0 && !reading.cancelled()) reading.Cancel();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  thread.join();
  EXPECT_EQ(outcome, TextOutcome::kCancelled);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_GT(seen[1], 0);
  for (const int progress : seen) {
    EXPECT_TRUE(progress < kTurningPercent || progress == 100) << progress;
  }
  EXPECT_EQ(reading.text(), "");
}

}  // namespace
