// The windows of real programs read from the screen: a desktop of the test program's own (a
// 1280 x 800 virtual X server with the xfwm4 window manager, as on a desktop), zenity's dialogs,
// an xmessage box, a calculator and a text editor with their menu bars, all showing words the
// test chose; the screen taken as the viewer takes it (app/screen_capture.h) and read as Read
// text, T and sonigraf-text read it (text/recognition.h).
//
// With SONIGRAF_SCREENSHOT set to a file name, the screen of all the windows is also written
// there as a PNG (bench/compare.sh times reading it).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/qt_image.h"
#include "app/screen_capture.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "tests/support/virtual_screen.h"
#include "text/recognition.h"
#include "viewer/explore.h"

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 800;

// What `command` prints on standard output, through the shell.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

struct Geometry {
  int left = 0, top = 0, width = 0, height = 0;
  bool Holds(const TextWord& word) const {
    return word.left >= left && word.top >= top && word.left + word.width <= left + width &&
           word.top + word.height <= top + height;
  }
};

// A program's window on the desktop: started, found by its title (a regular expression) once
// it is mapped, moved to its place; ended with the test.
class ProgramWindow {
 public:
  ProgramWindow(std::vector<std::string> argv, std::string title, int left, int top, int width = 0,
                int height = 0)
      : title_(std::move(title)) {
    std::vector<const char*> args;
    for (const std::string& arg : argv) args.push_back(arg.c_str());
    args.push_back(nullptr);
    pid_ = StartProgram(args.data());
    // Mapped once the window manager shows it; xdotool's own --sync would wait for ever.
    const bool mapped = QTest::qWaitFor(
        [&] {
          id_ = Output("xdotool search --onlyvisible --name '" + title_ + "' 2>/dev/null");
          id_ = id_.substr(0, id_.find('\n'));
          return !id_.empty();
        },
        60000);
    EXPECT_TRUE(mapped) << title_ << " never showed";
    if (mapped && width > 0) {
      Output("xdotool windowsize --sync " + id_ + " " + std::to_string(width) + " " +
             std::to_string(height));
    }
    if (mapped) {
      Output("xdotool windowmove --sync " + id_ + " " + std::to_string(left) + " " +
             std::to_string(top));
    }
  }
  ~ProgramWindow() { EndProgram(pid_); }
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  // Where the window is on the screen (its inside, without the window manager's frame), as the
  // X server has it.
  Geometry Where() const {
    Geometry g;
    const std::string info = Output("xwininfo -id " + id_);
    const auto value = [&](const char* key) {
      const size_t at = info.find(key);
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
    };
    g.left = value("Absolute upper-left X:");
    g.top = value("Absolute upper-left Y:");
    g.width = value("Width:");
    g.height = value("Height:");
    return g;
  }

 private:
  std::string title_, id_;
  pid_t pid_ = -1;
};

QImage ScreenPart(const Geometry& g) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, g.left, g.top, g.width, g.height)
      .toImage();
}

// Until each window has been drawn (more than one colour in it) and stays as it is; false,
// with the place of one that has not, when that takes more than a minute.
::testing::AssertionResult Drawn(const std::vector<Geometry>& windows) {
  const Geometry* waiting = nullptr;
  const bool drawn = QTest::qWaitFor(
      [&] {
        for (const Geometry& g : windows) {
          waiting = &g;
          const QImage first = ScreenPart(g);
          const QRgb ground = first.pixel(0, 0);
          bool more = false;
          for (int y = 0; y < first.height() && !more; ++y) {
            for (int x = 0; x < first.width() && !more; ++x) more = first.pixel(x, y) != ground;
          }
          if (!more) return false;
          QTest::qWait(300);
          if (ScreenPart(g) != first) return false;
        }
        return true;
      },
      60000);
  if (drawn) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the window at " << waiting->left << "," << waiting->top << " (" << waiting->width
         << " x " << waiting->height << ") was never drawn and still";
}

// The screen, taken as the viewer's Take screenshot takes it.
ImagePtr TakeScreen() {
  ScreenCapture capture(nullptr);
  QImage taken;
  bool done = false;
  capture.Take(nullptr, [&](QImage image) {
    taken = std::move(image);
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
  return taken.isNull() ? nullptr : FromQImage(taken);
}

struct Read {
  std::string text;
  std::vector<TextLine> lines;
};

Read ReadText(const Image& screen) {
  TextRecognition reading(screen, 0);
  EXPECT_EQ(reading.Run(), TextOutcome::kRead);
  return {reading.text(), reading.lines()};
}

std::string Lower(std::string word) {
  for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

std::vector<std::string> LowerWords(const std::string& text) {
  std::vector<std::string> words;
  for (const std::string& word : WordsOf(text)) words.push_back(Lower(word));
  return words;
}

// The words of `lines` as they are compared: runs of letters and digits, in lower case.
std::vector<std::string> WordsRead(const std::vector<TextLine>& lines) {
  std::vector<std::string> words;
  for (const TextLine& line : lines) {
    for (const TextWord& word : line.words) {
      for (const std::string& part : LowerWords(word.text)) words.push_back(part);
    }
  }
  return words;
}

// The words read as `text` (one word, as the test put it on a button), each with its box.
std::vector<TextWord> Found(const std::vector<TextLine>& lines, const std::string& text) {
  std::vector<TextWord> found;
  for (const TextLine& line : lines) {
    for (const TextWord& word : line.words) {
      if (Lower(word.text) == Lower(text)) found.push_back(word);
    }
  }
  return found;
}

class RealWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(kScreenWidth, kScreenHeight));
    // The pointer out of the way: no tooltip, no button lit up under it.
    Output("xdotool mousemove " + std::to_string(kScreenWidth - 1) + " " +
           std::to_string(kScreenHeight - 1));
  }
  TempDir dir_;
};

const char* const kQuestion = "Do you want to delete the file report.odt permanently?";

std::vector<std::string> Question() {
  return {"zenity", "--question", "--title", "Delete file", "--text", kQuestion};
}

}  // namespace

// Every word the test put on the screen, as a multiset and in any case: at least 97 percent of
// them are read; and each button's word is read on its button, in its window's bottom part.
TEST_F(RealWindows, EveryWordOnTheScreenIsRead) {
  const std::string notes = dir_.File("notes.txt");
  // The editor's cursor stands on the empty first line, away from the words.
  const std::string text = "\nShopping list\n";
  ASSERT_TRUE(WriteFileBytes(notes, std::vector<uint8_t>(text.begin(), text.end())));
  std::string written;  // every word the test put on the screen
  const auto put = [&](const std::string& words) { written += words + " "; };

  ProgramWindow warning({"zenity", "--warning", "--title", "Low disk space", "--text",
                         "Only 2 GB are left on the disk named Backup."},
                        "^Low disk space$", 20, 40);
  put("Low disk space Only 2 GB are left on the disk named Backup OK");
  ProgramWindow entry({"zenity", "--entry", "--title", "Rename photo", "--text",
                       "Enter the new name of the photo:", "--entry-text", "holiday beach sunset"},
                      "^Rename photo$", 440, 40);
  put("Rename photo Enter the new name of the photo holiday beach sunset Cancel OK");
  ProgramWindow calculator({"galculator"}, "^galculator$", 930, 40);
  put("galculator File Edit View Calculator Help 7 8 9 4 5 6 1 2 3 AC sqrt");
  ProgramWindow list({"zenity",          "--list",     "--title", "Choose a city", "--text",
                      "Cities to visit", "--column",   "City",    "--column",      "Country",
                      "--column",        "Population", "Paris",   "France",        "2100000",
                      "Madrid",          "Spain",      "3300000", "Oslo",          "Norway",
                      "700000",          "--width",    "420",     "--height",      "320"},
                     "^Choose a city$", 20, 230);
  put("Choose a city Cities to visit City Country Population Paris France 2100000 Madrid Spain "
      "3300000 Oslo Norway 700000 Cancel OK");
  ProgramWindow message({"xmessage", "-title", "Printer", "The printer is out of paper."},
                        "^Printer$", 480, 230);
  put("Printer The printer is out of paper okay");
  ProgramWindow question(Question(), "^Delete file$", 470, 340);
  put("Delete file Do you want to delete the file report odt permanently No Yes");
  ProgramWindow editor({"mousepad", notes}, "notes.txt - Mousepad$", 800, 520, 460, 240);
  put("Mousepad File Edit Search View Document Help Shopping list");
  const ProgramWindow* const windows[] = {&warning, &entry,    &calculator, &list,
                                          &message, &question, &editor};
  std::vector<Geometry> places;
  for (const ProgramWindow* window : windows) places.push_back(window->Where());
  ASSERT_TRUE(Drawn(places));

  const ImagePtr screen = TakeScreen();
  ASSERT_NE(screen, nullptr);
  if (const char* out = std::getenv("SONIGRAF_SCREENSHOT")) {
    ASSERT_TRUE(ToQImage(*screen).save(out, "PNG"));
  }
  const Read read = ReadText(*screen);
  const std::vector<std::string> wanted = LowerWords(written);
  const std::vector<std::string> missing = WordsMissing(wanted, WordsRead(read.lines));
  EXPECT_LE(double(missing.size()), 0.03 * double(wanted.size()))
      << "missing: " << ::testing::PrintToString(missing) << "\nread:\n"
      << read.text;

  // The buttons' words: each read once for each button, and those of the question and the
  // message box in the bottom half of their windows.
  const struct {
    const char* word;
    size_t count;
    const ProgramWindow* window;
  } buttons[] = {{"Yes", 1, &question},
                 {"No", 1, &question},
                 {"okay", 1, &message},
                 {"Cancel", 2, nullptr},
                 {"OK", 3, nullptr}};
  for (const auto& button : buttons) {
    SCOPED_TRACE(button.word);
    const std::vector<TextWord> found = Found(read.lines, button.word);
    EXPECT_EQ(found.size(), button.count);
    if (button.window == nullptr || found.size() != 1) continue;
    Geometry bottom = button.window->Where();
    bottom.top += bottom.height / 2;
    bottom.height -= bottom.height / 2;
    EXPECT_TRUE(bottom.Holds(found[0])) << found[0].left << "," << found[0].top;
  }
  const Geometry asking = question.Where();
  for (const char* word : {"OK", "Cancel"}) {
    for (const TextWord& found : Found(read.lines, word)) {
      EXPECT_FALSE(asking.Holds(found)) << word << " read in the question, which has none";
    }
  }
}

// The question alone on the screen: its lines are the title, the question, then "No" and "Yes"
// on one row, No to the left; and T walks them in that order on the picture's grid.
TEST_F(RealWindows, AQuestionReadsAsItsTitleItsQuestionAndItsButtons) {
  ProgramWindow question(Question(), "^Delete file$", 420, 300);
  ASSERT_TRUE(Drawn({question.Where()}));
  const ImagePtr screen = TakeScreen();
  ASSERT_NE(screen, nullptr);
  const Read read = ReadText(*screen);
  EXPECT_EQ(read.text, std::string("Delete file\n\n") + kQuestion + "\n\nNo\n\nYes\n\n");

  Explorer explorer;
  explorer.SetPicture(screen.get());
  explorer.SetText(read.lines);
  std::vector<std::string> walked;
  while (explorer.ToLine(true)) walked.push_back(explorer.LineText());
  ASSERT_EQ(walked.size(), 4u) << ::testing::PrintToString(walked);
  EXPECT_EQ(walked[0].rfind("Delete file, column ", 0), 0u) << walked[0];
  EXPECT_EQ(walked[1].rfind(std::string(kQuestion) + ", column ", 0), 0u) << walked[1];
  // "No, column 9, row 8" and "Yes, column 10, row 8": one row, No to the left.
  int no_column = 0, no_row = 0, yes_column = 0, yes_row = 0;
  ASSERT_EQ(std::sscanf(walked[2].c_str(), "No, column %d, row %d", &no_column, &no_row), 2)
      << walked[2];
  ASSERT_EQ(std::sscanf(walked[3].c_str(), "Yes, column %d, row %d", &yes_column, &yes_row), 2)
      << walked[3];
  EXPECT_LT(no_column, yes_column);
  EXPECT_EQ(no_row, yes_row);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<VirtualScreen> screen;
  std::unique_ptr<TempDir> settings;
  pid_t window_manager = -1;
  if (::testing::GTEST_FLAG(list_tests)) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    screen = std::make_unique<VirtualScreen>(kScreenWidth, kScreenHeight);
    if (screen->display().empty()) {
      std::fputs("Xvfb could not be started (Debian package xvfb)\n", stderr);
      return 1;
    }
    setenv("DISPLAY", screen->display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // GTK's programs would otherwise look for a screen reader's bus that is not there; their
    // settings come from a folder of the test's, where the text cursor does not blink (the
    // screen stands still once drawn).
    setenv("NO_AT_BRIDGE", "1", 1);
    settings = std::make_unique<TempDir>();
    std::filesystem::create_directories(settings->File("gtk-3.0"));
    const std::string ini = "[Settings]\ngtk-cursor-blink=false\n";
    if (!WriteFileBytes(settings->File("gtk-3.0/settings.ini"),
                        std::vector<uint8_t>(ini.begin(), ini.end()))) {
      return 1;
    }
    setenv("XDG_CONFIG_HOME", settings->path().c_str(), 1);
    const char* const manager[] = {"xfwm4", "--compositor=off", nullptr};
    window_manager = StartProgram(manager);
    if (window_manager <= 0) {
      std::fputs("xfwm4 could not be started (Debian package xfwm4)\n", stderr);
      return 1;
    }
  }
  int status;
  {
    QApplication application(argc, argv);
    // The window manager is up once it has made its own window.
    if (window_manager > 0 &&
        !QTest::qWaitFor([] { return !Output("xdotool search --class xfwm4 2>/dev/null").empty(); },
                         30000)) {
      std::fputs("xfwm4 did not start\n", stderr);
    }
    status = RUN_ALL_TESTS();
  }
  EndProgram(window_manager);
  return status;
}
