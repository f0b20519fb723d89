// The window on a real X server of the test's own (tests/support/screen_main.cpp): Take
// screenshot takes the screen without the program's own window, a picture another program
// copied (xclip) pastes as its file opens, and `sonigraf --screenshot`, `--paste` and
// `--read-text` open with them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/qt_image.h"
#include "app/screen_capture.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "sound/sound.h"
#include "tests/support/test_support.h"
#include "tests/support/viewer_harness.h"
#include "tests/support/virtual_screen.h"
#include "viewer/sonigraf.h"

namespace {

// A window of known pixels, placed exactly (no window manager runs on the virtual screen).
class KnownWindow : public QWidget {
 public:
  KnownWindow(const Image& picture, QPoint at)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
        shown_(ToQImage(picture)) {
    setGeometry(QRect(at, shown_.size()));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, shown_); }

 private:
  QImage shown_;
};

// The part of the screen at `area`, as pixel words.
std::vector<uint32_t> ScreenPart(QRect area) {
  const QImage part = QGuiApplication::primaryScreen()
                          ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> words;
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x) words.push_back(part.pixel(x, y) & 0xFFFFFF);
  return words;
}

// The part of the current picture at `area`.
std::vector<uint32_t> PicturePart(QRect area) {
  std::vector<uint32_t> words;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) words.push_back(current_image->at(x, y));
  return words;
}

std::vector<uint32_t> Words(const Image& image) {
  std::vector<uint32_t> words(image.pixels.get(), image.pixels.get() + image.pixel_count());
  for (uint32_t& word : words) word &= 0xFFFFFF;
  return words;
}

// xclip, offering `file` as `type` on the clipboard from a process of its own until it ends.
class OtherProgramCopy {
 public:
  OtherProgramCopy(const std::string& file, const char* type) {
    const char* const argv[] = {"xclip", "-quiet", "-selection", "clipboard", "-t",
                                type,    "-i",     file.c_str(), nullptr};
    pid_ = StartProgram(argv);
  }
  ~OtherProgramCopy() { EndProgram(pid_); }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

class Screen : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    window_->move(20, 20);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // Waits until the clipboard offers `type`, as another program's copy arrives.
  bool ClipboardOffers(const QString& type) {
    return QTest::qWaitFor(
        [&] {
          const QMimeData* data = QApplication::clipboard()->mimeData();
          return data != nullptr && data->hasFormat(type);
        },
        10000);
  }
};

TEST_F(Screen, TakeScreenshotTakesTheScreenWithoutTheProgramsWindow) {
  const ImagePtr known = NoiseImage(200, 150, 11);
  const QRect known_area(600, 400, 200, 150);
  KnownWindow other(*known, known_area.topLeft());
  other.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenPart(known_area) == Words(*known); }, 10000));
  const QRect own_area = window_->frameGeometry();
  ASSERT_FALSE(own_area.intersects(known_area));
  window_->StopButton()->setFocus();

  window_->Action(40037)->trigger();
  EXPECT_FALSE(window_->isVisible());  // stepped aside while the screen is taken
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->File()->Capture()->taking(); }, 10000));
  WaitForOpening();

  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(Title(), "Sonigraf - [Screenshot]");
  EXPECT_EQ(HeardOnReturn(), "Screenshot: 1024 by 768 pixels, 17.8 seconds");
  // The window is active again once the X server has handed it the input focus.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == window_->PlayButton(); }, 5000));
  ASSERT_NE(current_image, nullptr);
  ASSERT_EQ(current_image->width, VirtualScreen::kWidth);
  ASSERT_EQ(current_image->height, VirtualScreen::kHeight);
  EXPECT_EQ(PicturePart(known_area), Words(*known));
  // Where the program's window stands, the screenshot shows the black root window.
  const std::vector<uint32_t> under_own = PicturePart(own_area);
  EXPECT_EQ(under_own, std::vector<uint32_t>(under_own.size(), 0u));

  // Saved, it is offered under the time it was taken.
  EXPECT_TRUE(SavePictureAs(std::nullopt).empty());
  ASSERT_EQ(offered_pictures_.size(), 1u);
  // "Screenshot 2026-12-16 19-30-05.png": each 9 a digit.
  const std::string shape = "Screenshot 9999-99-99 99-99-99.png";
  const std::string& offered = offered_pictures_[0];
  bool fits = offered.size() == shape.size();
  for (size_t i = 0; fits && i < shape.size(); ++i)
    fits = shape[i] == '9' ? std::isdigit(static_cast<unsigned char>(offered[i])) != 0
                           : offered[i] == shape[i];
  EXPECT_TRUE(fits) << offered;
}

TEST_F(Screen, APictureAnotherProgramCopiedPastesAsItsFileOpens) {
  const ImagePtr picture = NoiseImage(90, 70, 12);
  ASSERT_TRUE(WriteFileBytes("copied.png", EncodePng(*picture)));
  ASSERT_TRUE(Open(dir_.File("copied.png")).empty());
  ASSERT_TRUE(SaveSoundAs(dir_.File("file.wav")).empty());

  OtherProgramCopy copy(dir_.File("copied.png"), "image/png");
  ASSERT_TRUE(copy.started());
  ASSERT_TRUE(ClipboardOffers("image/png"));
  EXPECT_TRUE(Paste().empty());
  EXPECT_EQ(Title(), "Sonigraf - [Pasted picture]");
  ASSERT_NE(current_image, nullptr);
  EXPECT_EQ(Words(*current_image), Words(*picture));
  EXPECT_TRUE(SaveSoundAs(dir_.File("pasted.wav")).empty());
  EXPECT_EQ(ReadFileBytes(dir_.File("pasted.wav")), ReadFileBytes(dir_.File("file.wav")));
}

// What the program started as a user starts it reports (tests/support/window_observer.cpp).
std::string Observed(const std::string& folder, const std::string& args) {
  const std::string out = folder + "/observed.txt";
  const std::string command = "cd '" + folder + "' && QT_QPA_PLATFORM=xcb timeout 60 " +
                              SONIGRAF_OBSERVED + " " + args + " >'" + out + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const std::vector<uint8_t> bytes = ReadFileBytes(out);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(Screen, TheCommandLineOpensWithTheScreenOrTheClipboardAndReadsTheText) {
  window_->hide();
  EXPECT_NE(Observed(dir_.path(), "--screenshot")
                .find("title: Sonigraf - [Screenshot]\n"
                      "description: Screenshot: 1024 by 768 pixels, 17.8 seconds\n"
                      "focus: Play\n"),
            std::string::npos);

  ASSERT_TRUE(WriteFileBytes("copied.png", EncodePng(*NoiseImage(30, 20, 1))));
  OtherProgramCopy copy(dir_.File("copied.png"), "image/png");
  ASSERT_TRUE(ClipboardOffers("image/png"));
  const std::string pasted = Observed(dir_.path(), "--paste --read-text");
  // The reading, said at once, is what the window says last; the picture has the focus, where
  // the text's lines are walked.
  EXPECT_NE(pasted.find("title: Sonigraf - [Pasted picture]\n"
                        "description: Reading text\n"
                        "focus: Picture\n"
                        "sound: stopped, 600 samples at 44100 a second\n"
                        "text: being read\n"),
            std::string::npos)
      << pasted;
  // Without --read-text, no reading.
  EXPECT_EQ(Observed(dir_.path(), "copied.png").find("text:"), std::string::npos);
}

}  // namespace
