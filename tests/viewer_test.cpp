// The viewer's window, driven as a user (and a screen reader) would drive it: its layout and
// menu, opening and dropping pictures, Play and Stop, the preferences and their settings file,
// the keyboard and what a screen reader is told; then the program from start to end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "app/banner.h"
#include "app/main_window.h"
#include "app/open_dialog.h"
#include "app/preference_table.h"
#include "app/sonigraf.h"
#include "app/viewer.h"
#include "image/gif_write.h"
#include "image/jpeg_write.h"
#include "image/png_write.h"
#include "image/targa_write.h"
#include "image/webp_write.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "tests/support/test_support.h"
#include "tests/support/viewer_harness.h"

namespace {

const std::vector<int> kDefaultChecks = {40006, 40012, 40014, 40016};

}  // namespace

TEST_F(Viewer, StartsWithAnEmptyTitleAndTheDefaultsChecked) {
  EXPECT_EQ(Title(), "Sonigraf - []");
  EXPECT_EQ(CheckedIds(), kDefaultChecks);
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  window_->show();
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());  // no resizing
  const int menu_height = window_->findChild<QMenuBar*>()->height();
  EXPECT_EQ(window_->size(), QSize(370, 90 + menu_height));
  EXPECT_TRUE(window_->acceptDrops());
}

// The menu bar, item by item: its text with the & mnemonic, and the command id it carries.
TEST_F(Viewer, TheMenuIsLaidOutWithItsMnemonicsAndIds) {
  std::vector<std::string> items;
  std::function<void(const QMenu*, const QString&)> list = [&](const QMenu* menu,
                                                               const QString& path) {
    for (const QAction* action : menu->actions()) {
      const QString at = path + "/" + action->text();
      if (action->isSeparator()) {
        items.push_back((path + "/-").toStdString());
      } else if (action->menu() != nullptr) {
        list(action->menu(), at);
      } else {
        items.push_back((at + " " + action->data().toString()).toStdString());
      }
    }
  };
  for (const QAction* top : window_->findChild<QMenuBar*>()->actions())
    list(top->menu(), top->text());
  const std::vector<std::string> expected = {
      "&File/&Open 40001",
      "&File/-",
      "&File/E&xit 40002",
      "&Preferences/&Sample rate/&11025 40004",
      "&Preferences/&Sample rate/&22050 40005",
      "&Preferences/&Sample rate/&44100 40006",
      "&Preferences/&Channel/&Luminance 40012",
      "&Preferences/&Channel/&Red 40009",
      "&Preferences/&Channel/&Green 40010",
      "&Preferences/&Channel/&Blue 40011",
      "&Preferences/&Direction/&Normal 40013",
      "&Preferences/&Direction/&Alternate 40014",
      "&Preferences/&Loop/&Off 40016",
      "&Preferences/&Loop/&Normal 40017",
      "&Preferences/&Loop/&Ping-pong 40018",
      "&Preferences/S&ave 40019",
      "&Help/&About 40003",
  };
  EXPECT_EQ(items, expected);
  // Each preference submenu is one exclusive group of its own.
  std::map<int, const QActionGroup*> groups;
  std::set<const QActionGroup*> distinct;
  for (const PreferenceItem& item : kPreferenceItems) {
    const QActionGroup* group = window_->Action(item.id)->actionGroup();
    ASSERT_NE(group, nullptr) << item.text;
    EXPECT_EQ(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    EXPECT_EQ(groups.emplace(item.group, group).first->second, group) << item.text;
    distinct.insert(group);
  }
  EXPECT_EQ(distinct.size(), kPreferenceGroupCount);
}

TEST_F(Viewer, OpenBuildsTheSoundWithoutPlayingIt) {
  const ImagePtr picture = Picture("C:\\pictures\\Cat.TGA", 40, 30);
  EXPECT_TRUE(Open("C:\\pictures\\Cat.TGA").empty());
  EXPECT_EQ(offered_, std::vector<std::string>{""});
  EXPECT_EQ(Title(), "Sonigraf - [Cat.TGA]");
  ASSERT_NE(current_image, nullptr);
  EXPECT_EQ(current_image->width, 40);
  EXPECT_EQ(sample_length(current_sample), 40u * 30u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Heard(100), Silence(100));

  window_->PlayButton()->click();
  EXPECT_EQ(Heard(1200), SoundOf(*picture, kLuminance, kAlternate));
  window_->StopButton()->click();

  // The dialog offers the last path again; a cancelled dialog changes nothing.
  choice_ = std::nullopt;
  const Image* before = current_image.get();
  EXPECT_TRUE(Messages([&] { window_->Command(40001); }).empty());
  EXPECT_EQ(offered_.back(), "C:\\pictures\\Cat.TGA");
  EXPECT_EQ(current_image.get(), before);
  EXPECT_EQ(Title(), "Sonigraf - [Cat.TGA]");
}

TEST_F(Viewer, TitleShowsTheFileNamePart) {
  std::filesystem::create_directories("dir/pictures");
  struct Case {
    std::string path;
    QString title;
  } cases[] = {
      {"dir/sub\\img.tga", "Sonigraf - [img.tga]"},
      {"dir/pictures/Cat.Tga", "Sonigraf - [Cat.Tga]"},
      {dir_.File("shot.tga"), "Sonigraf - [shot.tga]"},
      {"x[*]y.tga", "Sonigraf - [x[*]y.tga]"},  // shown as it is, not as a modified mark
      {"*].tga", "Sonigraf - [*].tga]"},
  };
  for (const Case& c : cases) {
    Picture(c.path, 3, 2);
    EXPECT_TRUE(Open(c.path).empty()) << c.path;
    EXPECT_EQ(Title(), c.title) << c.path;
  }

  // A JPEG picture, by a name that reads as a Windows path (a file name like any other here).
  ASSERT_TRUE(WriteFileBytes("C:\\pictures\\Cat.JPG", EncodeJpeg(*NoiseImage(12, 7, 5))));
  EXPECT_TRUE(Open("C:\\pictures\\Cat.JPG").empty());
  EXPECT_EQ(Title(), "Sonigraf - [Cat.JPG]");
  ASSERT_NE(current_image, nullptr);
  EXPECT_EQ(current_image->width, 12);
  EXPECT_EQ(current_image->height, 7);
}

// Every kind of picture opens by its content, under any name, by the Open command and by a
// drop, with the pixels the test encoded.
TEST_F(Viewer, PngGifAndWebpPicturesOpenAndDropByWhatTheyHold) {
  const ImagePtr picture = NoiseImage(21, 13, 9);
  GifPicture gif;
  gif.width = 21, gif.height = 13;
  gif.colours = {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(40, 80, 120)};
  GifFrame frame;
  frame.width = 21, frame.height = 13;
  for (int i = 0; i < 21 * 13; ++i) frame.indices.push_back(uint8_t(i % 4));
  gif.frames.push_back(frame);
  const ImagePtr gif_picture =
      MakeImage(21, 13, [&](int x, int y) { return gif.colours[size_t(y * 21 + x) % 4]; });
  const struct {
    std::string name;
    std::vector<uint8_t> bytes;
    const Image& image;
  } cases[] = {
      {"Shot.PNG", EncodePng(*picture), *picture},
      {"shot.jpg", EncodePng(*picture), *picture},
      {"anim.gif", EncodeGif(gif), *gif_picture},
      {"photo.webp", EncodeWebp(*picture, {true, 0, false}), *picture},
      {"Cat.jpeg", EncodeWebp(*picture, {true, 0, false}), *picture},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(c.name, c.bytes));
    for (const bool dropped : {false, true}) {
      const std::string how = c.name + (dropped ? ", dropped" : ", opened");
      EXPECT_TRUE((dropped ? Drop({Url(c.name)}) : Open(c.name)).empty()) << how;
      EXPECT_EQ(Title(), QString::fromStdString("Sonigraf - [" + c.name + "]")) << how;
      ASSERT_NE(current_image, nullptr) << how;
      ASSERT_EQ(current_image->width, c.image.width) << how;
      ASSERT_EQ(current_image->height, c.image.height) << how;
      for (size_t i = 0; i < c.image.pixel_count(); ++i) {
        ASSERT_EQ(current_image->pixels[i], c.image.pixels[i]) << how << " pixel " << i;
      }
      EXPECT_EQ(voice_is_playing(current_voice), dropped) << how;
      window_->StopButton()->click();
    }
  }
}

TEST_F(Viewer, AFailedOpenIsReportedAndKeepsTheOldPicture) {
  const ImagePtr picture = Picture("old.tga", 20, 10);
  ASSERT_TRUE(Open("old.tga").empty());
  const Image* old = current_image.get();
  ASSERT_TRUE(WriteFileBytes("notes.txt", {'h', 'i'}));
  ASSERT_TRUE(WriteFileBytes("pic.jpeg", {'x'}));
  ASSERT_TRUE(WriteFileBytes("pic.png", {'x'}));
  ASSERT_TRUE(WriteFileBytes("broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 'x'}));
  // A path too long for current_path is never cut into the name of another file.
  const std::string too_long = std::string(996, 'a') + "/old.tga";
  for (const std::string& path :
       {std::string("missing.tga"), std::string("notes.txt"), std::string("pic.jpeg"),
        std::string("pic.png"), std::string(".jpg"), std::string("broken.jpg"),
        std::string("short.jpg"), too_long}) {
    const std::vector<Message> messages = Open(path);
    ASSERT_EQ(messages.size(), 1u) << path;
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].text, ErrorLoading(path));
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].owner, window_.get());
    EXPECT_FALSE(messages[0].busy_pointer);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Title(), "Sonigraf - [old.tga]") << path;
    EXPECT_EQ(current_image.get(), old);
  }
  EXPECT_STREQ(current_path, "short.jpg");

  // The old picture's sound is still there for Play.
  window_->PlayButton()->click();
  EXPECT_EQ(Heard(200), SoundOf(*picture, kLuminance, kAlternate));
}

TEST_F(Viewer, DropOpensOnlyTheFirstFileAndPlaysIt) {
  const ImagePtr first = Picture("first.tga", 30, 20, 1);
  Picture("second.tga", 10, 10, 2);
  Picture("third.tga", 5, 5, 3);
  EXPECT_TRUE(Drop({Url("first.tga"), Url("second.tga"), Url("third.tga")}).empty());
  EXPECT_EQ(Title(), "Sonigraf - [first.tga]");
  EXPECT_EQ(std::string(current_path), dir_.File("first.tga"));
  EXPECT_EQ(sample_length(current_sample), 600u);
  EXPECT_TRUE(voice_is_playing(current_voice));
  EXPECT_EQ(Heard(600), SoundOf(*first, kLuminance, kAlternate));
}

TEST_F(Viewer, DroppingAnUnknownFileReportsItAndPlaysNothing) {
  const ImagePtr picture = Picture("pic.tga", 30, 20);
  ASSERT_TRUE(Open("pic.tga").empty());
  ASSERT_TRUE(WriteFileBytes("notes.txt", {'x'}));
  const std::vector<Message> messages = Drop({Url("notes.txt")});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, ErrorLoading(dir_.File("notes.txt")));
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(current_voice, 0u);
  EXPECT_EQ(Heard(100), Silence(100));

  // A drop of something that is no local file does nothing at all.
  EXPECT_TRUE(Drop({QUrl("https://example.org/pic.tga")}).empty());
  EXPECT_EQ(Title(), "Sonigraf - [pic.tga]");

  window_->PlayButton()->click();
  EXPECT_EQ(Heard(600), SoundOf(*picture, kLuminance, kAlternate));
}

TEST_F(Viewer, PlayAndStop) {
  // With no picture: nothing to play, and nothing breaks.
  window_->PlayButton()->click();
  window_->StopButton()->click();
  EXPECT_EQ(current_voice, 0u);
  EXPECT_EQ(current_sample, nullptr);
  EXPECT_EQ(Heard(100), Silence(100));

  const ImagePtr picture = Picture("pic.tga", 30, 20);
  ASSERT_TRUE(Open("pic.tga").empty());
  const std::vector<int16_t> sound = SoundOf(*picture, kLuminance, kAlternate);
  window_->PlayButton()->click();
  Heard(250);
  // Play again starts from the beginning, never twice at once.
  window_->PlayButton()->click();
  EXPECT_EQ(Heard(600), sound);
  window_->PlayButton()->click();
  Heard(10);
  window_->StopButton()->click();
  EXPECT_FALSE(voice_is_playing(current_voice));
  EXPECT_EQ(Heard(100), Silence(100));
}

TEST_F(Viewer, APreferenceWithNoPictureOnlyMovesTheCheckMark) {
  window_->Action(40009)->trigger();  // &Red
  EXPECT_EQ(current_preferences.channel, kRed);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40006, 40009, 40014, 40016}));
  EXPECT_EQ(current_sample, nullptr);
  window_->Action(40018)->trigger();  // &Ping-pong
  window_->Action(40012)->trigger();  // &Luminance
  window_->Action(40005)->trigger();  // &22050
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40005, 40012, 40014, 40018}));
  EXPECT_EQ(current_sample, nullptr);
}

TEST_F(Viewer, APreferenceRebuildsTheSoundWithoutStartingIt) {
  const ImagePtr picture = Picture("pic.tga", 30, 20);
  ASSERT_TRUE(Open("pic.tga").empty());
  window_->PlayButton()->click();
  const VoiceHandle voice = current_voice;

  window_->Action(40009)->trigger();  // &Red
  window_->Action(40013)->trigger();  // direction &Normal
  EXPECT_EQ(current_voice, voice);
  EXPECT_FALSE(voice_is_playing(current_voice));
  EXPECT_EQ(Heard(100), Silence(100));
  window_->PlayButton()->click();
  EXPECT_EQ(Heard(600), SoundOf(*picture, kRed, kNormal));

  window_->Action(40004)->trigger();  // &11025
  window_->Action(40017)->trigger();  // loop &Normal
  EXPECT_EQ(sample_frequency(current_sample), 11025);
  EXPECT_EQ(sample_loop_mode(current_sample), kLoopNormal);
  EXPECT_FALSE(voice_is_playing(current_voice));
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40004, 40009, 40013, 40017}));
}

TEST_F(Viewer, ReadsTheSettingsFileAsTheWindowOpens) {
  struct Case {
    const char* text;  // null: no file
    std::vector<int> checked;
  } cases[] = {
      {"22050\n2\n0\n4\n", {40005, 40010, 40013, 40018}},
      {"8000\n", kDefaultChecks},
      {"11025\n3\n", {40004, 40011, 40014, 40016}},
      {"22050\n1\nabc\n4\n", {40005, 40009, 40014, 40016}},
      {"11025\n2\n5\n3\n", {40004, 40010, 40014, 40016}},
      {nullptr, kDefaultChecks},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("sonigraf.ini");
    if (c.text) {
      const std::string text = c.text;
      ASSERT_TRUE(WriteFileBytes("sonigraf.ini", std::vector<uint8_t>(text.begin(), text.end())));
    }
    current_preferences = Preferences{};
    Restart();
    EXPECT_EQ(CheckedIds(), c.checked) << (c.text ? c.text : "no file");
    EXPECT_EQ(CheckedItemId(kRateGroup, current_preferences), c.checked[0]);
  }
}

TEST_F(Viewer, SaveAndRestartRestoresTheChoices) {
  for (int id : {40004, 40011, 40013, 40018}) window_->Action(id)->trigger();
  EXPECT_TRUE(Messages([&] { window_->Action(40019)->trigger(); }).empty());
  const std::vector<uint8_t> saved = ReadFileBytes("sonigraf.ini");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "11025\n3\n0\n4\n");

  current_preferences = Preferences{};
  Restart();
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40004, 40011, 40013, 40018}));
  EXPECT_EQ(current_preferences.loop_mode, kLoopPingPong);

  // Nothing is saved except by Save.
  window_->Action(40005)->trigger();
  window_->Command(40002);
  EXPECT_EQ(ReadFileBytes("sonigraf.ini"), saved);
}

TEST_F(Viewer, AFailedSaveIsReportedAndLeavesTheOldFile) {
  // A folder where the settings file should be: it cannot be replaced by a file.
  std::filesystem::create_directory("sonigraf.ini");
  const std::vector<Message> messages = Messages([&] { window_->Action(40019)->trigger(); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "Error saving settings");
  EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].owner, window_.get());
  EXPECT_TRUE(std::filesystem::is_directory("sonigraf.ini"));
}

TEST_F(Viewer, AboutBox) {
  const std::vector<Message> messages = Messages([&] { window_->Action(40003)->trigger(); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Info");
  EXPECT_EQ(messages[0].text,
            "Sonigraf 1.0\n\nThe best image viewer for the blind and visually impaired.\n");
  EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(messages[0].owner, window_.get());
}

TEST_F(Viewer, EscapeKeepsTheWindowOpenExitAndTheCloseBoxEndIt) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  QTest::keyClick(window_->PlayButton(), Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());

  window_->close();  // the close box
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), 0);

  Restart();
  window_->show();
  window_->Action(40002)->trigger();  // E&xit
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), 0);
}

TEST_F(Viewer, IgnoresUnknownCommands) {
  for (int id : {0, 2, 1002, 40000, 40007, 40008, 40015, 40020}) window_->Command(id);
  EXPECT_EQ(CheckedIds(), kDefaultChecks);
  EXPECT_TRUE(window_->isHidden());
}

TEST_F(Viewer, TheBannerShowsTheDrawnBraille) {
  const QImage shown = window_->Banner()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  const ImagePtr banner = DrawBanner();
  ASSERT_EQ(shown.size(), QSize(banner->width, banner->height));
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x)
      ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, banner->at(x, y) & 0xFFFFFF) << x << "," << y;
  }
  EXPECT_EQ(window_->Banner()->frameShadow(), QFrame::Sunken);
}

// What a screen reader is given: names, roles and states of every control and menu item.
TEST_F(Viewer, EveryControlIsNamedForAScreenReader) {
  QAccessibleInterface* play = Accessible(window_->PlayButton());
  EXPECT_EQ(play->role(), QAccessible::Button);
  EXPECT_EQ(play->text(QAccessible::Name), "Play");
  EXPECT_EQ(Accessible(window_->StopButton())->text(QAccessible::Name), "Stop");
  QAccessibleInterface* banner = Accessible(window_->Banner());
  EXPECT_EQ(banner->text(QAccessible::Name), "Sonigraf");
  EXPECT_TRUE(banner->text(QAccessible::Description).contains("\"Sonigraf\" in Braille"));
  EXPECT_FALSE(Accessible(window_.get())->text(QAccessible::Description).isEmpty());

  struct Item {
    QStringList path;
    QAccessible::Role role;
  } items[] = {
      {{"File", "Open"}, QAccessible::MenuItem},
      {{"File", "Exit"}, QAccessible::MenuItem},
      {{"Preferences", "Sample rate", "44100"}, QAccessible::MenuItem},
      {{"Preferences", "Channel", "Luminance"}, QAccessible::MenuItem},
      {{"Preferences", "Direction", "Alternate"}, QAccessible::MenuItem},
      {{"Preferences", "Loop", "Ping-pong"}, QAccessible::MenuItem},
      {{"Preferences", "Save"}, QAccessible::MenuItem},
      {{"Help", "About"}, QAccessible::MenuItem},
  };
  for (const Item& item : items) {
    QAccessibleInterface* found = MenuItem(*window_, item.path);
    ASSERT_NE(found, nullptr) << item.path.join('/').toStdString();
    EXPECT_EQ(found->role(), item.role) << item.path.join('/').toStdString();
  }

  // Pressing Play through the accessibility interface plays, as a click would.
  const ImagePtr picture = Picture("pic.tga", 30, 20);
  ASSERT_TRUE(Open("pic.tga").empty());
  // The press shows as a short animated click, then clicks.
  QSignalSpy clicked(window_->PlayButton(), &QPushButton::clicked);
  play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(clicked.count() == 1 || clicked.wait(5000));
  EXPECT_EQ(Heard(600), SoundOf(*picture, kLuminance, kAlternate));
}

TEST_F(Viewer, WorksFromTheKeyboard) {
  const ImagePtr picture = Picture("pic.tga", 30, 20);
  ASSERT_TRUE(Open("pic.tga").empty());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // No control has the focus at first; Tab reaches Play, then Stop, then Play again.
  EXPECT_NE(QApplication::focusWidget(), window_->PlayButton());
  EXPECT_NE(QApplication::focusWidget(), window_->StopButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
  QTest::keyClick(window_->PlayButton(), Qt::Key_Space);
  const std::vector<int16_t> sound = SoundOf(*picture, kLuminance, kAlternate);
  EXPECT_EQ(Heard(300), std::vector<int16_t>(sound.begin(), sound.begin() + 300));
  QTest::keyClick(window_->PlayButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  QTest::keyClick(window_->StopButton(), Qt::Key_Space);
  EXPECT_FALSE(voice_is_playing(current_voice));
  QTest::keyClick(window_->StopButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
  QTest::keyClick(window_->PlayButton(), Qt::Key_Return);  // Enter presses the focused button
  EXPECT_TRUE(voice_is_playing(current_voice));

  // Alt+P opens Preferences; S the sample rate submenu; 1 chooses 11025.
  QTest::keyClick(window_.get(), Qt::Key_P, Qt::AltModifier);
  QMenu* open_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(open_menu, nullptr);
  EXPECT_EQ(open_menu->title(), "&Preferences");
  QTest::keyClick(open_menu, Qt::Key_S);
  QMenu* submenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->title(), "&Sample rate");
  QTest::keyClick(submenu, Qt::Key_1);
  EXPECT_EQ(current_preferences.sample_rate, 11025);
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40004, 40012, 40014, 40016}));
}

TEST_F(Viewer, TheOpenDialogTakesATypedNameAndLeavesTheFolder) {
  for (const char* name :
       {"Cat.JPG", "photo.jpeg", "Shot.PNG", "anim.gif", "web.WebP", "notes.txt"}) {
    ASSERT_TRUE(WriteFileBytes(name, {'x'}));
  }
  Picture("b.tga", 2, 2);
  window_->SetFileChooser(ChoosePicture);
  const QString folder = QDir::currentPath();

  // The first time the dialog starts in the working folder; the user types a name of no file.
  QString started_in;
  QFileDialog::FileMode mode = QFileDialog::Directory;
  QStringList filters, listed;
  QTimer typist;
  typist.setInterval(5);
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    typist.stop();
    started_in = dialog->directory().absolutePath();
    mode = dialog->fileMode();
    filters = dialog->nameFilters();
    // What the dialog lists under its first filter: letter case does not matter.
    const QString pictures = filters.value(0);
    const QStringList patterns =
        pictures.mid(pictures.indexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts);
    listed = QDir().entryList(patterns, dialog->filter());
    listed.sort();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("missing.tga");
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
  });
  typist.start();
  const std::vector<Message> messages = Messages([&] { window_->Action(40001)->trigger(); });
  EXPECT_EQ(started_in, folder);
  EXPECT_EQ(mode, QFileDialog::AnyFile);
  EXPECT_EQ(filters,
            (QStringList{"Pictures (*.jpg *.jpeg *.png *.gif *.webp *.tga)", "All files (*)"}));
  EXPECT_EQ(listed,
            (QStringList{"Cat.JPG", "Shot.PNG", "anim.gif", "b.tga", "photo.jpeg", "web.WebP"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, ErrorLoading(dir_.File("missing.tga")));
  EXPECT_EQ(QDir::currentPath(), folder);

  // A cancelled dialog changes nothing.
  QStringList offered;
  QTimer canceller;
  canceller.setInterval(5);
  QObject::connect(&canceller, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      canceller.stop();
      offered = dialog->selectedFiles();
      dialog->reject();
    }
  });
  canceller.start();
  EXPECT_TRUE(Messages([&] { window_->Action(40001)->trigger(); }).empty());
  // The second time it starts with the last path.
  EXPECT_EQ(offered, QStringList{QString::fromStdString(dir_.File("missing.tga"))});
  EXPECT_EQ(std::string(current_path), dir_.File("missing.tga"));
  EXPECT_EQ(QDir::currentPath(), folder);
}

// The program from start to end, as main() runs it.
TEST(ViewerStart, WithoutASoundDeviceSaysSoAndShowsNoWindow) {
  const char* driver = getenv("SDL_AUDIODRIVER");
  const std::string saved = driver ? driver : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  bool window_shown = false;
  int status = -1;
  const std::vector<Message> messages = Messages([&] {
    status = RunViewer();
    for (QWidget* widget : QApplication::topLevelWidgets())
      window_shown |= qobject_cast<MainWindow*>(widget) != nullptr;
  });
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "Error initializing sound");
  EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].owner, nullptr);
  EXPECT_FALSE(window_shown);
}

TEST(ViewerStart, RunsTheWindowModallyUntilItIsClosed) {
  TempDir dir;
  const auto saved_folder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  QString title;
  bool modal = false;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* window = qobject_cast<MainWindow*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    closer.stop();
    title = window->windowTitle();
    modal = window->isModal();
    window->close();
  });
  closer.start();
  EXPECT_EQ(RunViewer(), 0);
  std::filesystem::current_path(saved_folder);
  EXPECT_EQ(title, "Sonigraf - []");
  EXPECT_TRUE(modal);
  EXPECT_EQ(current_sample, nullptr);
}
