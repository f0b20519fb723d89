// Programs' windows drawn here at a screen's size of type (13-pixel DejaVu Sans, an x-height of
// 7 pixels): light type on a dark theme, a selection's white on blue and grey type on white
// are read, each stand-alone label its own line in reading order, every word's box in the
// picture's own pixels; an icon, a close box, bullets and frames give no words.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/text_pictures.h"
#include "text/label_reading.h"
#include "text/recognition.h"

namespace {

struct Written {
  int x, baseline;
  std::string text;
  uint32_t ink;
  bool bold = false;
};

QColor Colour(uint32_t rgb) {
  return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

// A window drawn as a program draws it: grounds, frames, marks, and labels in 13-pixel type.
struct Screen {
  int width, height;
  uint32_t desktop;
  std::vector<std::pair<QRect, uint32_t>> grounds;  // filled in order
  std::vector<std::pair<QRect, uint32_t>> frames;   // one-pixel outlines
  std::vector<Written> labels;
  std::vector<QRect> marks;  // where the marks that are no words were drawn
  std::vector<std::function<void(QPainter&)>> drawings;

  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const Written& label : labels) {
      for (const std::string& word : WordsOf(label.text)) words.push_back(word);
    }
    return words;
  }

  ImagePtr Draw() const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Colour(desktop));
    QPainter painter(&image);
    for (const auto& [rect, colour] : grounds) painter.fillRect(rect, Colour(colour));
    for (const auto& [rect, colour] : frames) {
      painter.setPen(Colour(colour));
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& drawing : drawings) drawing(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Written& label : labels) {
      QFont font("DejaVu Sans");
      font.setPixelSize(13);
      font.setBold(label.bold);
      painter.setFont(font);
      painter.setPen(Colour(label.ink));
      painter.drawText(label.x, label.baseline, QString::fromStdString(label.text));
    }
    painter.end();
    ImagePtr picture = image_create(width, height);
    for (int y = 0; y < height; ++y) {
      const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      std::copy(line, line + width, picture->pixels.get() + size_t(y) * size_t(width));
    }
    return picture;
  }
};

// A music player in a dark theme: light grey type on dark grey, a selected row's white on
// blue; an icon, a close box and a maximise box, bullets before the names of a list, and
// buttons in frames.
Screen DarkPlayer() {
  Screen s{640, 360, 0x202124, {}, {}, {}, {}, {}};
  s.grounds = {{QRect(20, 20, 600, 320), 0x2D2D30}, {QRect(20, 20, 600, 28), 0x3C3C3C},
               {QRect(250, 96, 200, 20), 0x2F6FDB}, {QRect(250, 270, 80, 28), 0x3A3A3A},
               {QRect(350, 270, 80, 28), 0x3A3A3A}, {QRect(450, 270, 80, 28), 0x3A3A3A}};
  s.frames = {{QRect(250, 270, 80, 28), 0x777777},
              {QRect(350, 270, 80, 28), 0x777777},
              {QRect(450, 270, 80, 28), 0x777777}};
  s.labels = {{270, 39, "Music player", 0xE8E8E8, true},
              {40, 72, "File", 0xCFCFCF},
              {80, 72, "Edit", 0xCFCFCF},
              {120, 72, "View", 0xCFCFCF},
              {162, 72, "Help", 0xCFCFCF},
              {122, 111, "Albums", 0xD0D0D0},
              {122, 133, "Artists", 0xD0D0D0},
              {122, 155, "Playlists", 0xD0D0D0},
              {256, 111, "Morning walk", 0xFFFFFF},
              {256, 133, "Evening rain", 0xD0D0D0},
              {256, 155, "Quiet harbour", 0xD0D0D0},
              {250, 205, "Now playing the second song of the album", 0xBDBDBD},
              {250, 224, "recorded live at the old town hall", 0xBDBDBD},
              {274, 289, "Play", 0xEEEEEE},
              {368, 289, "Pause", 0xEEEEEE},
              {474, 289, "Stop", 0xEEEEEE}};
  // The close box and the maximise box at the title bar's end, the icon, the bullets.
  s.marks = {QRect(596, 29, 10, 10), QRect(576, 29, 10, 10), QRect(40, 96, 40, 40),
             QRect(108, 103, 7, 7),  QRect(108, 125, 7, 7),  QRect(108, 147, 7, 7)};
  s.drawings.push_back([](QPainter& p) {
    p.setPen(QPen(Colour(0xDDDDDD), 1.5));
    p.drawLine(QPointF(597, 30), QPointF(605, 38));
    p.drawLine(QPointF(605, 30), QPointF(597, 38));
    p.drawRect(QRectF(577.5, 30.5, 8, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(0xE9A23B));
    p.drawRoundedRect(QRectF(40, 96, 40, 40), 8, 8);
    p.setBrush(Colour(0xFFFFFF));
    p.drawEllipse(QRectF(50, 114, 12, 10));
    p.drawRect(QRectF(59, 102, 3, 17));
    p.setBrush(Colour(0xD0D0D0));
    for (const int y : {103, 125, 147}) p.drawEllipse(QRectF(108.5, y + 0.5, 6, 6));
  });
  return s;
}

// A file list in a light theme: grey column headers, a grey hint in an empty entry, a disabled
// button's grey label beside an enabled one.
Screen GreyOnWhite() {
  Screen s{640, 300, 0xFFFFFF, {}, {}, {}, {}, {}};
  s.grounds = {{QRect(400, 240, 90, 30), 0xF4F4F4}, {QRect(510, 240, 90, 30), 0xF4F4F4}};
  s.frames = {{QRect(20, 14, 300, 28), 0xC8C8C8},
              {QRect(400, 240, 90, 30), 0xD6D6D6},
              {QRect(510, 240, 90, 30), 0x9A9A9A}};
  s.labels = {{30, 33, "Search files", 0x9A9A9A}, {24, 80, "Name", 0x8C8C8C, true},
              {250, 80, "Size", 0x8C8C8C, true},  {360, 80, "Modified", 0x8C8C8C, true},
              {24, 110, "Garden plan", 0x202020}, {250, 110, "12 KB", 0x202020},
              {360, 110, "Monday", 0x202020},     {24, 136, "Holiday photos", 0x202020},
              {250, 136, "340 KB", 0x202020},     {360, 136, "Friday", 0x202020},
              {426, 260, "Apply", 0xABABAB},      {536, 260, "Close", 0x202020}};
  return s;
}

struct Reading {
  std::string text, tsv;
  std::vector<TextLine> lines;
};

Reading Read(const Image& picture) {
  TextRecognition recognition(picture, 0);
  recognition.KeepTsv();
  EXPECT_EQ(recognition.Run(), TextOutcome::kRead);
  return {recognition.text(), recognition.tsv(), recognition.lines()};
}

std::string Lower(std::string word) {
  for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// The share of `written`, as a multiset and ignoring case, among the words of `lines`.
double ShareRead(const std::vector<std::string>& written, const std::vector<TextLine>& lines) {
  std::vector<std::string> wanted, found;
  for (const std::string& word : written) wanted.push_back(Lower(word));
  for (const TextLine& line : lines) {
    for (const TextWord& word : line.words) {
      for (const std::string& part : WordsOf(word.text)) found.push_back(Lower(part));
    }
  }
  return 1.0 - double(WordsMissing(wanted, found).size()) / double(wanted.size());
}

std::string LineText(const TextLine& line) {
  std::string text;
  for (const TextWord& word : line.words) text += (text.empty() ? "" : " ") + word.text;
  return text;
}

// The index of the line that reads `text`, or -1.
int LineOf(const std::vector<TextLine>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (LineText(lines[i]) == text) return int(i);
  }
  return -1;
}

bool Overlaps(const TextWord& word, const QRect& rect) {
  return QRect(word.left, word.top, word.width, word.height).intersects(rect);
}

}  // namespace

// Both screens are read label by label, and at least 97 percent of their words are read.
TEST(TextLabels, DarkThemeAndGreyTypeAreRead) {
  for (const Screen& screen : {DarkPlayer(), GreyOnWhite()}) {
    SCOPED_TRACE(screen.labels[0].text);
    const ImagePtr picture = screen.Draw();
    const Reading reading = Read(*picture);
    EXPECT_GE(ShareRead(screen.Words(), reading.lines), 0.97) << reading.text;
  }
}

// The player's labels come in reading order, each stand-alone label a line of its own (the
// buttons one after the other, left to right), the paragraph's two lines one block; the marks
// that are no words give none; and every box is where its word was drawn.
TEST(TextLabels, LabelsAreLinesInReadingOrderAndMarksAreNoWords) {
  const Screen screen = DarkPlayer();
  const ImagePtr picture = screen.Draw();
  const Reading reading = Read(*picture);
  const std::vector<TextLine>& lines = reading.lines;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(LineText(lines[0]), "Music player");
  const int play = LineOf(lines, "Play");
  ASSERT_GE(play, 0) << reading.text;
  EXPECT_EQ(LineOf(lines, "Pause"), play + 1);
  EXPECT_EQ(LineOf(lines, "Stop"), play + 2);
  EXPECT_LT(LineOf(lines, "Morning walk"), LineOf(lines, "Evening rain"));
  EXPECT_LT(LineOf(lines, "Albums"), LineOf(lines, "Morning walk"));  // one row, from the left
  EXPECT_NE(reading.text.find("the album\nrecorded live"), std::string::npos) << reading.text;
  EXPECT_NE(reading.text.find("Play\n\nPause\n\nStop\n"), std::string::npos) << reading.text;

  for (const TextLine& line : lines) {
    for (const TextWord& word : line.words) {
      SCOPED_TRACE(word.text);
      for (const QRect& mark : screen.marks) EXPECT_FALSE(Overlaps(word, mark)) << reading.tsv;
    }
  }
  // Each button's word lies within its button.
  for (const auto& [text, left] : {std::pair{"Play", 250}, {"Pause", 350}, {"Stop", 450}}) {
    const int line = LineOf(lines, text);
    ASSERT_GE(line, 0) << text;
    const TextWord& word = lines[size_t(line)].words[0];
    EXPECT_TRUE(
        QRect(left, 270, 80, 28).contains(QRect(word.left, word.top, word.width, word.height)))
        << text << " at " << word.left << "," << word.top << " " << word.width << "x"
        << word.height;
  }
}

// What is kept of a word read: a letter or a digit, in any script; punctuation and signs alone
// are no words.
TEST(TextLabels, AWordHoldsALetterOrADigit) {
  const struct {
    const char* word;
    bool kept;
  } cases[] = {
      {"OK", true},         {"7", true},
      {"report.odt", true}, {"Größe", true},
      {"Ωμέγα", true},      {"?", false},
      {"|", false},         {"\u00A9", false},
      {"\u2022", false},    {"\u2014\u2014", false},
      {"\u00D7", false},    {"+/-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsLetterOrDigit(c.word), c.kept) << c.word;
}
