// Acting on the real screen, on a virtual X server of the test's own with a window manager
// (tests/support/screen_main.cpp): the words of a screenshot clicked on the program that shows
// them (a program of the tests' own that reports every button press it gets), never on a screen
// that changed; the window alone; the Wayland path through a desktop portal of the tests' own on
// the test's session bus; and one Sonigraf a session, a second start handing its command line
// to the running window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/clicker.h"
#include "app/picture_view.h"
#include "app/qt_image.h"
#include "app/screen_capture.h"
#include "app/screen_pointer.h"
#include "app/session_service.h"
#include "app/text_window.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "tests/support/viewer_harness.h"
#include "tests/support/virtual_screen.h"
#include "viewer/screen_click.h"
#include "viewer/sonigraf.h"

namespace {

constexpr int kScreenshot = 40037, kWindowScreenshot = 40040;

// A question dialog in type large enough to read, 800 x 280, its answers in sentences (the
// recognition reads lone words on a dark screen poorly); once changed, other words stand where
// these stood.
TextPicture Question(bool changed = false) {
  TextPicture question{800, 280, 0xFFFFFF, false, {}};
  question.blocks.push_back({40, 30, 30, {changed ? "Keep every photo" : "Delete the file"}});
  question.blocks.push_back(
      {40, 130, 30, {changed ? "Press Stop to wait a while longer" : "Press No to keep the file"}});
  question.blocks.push_back(
      {40,
       210,
       30,
       {changed ? "Press Go to carry on with the work" : "Press Yes to throw it away for ever"}});
  return question;
}

struct Press {
  int x, y, button;
  bool operator==(const Press& other) const {
    return x == other.x && y == other.y && button == other.button;
  }
};

std::ostream& operator<<(std::ostream& out, const Press& press) {
  return out << "{" << press.x << ", " << press.y << ", button " << press.button << "}";
}

// Lines of a program the test runs, until one starts with `start`; the line, or nothing after
// `wait_ms`.
std::optional<std::string> WaitForLine(ChildProgram& program, std::vector<std::string>& seen,
                                       const std::string& start, int wait_ms = 20000) {
  std::optional<std::string> found;
  (void)QTest::qWaitFor(
      [&] {
        for (std::string& line : program.Lines()) seen.push_back(std::move(line));
        for (const std::string& line : seen) {
          if (line.rfind(start, 0) == 0) found = line;
        }
        return found.has_value();
      },
      wait_ms);
  return found;
}

class Click : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    ASSERT_TRUE(WriteFileBytes("question.png", EncodePng(*DrawTextPicture(Question()))));
    ASSERT_TRUE(WriteFileBytes("changed.png", EncodePng(*DrawTextPicture(Question(true)))));
    recorder_ = std::make_unique<ChildProgram>(std::vector<std::string>{
        SONIGRAF_PRESS_RECORDER, "Question", dir_.File("question.png"), dir_.File("changed.png")});
    ASSERT_TRUE(recorder_->started());
    const std::optional<std::string> shown = WaitForLine(*recorder_, recorded_, "shown ");
    ASSERT_TRUE(shown);
    std::istringstream(shown->substr(6)) >> shown_.rx() >> shown_.ry();
    window_->move(560, 420);
    ShowWindow();
  }

  void TearDown() override {
    recorder_.reset();
    Viewer::TearDown();
  }

  // The window shown and active, once the X server has handed it the input focus.
  void ShowWindow() {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 10000));
  }

  void Press(QKeyCombination key) {
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
  }

  // Takes the screen (or the window alone) from the File menu, and waits for the window's
  // return with it.
  void TakeScreenshot(int command = kScreenshot) {
    window_->Action(command)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Capture()->taking(); }, 20000));
    WaitForOpening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 10000));
  }

  // Finds `word` in the picture's text, and waits until the cursor is on it.
  void FindWord(const std::string& word) {
    window_->Picture()->Find(word, true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return QString::fromStdString(window_->Picture()->explorer().ClickTarget().word)
                     .compare(QString::fromStdString(word), Qt::CaseInsensitive) == 0;
        },
        10000))
        << word;
  }

  // Explores the picture and reads its text (T), until its lines are there.
  void ReadTheText() {
    Press(Qt::CTRL | Qt::Key_E);
    ASSERT_EQ(QApplication::focusWidget(), window_->Picture());
    Press(Qt::Key_T);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window_->Picture()->explorer().has_lines(); }, 120000));
  }

  // Clicks with `key`, and waits until the click has been made or given up.
  void ClickWith(QKeyCombination key) {
    Press(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Clicks()->clicking(); }, 20000));
  }

  // The presses the recorder has had since the last call, once there are `count` of them (or
  // ten seconds have passed): a press reaches it after the window manager has seen it, so it may
  // come after the click has been made. Then those that had reached it by a round trip through
  // the X server.
  std::vector<::Press> Presses(size_t count) {
    std::vector<::Press> presses;
    const auto take = [&](std::vector<std::string> lines) {
      for (const std::string& line : lines) {
        ::Press press{};
        if (std::sscanf(line.c_str(), "press %d %d %d", &press.x, &press.y, &press.button) == 3)
          presses.push_back(press);
      }
    };
    (void)QTest::qWaitFor(
        [&] {
          take(recorder_->Lines());
          return presses.size() >= count;
        },
        10000);
    recorder_->Send("ping");
    std::vector<std::string> lines;
    EXPECT_TRUE(WaitForLine(*recorder_, lines, "pong"));
    take(lines);
    return presses;
  }

  // Where `word` of the question was drawn, on the screen.
  QRectF Drawn(const std::string& word, bool changed = false) {
    for (const WordPlace& place : WordPlaces(Question(changed))) {
      if (place.word == word)
        return QRectF(QPointF(place.left, place.top), QPointF(place.right, place.bottom))
            .translated(shown_);
    }
    ADD_FAILURE() << word << " was not drawn";
    return {};
  }

  // The screen's point the cursor's click goes to.
  QPoint ClickPoint() {
    const ClickSpot spot = window_->Picture()->explorer().ClickTarget();
    return QPoint(current_screen_place->left + spot.x, current_screen_place->top + spot.y);
  }

  std::unique_ptr<ChildProgram> recorder_;
  std::vector<std::string> recorded_;
  QPoint shown_;  // the recorder's top-left pixel on the screen
};

// Each key clicks the word the cursor went to, at the centre of its box, with its button: the
// window says so and steps out of the way, minimised.
TEST_F(Click, ClicksLandOnTheWordsCentreWithTheRightButton) {
  TakeScreenshot();
  ASSERT_TRUE(current_screen_place.has_value());
  ReadTheText();
  const struct {
    std::string word;
    QKeyCombination key;
    std::string said;
    std::vector<int> buttons;
  } cases[] = {
      {"No", Qt::CTRL | Qt::Key_Return, "Clicking No", {1}},
      {"Yes", Qt::CTRL | Qt::SHIFT | Qt::Key_Return, "Double-clicking Yes", {1, 1}},
      {"Delete", Qt::SHIFT | Qt::Key_F10, "Right-clicking Delete", {3}},
      {"away", Qt::Key_Menu, "Right-clicking away", {3}},
      {"keep", Qt::CTRL | Qt::Key_Enter, "Clicking keep", {1}},  // Enter on the keypad
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    FindWord(c.word);
    Spoken spoken(window_->Status());
    ClickWith(c.key);
    // Said as the click starts (the status line shows it again as the window comes back).
    const Said said = spoken.Take();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), QString::fromStdString(c.said));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->isMinimized(); }, 5000));
    EXPECT_TRUE(window_->isVisible());  // minimised, not hidden
    const QPoint at = ClickPoint();
    std::vector<::Press> expected;
    for (int button : c.buttons) expected.push_back({at.x(), at.y(), button});
    EXPECT_EQ(Presses(expected.size()), expected);
    // The centre of the box Tesseract found is the drawn word's, to a few pixels.
    const QRectF drawn = Drawn(c.word);
    EXPECT_LE(std::abs(at.x() - drawn.center().x()), 3) << drawn.center().x();
    EXPECT_LE(std::abs(at.y() - drawn.center().y()), 3) << drawn.center().y();
    ShowWindow();
  }
}

// A cell without words is clicked at its centre: cell c of the 16 x 12 cells over 1024 x 768
// pixels is 64 pixels wide and starts at 64 c.
TEST_F(Click, ACellWithoutWordsIsClickedAtItsCentre) {
  TakeScreenshot();
  ReadTheText();
  ASSERT_EQ(window_->Picture()->explorer().GridText(), "16 by 12 cells");
  // Right of the question, where no word stands in a cell's reach.
  const QPoint blank = shown_ + QPoint(700, 60);
  const int column = blank.x() / 64, row = blank.y() / 64;
  Press(Qt::CTRL | Qt::Key_Home);
  for (int i = 0; i < column; ++i) Press(Qt::Key_Right);
  for (int i = 0; i < row; ++i) Press(Qt::Key_Down);
  Spoken spoken(window_->Status());
  ClickWith(Qt::CTRL | Qt::Key_Return);
  const Said said = spoken.Take();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(),
            QStringLiteral("Clicking column %1, row %2").arg(column + 1).arg(row + 1));
  EXPECT_EQ(Presses(1), std::vector<::Press>({{64 * column + 32, 64 * row + 32, 1}}));
}

// The program repaints between the screenshot and the click: nothing is pressed, and the
// window comes back saying so.
TEST_F(Click, NothingIsPressedOnAScreenThatChanged) {
  TakeScreenshot();
  ReadTheText();
  FindWord("No");
  recorder_->Send("change");
  ASSERT_TRUE(WaitForLine(*recorder_, recorded_, "changed"));
  ClickWith(Qt::CTRL | Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  EXPECT_FALSE(window_->isMinimized());
  EXPECT_EQ(HeardOnReturn(), "The screen has changed. Take a new screenshot.");
  // A new screenshot of the screen as it is now clicks, and that press is the only one.
  TakeScreenshot();
  ReadTheText();
  FindWord("Stop");
  ClickWith(Qt::CTRL | Qt::Key_Return);
  const QPoint at = ClickPoint();
  EXPECT_EQ(Presses(1), std::vector<::Press>({{at.x(), at.y(), 1}}));
  EXPECT_TRUE(Drawn("Stop", true).contains(at));
}

// A picture from a file or the clipboard was never on this screen: it is not clicked.
TEST_F(Click, OnlyAScreenshotCanBeClicked) {
  Picture("file.tga", 64, 48);
  QApplication::clipboard()->setImage(ToQImage(*NoiseImage(64, 48, 3)));
  const std::vector<std::function<void()>> openings = {
      [&] { ASSERT_TRUE(Open("file.tga").empty()); },
      [&] { ASSERT_TRUE(Paste().empty()); },
  };
  for (const auto& open : openings) {
    open();
    ASSERT_FALSE(current_screen_place.has_value());
    Press(Qt::CTRL | Qt::Key_E);
    Spoken spoken(window_->Status());
    ClickWith(Qt::CTRL | Qt::Key_Return);
    EXPECT_EQ(spoken.Take(), Said{"Only a screenshot can be clicked."});
    EXPECT_TRUE(window_->isActiveWindow());
  }
  EXPECT_EQ(Presses(0), std::vector<::Press>{});
}

// A desktop where nothing clicks (asked for through a portal nobody gives): the error box says
// so over the window, which stays where it is, and nothing is pressed.
TEST_F(Click, WhereNothingClicksTheErrorBoxSaysSo) {
  window_->Clicks()->Pointer()->SetPortalService(QStringLiteral("org.sonigraf.test.Nobody"), true);
  TakeScreenshot();
  Press(Qt::CTRL | Qt::Key_E);
  const std::vector<Message> messages = Messages([&] { ClickWith(Qt::CTRL | Qt::Key_Return); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "Clicking on the screen is not available on this desktop");
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->isMinimized());
  EXPECT_EQ(Presses(0), std::vector<::Press>{});
}

// The window that was active before this one, cut from the screen with the window manager's
// frame: its pixels are the window's, they keep their place on the screen, and a click on a
// word in it lands on that word.
TEST_F(Click, TheWindowAloneIsCutWithItsFrameAndClickedWhereItShows) {
  TakeScreenshot(kWindowScreenshot);
  EXPECT_EQ(Title(), "Sonigraf - [Screenshot of Question]");
  EXPECT_TRUE(HeardOnReturn().startsWith("Screenshot of Question: "))
      << HeardOnReturn().toStdString();
  ASSERT_TRUE(current_screen_place.has_value());
  ASSERT_NE(current_image, nullptr);
  // The frame: the title bar above the window, the border at least where it is.
  const QPoint inside = shown_ - QPoint(current_screen_place->left, current_screen_place->top);
  EXPECT_GE(inside.x(), 0);
  EXPECT_GT(inside.y(), 0);
  EXPECT_GE(current_image->width, 800 + inside.x());
  EXPECT_GE(current_image->height, 280 + inside.y());
  const ImagePtr question = DrawTextPicture(Question());
  for (int y = 0; y < question->height; ++y) {
    for (int x = 0; x < question->width; ++x) {
      ASSERT_EQ(current_image->at(inside.x() + x, inside.y() + y), question->at(x, y) & 0xFFFFFF)
          << x << ", " << y;
    }
  }
  ReadTheText();
  FindWord("yes");
  ClickWith(Qt::CTRL | Qt::Key_Return);
  const QPoint at = ClickPoint();
  EXPECT_EQ(Presses(1), std::vector<::Press>({{at.x(), at.y(), 1}}));
  EXPECT_TRUE(Drawn("Yes").contains(at)) << at.x() << ", " << at.y();
}

// The Wayland path: one remote-desktop session for every click, with the monitors' streams and
// the pointer, and each click an absolute motion in the coordinates of the stream under it.
TEST_F(Click, ThePortalMakesOneSessionAndMovesInTheStreamsCoordinates) {
  const std::string name = "org.sonigraf.test.Portal";
  // Two monitors side by side, each half the screen.
  ChildProgram portal(
      {SONIGRAF_FAKE_PORTAL, name, "--stream", "51:0,0,512x768", "--stream", "52:512,0,512x768"});
  std::vector<std::string> heard;
  ASSERT_TRUE(WaitForLine(portal, heard, "ready"));
  heard.clear();
  window_->Clicks()->Pointer()->SetPortalService(QString::fromStdString(name), true);
  TakeScreenshot();
  ReadTheText();
  std::vector<std::string> expected = {"CreateSession", "SelectSources types=1 multiple=true",
                                       "SelectDevices types=2", "Start"};
  const struct {
    std::string word;
    QKeyCombination key;
    int button;
  } cases[] = {{"ever", Qt::CTRL | Qt::Key_Return, 272}, {"No", Qt::SHIFT | Qt::Key_F10, 273}};
  for (const auto& c : cases) {
    FindWord(c.word);
    ClickWith(c.key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->isMinimized(); }, 5000));
    const QPoint at = ClickPoint();
    const bool right = at.x() >= 512;
    expected.push_back("NotifyPointerMotionAbsolute stream=" + std::string(right ? "52" : "51") +
                       " x=" + std::to_string(right ? at.x() - 512 : at.x()) +
                       " y=" + std::to_string(at.y()));
    expected.push_back("NotifyPointerButton button=" + std::to_string(c.button) + " state=1");
    expected.push_back("NotifyPointerButton button=" + std::to_string(c.button) + " state=0");
    ShowWindow();
  }
  ASSERT_TRUE(WaitForLine(portal, heard, "NotifyPointerButton button=273 state=0"));
  EXPECT_EQ(heard, expected);
  // Nothing reached the X server's pointer.
  EXPECT_EQ(Presses(0), std::vector<::Press>{});
}

// Where the desktop gives only the whole screen (its screenshot portal), the window alone is
// the whole screen, and the facts say so.
TEST_F(Click, WhereOnlyTheWholeScreenCanBeTakenTheWindowAloneIsTheWholeScreen) {
  const ImagePtr screen = NoiseImage(VirtualScreen::kWidth, VirtualScreen::kHeight, 5);
  ASSERT_TRUE(WriteFileBytes("portal.png", EncodePng(*screen)));
  const std::string name = "org.sonigraf.test.Portal";
  ChildProgram portal({SONIGRAF_FAKE_PORTAL, name, "--screenshot", dir_.File("portal.png")});
  std::vector<std::string> heard;
  ASSERT_TRUE(WaitForLine(portal, heard, "ready"));
  window_->Capture()->SetPortalService(QString::fromStdString(name), true);
  TakeScreenshot(kWindowScreenshot);
  EXPECT_EQ(Title(), "Sonigraf - [Screenshot]");
  EXPECT_EQ(HeardOnReturn(),
            "Screenshot: 1024 by 768 pixels, 17.8 seconds. Only the whole screen can be taken "
            "on this desktop.");
  ASSERT_NE(current_image, nullptr);
  for (size_t i = 0; i < screen->pixel_count(); ++i)
    ASSERT_EQ(current_image->pixels[i], screen->pixels[i] & 0xFFFFFF) << i;
  EXPECT_TRUE(WaitForLine(portal, heard, "Screenshot"));
}

// The text window a reading opened, read and closed; its text, or nothing after `wait_ms`. The
// window runs an event loop of its own, where only a timer looks at it.
std::optional<QString> TextWindowShown(int wait_ms) {
  std::optional<QString> text;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* window = qobject_cast<TextWindow*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible() || text) return;
    text = window->Field()->toPlainText();
    window->reject();
  });
  look.start();
  (void)QTest::qWaitFor([&] { return text.has_value(); }, wait_ms);
  return text;
}

// One Sonigraf a session: a second start hands its command line to the running window, which
// does what was asked, and ends; --new-window opens a window of its own; a call that asks for
// anything else is refused and changes nothing.
TEST_F(Click, ASecondStartHandsItsCommandLineToTheRunningWindow) {
  SessionService session(*window_, nullptr);
  ASSERT_TRUE(session.Register());

  ChildProgram second({SONIGRAF, "--screenshot", "--read-text"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.Ended() != -2; }, 20000));
  EXPECT_EQ(second.Ended(), 0);
  EXPECT_EQ(session.taken(), 1);
  const std::optional<QString> text = TextWindowShown(120000);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains("Delete the file")) << text->toStdString();
  EXPECT_EQ(Title(), "Sonigraf - [Screenshot]");
  ASSERT_TRUE(current_screen_place.has_value());

  // A picture named by a relative path, opened from the second start's folder.
  Picture("named.tga", 40, 30);
  ChildProgram named({"sh", "-c", "cd '" + dir_.path() + "' && exec " SONIGRAF " named.tga"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return named.Ended() != -2; }, 20000));
  EXPECT_EQ(named.Ended(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Sonigraf - [named.tga]"; }, 20000));
  EXPECT_EQ(std::string(current_path), dir_.File("named.tga"));
  EXPECT_FALSE(current_screen_place.has_value());

  // --new-window: a window of its own, which the observer reports on.
  ChildProgram own({SONIGRAF_OBSERVED, "--new-window"});
  std::vector<std::string> reported;
  EXPECT_TRUE(WaitForLine(own, reported, "title: Sonigraf - []"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return own.Ended() != -2; }, 20000));
  EXPECT_EQ(own.Ended(), 0);
  EXPECT_EQ(session.taken(), 2);

  // Only command lines a window takes, and pictures by their whole path.
  QDBusConnection other = QDBusConnection::connectToBus(
      QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("other"));
  ASSERT_TRUE(other.isConnected());
  const QStringList refused[] = {
      {"--help"}, {"--bogus"}, {"--new-window"}, {"--", "named.tga"}, {"a.tga", "b.tga"}};
  for (const QStringList& arguments : refused) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.sonigraf.Sonigraf", "/org/sonigraf/Sonigraf", "org.sonigraf.Sonigraf", "CommandLine");
    call << arguments << QVariantMap();
    QDBusPendingCallWatcher answer(other.asyncCall(call));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
    EXPECT_TRUE(answer.isError()) << arguments.join(' ').toStdString();
    EXPECT_EQ(answer.error().type(), QDBusError::InvalidArgs);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("other"));
  EXPECT_EQ(session.refused(), 5);
  EXPECT_EQ(session.taken(), 2);
  EXPECT_EQ(Title(), "Sonigraf - [named.tga]");
}

}  // namespace
