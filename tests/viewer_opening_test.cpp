// Opening a picture off the window's thread: the window answering while a load runs, what is
// said of a slow one, Escape and another picture abandoning it, and the picture before it
// kept. The loads are held back on purpose, through the window's loader, until the test lets
// them go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "image/writers/targa_write.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "tests/support/viewer_harness.h"
#include "viewer/image_opening.h"
#include "viewer/sonigraf.h"

namespace {

bool SamePixels(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height &&
         std::equal(a.pixels.get(), a.pixels.get() + a.pixel_count(), b.pixels.get());
}

// Loads that wait, each on its own thread, until the test lets them go; then they load the
// file as the viewer does.
class HeldLoads {
 public:
  PictureOpener::LoaderMaker Maker() {
    return [gate = gate_](std::string path) -> PictureLoader {
      return [gate, load = FileLoader(std::move(path))] {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->open; });
        lock.unlock();
        return load();
      };
    };
  }
  void Release() {
    const std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->open = true;
    gate_->changed.notify_all();
  }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
  };
  // Shared with the loads, which may outlive a test that fails half-way.
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

class Opening : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    held_.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->Opener()->Unfinished() == 0; }, 30000));
    Viewer::TearDown();
  }

  // Opens `path` as the program opens the picture it was started with, its load held back.
  void StartHeldStart(const std::string& path) {
    window_->Opener()->SetLoaderMaker(held_.Maker());
    window_->OpenPicture(path, WindowState::Facts::kAtStart);
    ASSERT_TRUE(window_->Opener()->opening());
  }

  // Chooses Open and picks `path`, whose load is held back; returns at once.
  void StartHeldOpen(const std::string& path) {
    window_->Opener()->SetLoaderMaker(held_.Maker());
    choice_ = path;
    window_->Action(40001)->trigger();
    ASSERT_TRUE(window_->Opener()->opening());
  }

  void Press(QKeyCombination key) {
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
  }

  HeldLoads held_;
};

TEST_F(Opening, TheWindowAnswersWhileAPictureLoadsAndSaysSoWhenItIsSlow) {
  const ImagePtr first = Picture("first.tga", 400, 300, 1);
  const ImagePtr second = Picture("second.tga", 50, 20, 2);
  ASSERT_TRUE(Open("first.tga").empty());
  const Image* first_image = current_image.get();
  Spoken spoken(window_->Status());

  StartHeldOpen("second.tga");
  EXPECT_NE(QApplication::overrideCursor(), nullptr);  // the busy pointer
  // The window's loop runs: a timer fires again and again while the load waits.
  int ticks = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 30000));
  // The listening keys and Play work on the picture there is.
  window_->PlayButton()->click();
  const std::vector<int16_t> sound = SoundOf(*first, kLuminance, kAlternate);
  EXPECT_EQ(Heard(1200), std::vector<int16_t>(sound.begin(), sound.begin() + 1200));
  Press(Qt::Key_F6);
  Press(Qt::CTRL | Qt::Key_I);
  // Past half a second, the opening is said, once (before the keys' words or after them, as
  // the machine's pace has it).
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 100; }, 30000));
  Said said = spoken.Take();
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said,
            (Said{"Opening second.tga", "Paused", "Paused, row 4 of 300, 0.0 of 2.7 seconds"}));
  EXPECT_EQ(Title(), "Sonigraf - [first.tga]");
  EXPECT_EQ(current_image.get(), first_image);

  held_.Release();
  WaitForOpening();
  // Opened as Open opens a picture, its facts said since the window was heard long before.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Title(), "Sonigraf - [second.tga]");
  ASSERT_NE(current_image, nullptr);
  EXPECT_TRUE(SamePixels(*current_image, *second));
  EXPECT_EQ(spoken.Take(), Said{"second.tga: 50 by 20 pixels, 0.0 seconds"});
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
  EXPECT_EQ(SoundWhere().state, SoundState::kStopped);
}

// The picture the program was started with, opened off the window's thread, may come before
// the window is active, when the screen reader reads its facts with the window, or after the
// screen reader has read the window without them: then they are said, however quickly the
// picture came (a page of a PDF comes in a fraction of a second, too soon to say "Opening").
TEST_F(Opening, ThePictureStartedWithIsHeardWhetherItComesBeforeTheWindowOrAfter) {
  Picture("late.tga", 50, 20, 1);
  Picture("early.tga", 40, 10, 2);
  Spoken spoken(window_->Status());

  StartHeldStart("late.tga");
  QTest::qWait(150);  // the window read by now
  held_.Release();
  WaitForOpening();
  EXPECT_EQ(spoken.Take(), Said{"late.tga: 50 by 20 pixels, 0.0 seconds"});
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());

  // Another window active meanwhile: the facts wait for the window, in its description.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window_->Opener()->SetLoaderMaker(nullptr);
  window_->OpenPicture("early.tga", WindowState::Facts::kAtStart);
  WaitForOpening();
  EXPECT_EQ(spoken.Take(), Said{});
  EXPECT_EQ(window_->accessibleDescription(), "early.tga: 40 by 10 pixels, 0.0 seconds");
}

TEST_F(Opening, EscapeAbandonsTheOpeningAndKeepsThePictureBefore) {
  const ImagePtr first = Picture("first.tga", 40, 30, 1);
  Picture("second.tga", 50, 20, 2);
  ASSERT_TRUE(Open("first.tga").empty());
  const Image* first_image = current_image.get();
  window_->PlayButton()->setFocus();
  Spoken spoken(window_->Status());

  StartHeldOpen("second.tga");
  Press(Qt::Key_Escape);
  // Heard at once, and nothing is opening any more; the load itself still waits.
  EXPECT_EQ(spoken.Take(), Said{"Opening stopped"});
  EXPECT_FALSE(window_->Opener()->opening());
  EXPECT_EQ(window_->Opener()->Unfinished(), 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // When the load ends by itself, its picture is thrown away.
  held_.Release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->Opener()->Unfinished() == 0; }, 30000));
  QApplication::processEvents();
  EXPECT_EQ(current_image.get(), first_image);
  EXPECT_EQ(Title(), "Sonigraf - [first.tga]");
  EXPECT_EQ(SoundWhere().length, 40u * 30u);
  EXPECT_TRUE(spoken.Take().empty());
  // Escape with nothing opening says nothing of an opening.
  Press(Qt::Key_Escape);
  EXPECT_TRUE(spoken.Take().empty());
}

// The sound is made beside the window with the preferences of the moment the opening began; a
// preference chosen meanwhile is what the picture is heard with.
TEST_F(Opening, APreferenceChosenWhileAPictureLoadsIsHeard) {
  const ImagePtr picture = Picture("photo.tga", 200, 100, 4);
  window_->Action(40032)->trigger();  // S&can
  StartHeldOpen("photo.tga");
  window_->Action(40062)->trigger();  // &Outlines
  held_.Release();
  WaitForOpening();
  ASSERT_NE(current_image, nullptr);
  window_->PlayButton()->click();
  const PictureSound sound = MakePictureSound(*picture, current_preferences);
  ASSERT_EQ(sound.count, 128u * 689);  // 200 x 100 scans as 128 x 64
  std::vector<int16_t> expected;
  for (size_t i = 0; i < 4000; ++i) expected.push_back(int16_t(int(sound.samples[i]) - 32768));
  EXPECT_EQ(Heard(4000), expected);
}

TEST_F(Opening, AnotherPictureAbandonsTheOpeningInProgress) {
  Picture("slow.tga", 40, 30, 1);
  const ImagePtr fast = Picture("fast.tga", 20, 10, 2);
  StartHeldOpen("slow.tga");

  // The next opening is not held back.
  window_->Opener()->SetLoaderMaker(nullptr);
  ASSERT_TRUE(Open("fast.tga").empty());
  EXPECT_EQ(Title(), "Sonigraf - [fast.tga]");
  ASSERT_NE(current_image, nullptr);
  EXPECT_TRUE(SamePixels(*current_image, *fast));

  held_.Release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->Opener()->Unfinished() == 0; }, 30000));
  QApplication::processEvents();
  EXPECT_EQ(Title(), "Sonigraf - [fast.tga]");
  EXPECT_TRUE(SamePixels(*current_image, *fast));
}

TEST_F(Opening, ASlowFailureAndASlowDropEndAsTheyDidWhenFast) {
  const ImagePtr dropped = Picture("dropped.tga", 30, 20, 3);
  ASSERT_TRUE(WriteFileBytes("broken.tga", std::vector<uint8_t>(10, 0)));

  // The error box comes when the load has failed, over the window, the pointer normal again.
  StartHeldOpen("broken.tga");
  held_.Release();
  const std::vector<Message> messages = Messages([&] { WaitForOpening(); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, ErrorLoading("broken.tga"));
  EXPECT_EQ(messages[0].owner, window_.get());
  EXPECT_FALSE(messages[0].busy_pointer);
  EXPECT_EQ(current_image, nullptr);
  EXPECT_EQ(Title(), "Sonigraf - []");

  // A drop sounds at once, when its picture is there.
  Spoken spoken(window_->Status());
  EXPECT_TRUE(Drop({Url("dropped.tga")}).empty());
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  EXPECT_EQ(spoken.Take(), Said{"dropped.tga: 30 by 20 pixels, 0.0 seconds"});
}

}  // namespace
