// The viewer's window, driven as a user (and a screen reader) would drive it: its layout and
// menu, opening and dropping pictures, Play and Stop, the preferences and their settings file,
// the keyboard and what a screen reader is told; then the program from start to end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/main_window.h"
#include "app/open_dialog.h"
#include "app/picture_view.h"
#include "app/run_viewer.h"
#include "app/save_dialog.h"
#include "image/heif.h"
#include "image/jpeg.h"
#include "image/scale.h"
#include "image/writers/bmp_write.h"
#include "image/writers/gif_write.h"
#include "image/writers/heif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "image/writers/webp_write.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "tests/support/test_support.h"
#include "tests/support/viewer_harness.h"
#include "text/recognition.h"
#include "viewer/banner.h"
#include "viewer/preference_table.h"
#include "viewer/sonigraf.h"

namespace {

const std::vector<int> kDefaultChecks = {40006, 40012, 40014, 40016, 40026, 40031, 40060};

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
  // The status line under the buttons, and the picture's 320 x 240 under that.
  EXPECT_EQ(window_->size(), QSize(370, 366 + menu_height));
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
      } else if (action->text() == "Te&xt language") {
        // Its items are the installed languages (TheTextLanguagesAreTheInstalledOnes).
        items.push_back((at + "/…").toStdString());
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
      "&File/&Paste picture\tCtrl+V 40036",
      "&File/Take screens&hot 40037",
      "&File/Take screenshot of the &window 40040",
      "&File/Next pa&ge\tCtrl+Page Down 40048",
      "&File/Pre&vious page\tCtrl+Page Up 40049",
      "&File/Save &sound as… 40030",
      "&File/Save p&icture as… 40038",
      "&File/-",
      "&File/E&xit 40002",
      "&Sound/&Play\tF5 40020",
      "&Sound/P&ause\tF6 40021",
      "&Sound/&Stop\tEscape 40022",
      "&Sound/&Back\tCtrl+Left 40023",
      "&Sound/&Forward\tCtrl+Right 40024",
      "&Sound/&Where am I\tCtrl+I 40025",
      "P&icture/&Explore\tCtrl+E 40033",
      "P&icture/&Describe\tCtrl+D 40034",
      "P&icture/Read &text\tCtrl+T 40035",
      "P&icture/C&heck photo\tCtrl+K 40042",
      "P&icture/-",
      "P&icture/&Find text…\tCtrl+F 40044",
      "P&icture/Find &next\tF3 40045",
      "P&icture/Find pre&vious\tShift+F3 40046",
      "P&icture/-",
      "P&icture/Cli&ck\tCtrl+Enter 40041",
      "P&icture/Dou&ble-click\tCtrl+Shift+Enter 40047",
      "P&icture/&Right-click\tShift+F10 40043",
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
      "&Preferences/Si&ze/&Original 40026",
      "&Preferences/Si&ze/&Small: 320 × 240 40027",
      "&Preferences/Si&ze/&Medium: 640 × 480 40028",
      "&Preferences/Si&ze/&Large: 1280 × 960 40029",
      "&Preferences/St&yle/&Samples: one per pixel 40031",
      "&Preferences/St&yle/S&can: pitch shows height 40032",
      "&Preferences/&Emphasis/&Light parts 40060",
      "&Preferences/&Emphasis/&Dark parts 40061",
      "&Preferences/&Emphasis/&Outlines 40062",
      "&Preferences/Te&xt language/…",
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

  // The File, Sound and Picture menus' keys, shown after the tab, are their shortcuts; Pause is
  // checkable.
  const std::map<int, QKeySequence> keys = {
      {40036, QKeySequence(Qt::CTRL | Qt::Key_V)},
      {40020, QKeySequence(Qt::Key_F5)},
      {40021, QKeySequence(Qt::Key_F6)},
      {40022, QKeySequence(Qt::Key_Escape)},
      {40023, QKeySequence(Qt::CTRL | Qt::Key_Left)},
      {40024, QKeySequence(Qt::CTRL | Qt::Key_Right)},
      {40025, QKeySequence(Qt::CTRL | Qt::Key_I)},
      {40033, QKeySequence(Qt::CTRL | Qt::Key_E)},
      {40034, QKeySequence(Qt::CTRL | Qt::Key_D)},
  };
  for (const auto& [id, key] : keys) EXPECT_EQ(window_->Action(id)->shortcut(), key) << id;
  EXPECT_TRUE(window_->Action(40021)->isCheckable());
  EXPECT_EQ(window_->Action(40021)->actionGroup(), nullptr);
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
// drop, with the pixels the test encoded (for the lossy HEIC and the turned JPEG, those their
// loaders give); a phone's portrait the right way up.
TEST_F(Viewer, PicturesOfEveryKindOpenAndDropByWhatTheyHold) {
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
  const std::vector<uint8_t> heic = EncodeHeif(*picture);
  const ImagePtr heic_picture = DecodePicture(heic.data(), heic.size(), OpenHeifRows);
  JpegLayout portrait;
  portrait.app1 = {ExifBlock(6)};  // stored sideways, turned 90 degrees clockwise to be seen
  const std::vector<uint8_t> turned = EncodeJpeg(*picture, portrait);
  const ImagePtr turned_picture = DecodePicture(turned.data(), turned.size(), OpenJpegRows);
  ASSERT_EQ(turned_picture->width, 13);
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
      {"IMG_0001.HEIC", heic, *heic_picture},
      {"scan.tif", EncodeTiff(*picture), *picture},
      {"old.BMP", EncodeBmp(*picture), *picture},
      {"portrait.jpg", turned, *turned_picture},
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
  window_->show();
  Spoken spoken(window_->Status());
  EXPECT_FALSE(window_->Action(40030)->isEnabled());
  EXPECT_TRUE(Drop({Url("first.tga"), Url("second.tga"), Url("third.tga")}).empty());
  EXPECT_EQ(Title(), "Sonigraf - [first.tga]");
  // Nothing takes the focus, so the facts are spoken as the sound starts.
  EXPECT_EQ(spoken.Take(), Said{"first.tga: 30 by 20 pixels, 0.0 seconds"});
  EXPECT_EQ(std::string(current_path), dir_.File("first.tga"));
  EXPECT_EQ(sample_length(current_sample), 600u);
  EXPECT_TRUE(voice_is_playing(current_voice));
  EXPECT_EQ(Heard(600), SoundOf(*first, kLuminance, kAlternate));
  EXPECT_TRUE(window_->Action(40030)->isEnabled());  // Save sound as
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
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40006, 40009, 40014, 40016, 40026, 40031, 40060}));
  EXPECT_EQ(current_sample, nullptr);
  window_->Action(40018)->trigger();  // &Ping-pong
  window_->Action(40012)->trigger();  // &Luminance
  window_->Action(40005)->trigger();  // &22050
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40005, 40012, 40014, 40018, 40026, 40031, 40060}));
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
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40004, 40009, 40013, 40017, 40026, 40031, 40060}));
}

TEST_F(Viewer, ReadsTheSettingsFileAsTheWindowOpens) {
  struct Case {
    const char* text;  // null: no file
    std::vector<int> checked;
  } cases[] = {
      // saved before the size
      {"22050\n2\n0\n4\n", {40005, 40010, 40013, 40018, 40026, 40031, 40060}},
      {"22050\n2\n0\n4\n1\n", {40005, 40010, 40013, 40018, 40027, 40031, 40060}},
      {"44100\n0\n1\n2\n3\n", {40006, 40012, 40014, 40017, 40029, 40031, 40060}},
      {"11025\n1\n0\n1\n4\n", {40004, 40009, 40013, 40016, 40026, 40031, 40060}},  // no such size
      {"8000\n", kDefaultChecks},
      {"11025\n3\n", {40004, 40011, 40014, 40016, 40026, 40031, 40060}},
      {"22050\n1\nabc\n4\n2\n", {40005, 40009, 40014, 40016, 40026, 40031, 40060}},
      {"11025\n2\n5\n3\n", {40004, 40010, 40014, 40016, 40026, 40031, 40060}},
      {"11025\n2\n0\n4\n1\n1\n", {40004, 40010, 40013, 40018, 40027, 40032, 40060}},
      // no such style
      {"11025\n2\n0\n4\n1\n5\n", {40004, 40010, 40013, 40018, 40027, 40031, 40060}},
      {"11025\n2\n0\n4\n1\n1\n1\n", {40004, 40010, 40013, 40018, 40027, 40032, 40061}},
      {"11025\n2\n0\n4\n1\n1\n2\n", {40004, 40010, 40013, 40018, 40027, 40032, 40062}},
      // no such emphasis, a word for it
      {"11025\n2\n0\n4\n1\n1\n3\n", {40004, 40010, 40013, 40018, 40027, 40032, 40060}},
      {"11025\n2\n0\n4\n1\n1\noutlines\n", {40004, 40010, 40013, 40018, 40027, 40032, 40060}},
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
  for (int id : {40004, 40011, 40013, 40018, 40028, 40032, 40062}) window_->Action(id)->trigger();
  EXPECT_TRUE(Messages([&] { window_->Action(40019)->trigger(); }).empty());
  const std::vector<uint8_t> saved = ReadFileBytes("sonigraf.ini");
  // The eighth line, the text languages, as the locale chose them.
  EXPECT_EQ(std::string(saved.begin(), saved.end()),
            "11025\n3\n0\n4\n2\n1\n2\n" + current_text_languages + "\n");

  current_preferences = Preferences{};
  Restart();
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40004, 40011, 40013, 40018, 40028, 40032, 40062}));
  EXPECT_EQ(current_preferences.style, kStyleScan);
  EXPECT_EQ(current_preferences.emphasis, kEmphasisOutlines);
  EXPECT_EQ(current_preferences.loop_mode, kLoopPingPong);
  EXPECT_EQ(current_preferences.listening_size, kSizeMedium);

  // Nothing is saved except by Save.
  window_->Action(40005)->trigger();
  window_->Command(40002);
  EXPECT_EQ(ReadFileBytes("sonigraf.ini"), saved);
}

// The text languages offered are those whose data is in Tesseract's folder, checked as the
// settings file says, as far as they are still installed, else as the locale says; any may be
// added, none but the last taken away, and Save keeps them on the eighth line.
TEST_F(Viewer, TheTextLanguagesAreTheInstalledOnesAndSaved) {
  TempDir data;
  const std::string real = TextDataFolder();
  ASSERT_FALSE(real.empty());
  for (const char* code : {"eng", "deu", "osd"}) {
    std::filesystem::create_symlink(real + code + ".traineddata",
                                    data.File(std::string(code) + ".traineddata"));
  }
  // Only listed, never read.
  ASSERT_TRUE(WriteFileBytes(data.File("fra.traineddata"), {0}));
  ASSERT_TRUE(WriteFileBytes(data.File("fra.txt"), {0}));
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> saved_prefix = variable("TESSDATA_PREFIX");
  const std::optional<std::string> saved_lang = variable("LANG");
  const std::optional<std::string> saved_all = variable("LC_ALL");
  const std::optional<std::string> saved_messages = variable("LC_MESSAGES");
  setenv("TESSDATA_PREFIX", (data.path() + "/").c_str(), 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");

  const std::vector<QString> names = {"English", "Deutsch (German)", "Français (French)"};
  const auto checked = [&] {
    std::vector<QString> on;
    for (const QString& name : names) {
      QAccessibleInterface* item = MenuItem(*window_, {"Preferences", "Text language", name});
      EXPECT_NE(item, nullptr) << name.toStdString();
      if (item == nullptr) continue;
      EXPECT_TRUE(item->state().checkable) << name.toStdString();
      if (item->state().checked) on.push_back(name);
    }
    return on;
  };
  struct Case {
    const char* settings;  // null: no file
    std::string languages;
  } cases[] = {
      {nullptr, "deu+eng"},                      // the locale's
      {"44100\n0\n1\n1\n0\n0\n0\n", "deu+eng"},  // saved before the languages
      {"44100\n0\n1\n1\n0\n0\n0\nfra\n", "fra"},
      {"44100\n0\n1\n1\n0\n0\n0\nspa+fra+eng\n", "fra+eng"},  // Spanish's data is gone
      {"44100\n0\n1\n1\n0\n0\n0\nspa\n", "deu+eng"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("sonigraf.ini");
    if (c.settings) {
      const std::string text = c.settings;
      ASSERT_TRUE(WriteFileBytes("sonigraf.ini", std::vector<uint8_t>(text.begin(), text.end())));
    }
    std::vector<Message> messages = Messages([&] { Restart(); });
    EXPECT_TRUE(messages.empty()) << (c.settings ? c.settings : "no file");
    EXPECT_EQ(current_text_languages, c.languages) << (c.settings ? c.settings : "no file");
  }
  // The menu: the installed languages, English first, then by name; no orientation data.
  QMenu* menu = nullptr;
  for (QMenu* found : window_->findChildren<QMenu*>()) {
    if (found->title() == "Te&xt language") menu = found;
  }
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> items;
  for (const QAction* action : menu->actions())
    items.push_back((action->text() + " " + action->data().toString()).toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"English 40100", "Deutsch (German) 40101",
                                             "Français (French) 40102"}));
  EXPECT_EQ(checked(), (std::vector<QString>{"English", "Deutsch (German)"}));

  // Added in the menu's order, English last; the last one checked stays checked.
  window_->Action(40102)->trigger();
  EXPECT_EQ(current_text_languages, "deu+fra+eng");
  window_->Action(40100)->trigger();
  window_->Action(40101)->trigger();
  EXPECT_EQ(current_text_languages, "fra");
  window_->Action(40102)->trigger();
  EXPECT_EQ(current_text_languages, "fra");
  EXPECT_EQ(checked(), (std::vector<QString>{"Français (French)"}));
  window_->Action(40101)->trigger();
  EXPECT_EQ(checked(), (std::vector<QString>{"Deutsch (German)", "Français (French)"}));
  EXPECT_TRUE(Messages([&] { window_->Action(40019)->trigger(); }).empty());
  const std::vector<uint8_t> saved = ReadFileBytes("sonigraf.ini");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "44100\n0\n1\n1\n0\n0\n0\ndeu+fra\n");
  Restart();
  EXPECT_EQ(current_text_languages, "deu+fra");

  // French's data gone at the next start: dropped, without a word.
  std::filesystem::remove(data.File("fra.traineddata"));
  EXPECT_TRUE(Messages([&] { Restart(); }).empty());
  EXPECT_EQ(current_text_languages, "deu");

  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  restore("TESSDATA_PREFIX", saved_prefix);
  restore("LANG", saved_lang);
  restore("LC_ALL", saved_all);
  restore("LC_MESSAGES", saved_messages);
  Restart();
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

// A photo larger than the Small box: the size changes what is heard, not the picture kept.
TEST_F(Viewer, TheSizeRebuildsTheSoundFromTheWholePicture) {
  const ImagePtr picture = Picture("photo.tga", 700, 500);
  ASSERT_TRUE(Open("photo.tga").empty());
  window_->show();
  Spoken spoken(window_->Status());
  window_->PlayButton()->click();
  const VoiceHandle playing = current_voice;

  EXPECT_EQ(HeardOnReturn(), "photo.tga: 700 by 500 pixels, 7.9 seconds");
  window_->Action(40027)->trigger();  // &Small
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40006, 40012, 40014, 40016, 40027, 40031, 40060}));
  // The new length is heard with the window as the menu closes; nothing interrupts the menu.
  EXPECT_EQ(HeardOnReturn(), "photo.tga: 700 by 500 pixels, 1.7 seconds");
  EXPECT_TRUE(spoken.Take().empty());
  EXPECT_FALSE(voice_is_playing(playing));
  EXPECT_EQ(Heard(100), Silence(100));
  ASSERT_NE(current_image, nullptr);
  EXPECT_EQ(current_image->width, 700);
  EXPECT_EQ(current_image->height, 500);
  const std::vector<int16_t> small =
      SoundOf(*ScaleImage(*picture, {320, 229}), kLuminance, kAlternate);  // 228.6 rows
  window_->PlayButton()->click();
  EXPECT_EQ(Heard(320 * 100 + 5), std::vector<int16_t>(small.begin(), small.begin() + 32005));
  // Where counts the rows heard; the facts keep the picture's own size and the length heard.
  window_->Command(40025);
  window_->StopButton()->click();
  window_->Command(40025);
  EXPECT_EQ(spoken.Take(), (Said{"Row 101 of 229, 0.7 of 1.7 seconds",
                                 "Stopped, photo.tga: 700 by 500 pixels, 1.7 seconds"}));

  window_->Action(40028)->trigger();  // &Medium: 640 x 457
  EXPECT_EQ(SoundWhere().height, 457);
  window_->Action(40026)->trigger();  // &Original
  window_->Command(40025);
  EXPECT_EQ(spoken.Take(), Said{"Stopped, photo.tga: 700 by 500 pixels, 7.9 seconds"});
  window_->PlayButton()->click();
  EXPECT_EQ(Heard(350000), SoundOf(*picture, kLuminance, kAlternate));
}

namespace {

// What the render tool writes for `picture` with `options`, into `output`.
std::vector<uint8_t> Rendered(const std::string& options, const std::string& picture,
                              const std::string& output) {
  const std::string command =
      std::string(SONIGRAF_RENDER) + " " + options + " '" + picture + "' '" + output + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFileBytes(output);
}

}  // namespace

TEST_F(Viewer, SaveSoundAsWritesWhatTheRenderToolWrites) {
  // Nothing to save before a picture is open.
  EXPECT_FALSE(window_->Action(40030)->isEnabled());
  window_->Command(40030);
  EXPECT_TRUE(offered_sounds_.empty());

  Picture("photo.tga", 700, 500);
  ASSERT_TRUE(Open(dir_.File("photo.tga")).empty());
  EXPECT_TRUE(window_->Action(40030)->isEnabled());
  for (int id : {40005, 40009, 40013, 40018, 40027}) window_->Action(id)->trigger();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->StopButton()->setFocus();
  Spoken spoken(window_->Status());

  EXPECT_TRUE(SaveSoundAs(dir_.File("photo sound.wav")).empty());
  // The dialog offers the picture's name as a WAV file beside it.
  EXPECT_EQ(offered_sounds_, std::vector<std::string>{dir_.File("photo.wav")});
  EXPECT_TRUE(spoken.Take().empty());  // heard with the window on its return, not over it
  EXPECT_EQ(HeardOnReturn(), "Saved photo sound.wav");
  EXPECT_EQ(window_->Status()->text(), "Saved photo sound.wav");
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  const std::vector<uint8_t> saved = ReadFileBytes(dir_.File("photo sound.wav"));
  EXPECT_EQ(saved.size(), 44u + 2 * 320 * 229);  // the Small sound
  EXPECT_EQ(saved, Rendered("--rate 22050 --channel red --direction normal --size small",
                            dir_.File("photo.tga"), dir_.File("tool.wav")));

  // A file that is there is replaced (the dialog has asked); the saved file is new.
  window_->Action(40029)->trigger();  // &Large: the picture as it is
  ASSERT_TRUE(WriteFileBytes(dir_.File("old.wav"), {'o', 'l', 'd'}));
  EXPECT_TRUE(SaveSoundAs(dir_.File("old.wav")).empty());
  EXPECT_TRUE(spoken.Take().empty());  // heard with the window on its return, not over it
  EXPECT_EQ(HeardOnReturn(), "Saved old.wav");
  EXPECT_EQ(ReadFileBytes(dir_.File("old.wav")),
            Rendered("--rate 22050 --channel red --direction normal --size large",
                     dir_.File("photo.tga"), dir_.File("tool.wav")));

  // In the scan style: the tool's scan, whatever the direction and size.
  window_->Action(40032)->trigger();  // S&can
  EXPECT_TRUE(SaveSoundAs(dir_.File("scan.wav")).empty());
  EXPECT_EQ(HeardOnReturn(), "Saved scan.wav");
  const std::vector<uint8_t> scan = ReadFileBytes(dir_.File("scan.wav"));
  EXPECT_EQ(scan.size(), 44u + 2 * 90 * 344);  // 700 x 500 fits 176 x 64 as 90 x 64
  EXPECT_EQ(scan, Rendered("--rate 22050 --channel red --style scan", dir_.File("photo.tga"),
                           dir_.File("tool.wav")));
  // Its outlines, as the tool makes them.
  window_->Action(40062)->trigger();  // &Outlines
  EXPECT_TRUE(SaveSoundAs(dir_.File("outlines.wav")).empty());
  const std::vector<uint8_t> outlines = ReadFileBytes(dir_.File("outlines.wav"));
  EXPECT_NE(outlines, scan);
  EXPECT_EQ(outlines, Rendered("--rate 22050 --channel red --style scan --emphasis outlines",
                               dir_.File("photo.tga"), dir_.File("tool.wav")));

  // Cancelled: nothing written, nothing said.
  EXPECT_TRUE(SaveSoundAs(std::nullopt).empty());
  EXPECT_TRUE(spoken.Take().empty());
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"old.wav", "outlines.wav", "photo sound.wav",
                                             "photo.tga", "scan.wav", "tool.wav"}));
}

TEST_F(Viewer, AFailedSaveOfTheSoundIsReportedAndLeavesTheOldFile) {
  Picture("photo.tga", 70, 50);
  ASSERT_TRUE(Open("photo.tga").empty());
  std::filesystem::create_directory("locked");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFileBytes("locked/sound.wav", old));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->PlayButton()->setFocus();
  Spoken spoken(window_->Status());
  std::vector<Message> messages;
  {
    // The file itself could be written over; only a new file beside it cannot be made.
    ReadOnlyFolder locked(dir_.File("locked"));
    messages = SaveSoundAs(dir_.File("locked/sound.wav"));
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text,
            QString::fromStdString("Error saving sound " + dir_.File("locked/sound.wav") + "\n"));
  EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].owner, window_.get());
  EXPECT_FALSE(messages[0].busy_pointer);
  EXPECT_EQ(ReadFileBytes("locked/sound.wav"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("locked"),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(spoken.Take().empty());
  // Once the window system has made the window active again.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == window_->PlayButton(); }, 2000));
}

// The Save sound as dialog itself: a typed name gets ".wav"; a file that is there is replaced
// only when the user says so; and after it the window is active with the focus where it was,
// even when Return reached the dialog past the file-name completer's open list.
TEST_F(Viewer, TheSaveDialogAddsWavAndAsksBeforeReplacing) {
  Picture("gradient.tga", 40, 30);
  ASSERT_TRUE(Open("gradient.tga").empty());
  window_->File()->SetSoundFileChooser(ChooseSoundFile);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Spoken spoken(window_->Status());

  enum class Answer { kNotAsked, kYes, kNo };
  struct Seen {
    QString title;
    QStringList offered;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool asked = false;
    bool popup_open_at_the_end = false;
  };
  // The user types `typed` and presses Return, past the completer's list when it lists a file
  // (`listed`); asked to replace, answers `answer`, and after No cancels the dialog.
  auto save_as = [&](const char* typed, bool listed, Answer answer) {
    Seen seen;
    window_->StopButton()->setFocus();
    bool typed_it = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.asked = true;
        box->button(answer == Answer::kYes ? QMessageBox::Yes : QMessageBox::No)->click();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) return;
      if (typed_it) {
        if (seen.asked) dialog->reject();  // after No
        return;
      }
      typed_it = true;
      seen.title = dialog->windowTitle();
      seen.offered = dialog->selectedFiles();
      seen.mode = dialog->acceptMode();
      QObject::connect(dialog, &QDialog::finished, [&] {
        seen.popup_open_at_the_end = QApplication::activePopupWidget() != nullptr;
      });
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 5000));
      name->selectAll();
      QTest::keyClicks(name, typed);
      // The list opens once the folder has been read.
      if (listed) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
              name->completer()->complete();
              return QApplication::activePopupWidget() != nullptr;
            },
            5000));
      }
      QCoreApplication::postEvent(name,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
      QCoreApplication::postEvent(
          name, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    });
    user.start();
    window_->Action(40030)->trigger();
    QTest::qWait(50);  // the window system's activation
    EXPECT_EQ(QApplication::activeWindow(), window_.get());
    EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
    return seen;
  };

  const Seen first = save_as("mine", false, Answer::kNotAsked);
  EXPECT_EQ(first.title, "Save sound as");
  EXPECT_EQ(first.mode, QFileDialog::AcceptSave);
  EXPECT_EQ(first.offered, QStringList{QString::fromStdString(dir_.File("gradient.wav"))});
  EXPECT_FALSE(first.asked);
  EXPECT_TRUE(spoken.Take().empty());  // heard with the window on its return, not over it
  EXPECT_EQ(HeardOnReturn(), "Saved mine.wav");
  const std::vector<uint8_t> luminance = ReadFileBytes("mine.wav");
  EXPECT_EQ(luminance.size(), 44u + 2 * 40 * 30);

  window_->Action(40009)->trigger();  // &Red: another sound
  const Seen kept = save_as("mine", true, Answer::kNo);
  EXPECT_TRUE(kept.asked);
  EXPECT_FALSE(kept.popup_open_at_the_end);
  EXPECT_TRUE(spoken.Take().empty());
  EXPECT_EQ(ReadFileBytes("mine.wav"), luminance);

  const Seen replaced = save_as("mine", true, Answer::kYes);
  EXPECT_TRUE(replaced.asked);
  EXPECT_FALSE(replaced.popup_open_at_the_end);
  EXPECT_TRUE(spoken.Take().empty());  // heard with the window on its return, not over it
  EXPECT_EQ(HeardOnReturn(), "Saved mine.wav");
  const std::vector<uint8_t> red = ReadFileBytes("mine.wav");
  EXPECT_EQ(red.size(), luminance.size());
  EXPECT_NE(red, luminance);

  // A new name while the list offers mine.wav: saved at once, and the list closed with the
  // dialog.
  const Seen beside = save_as("mi", true, Answer::kNotAsked);
  EXPECT_FALSE(beside.asked);
  EXPECT_FALSE(beside.popup_open_at_the_end);
  EXPECT_TRUE(spoken.Take().empty());  // heard with the window on its return, not over it
  EXPECT_EQ(HeardOnReturn(), "Saved mi.wav");
  EXPECT_EQ(ReadFileBytes("mi.wav"), red);
  EXPECT_FALSE(std::filesystem::exists("mine"));
  EXPECT_FALSE(std::filesystem::exists("mi"));
}

TEST_F(Viewer, AboutBox) {
  const std::vector<Message> messages = Messages([&] { window_->Action(40003)->trigger(); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Info");
  // The version is the project's, as `sonigraf --version` prints it.
  EXPECT_EQ(messages[0].text, "Sonigraf " SONIGRAF_PROJECT_VERSION
                              "\n\nThe best image viewer for the blind and visually impaired.\n");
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
  for (int id : {0, 2, 1002, 40000, 40007, 40008, 40015, 40050, 40099}) window_->Command(id);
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
  // The main window is an application window (a screen reader repeats a dialog's title before
  // every notification in it); the status line is a notification.
  EXPECT_EQ(Accessible(window_.get())->role(), QAccessible::Window);
  EXPECT_FALSE(Accessible(window_.get())->text(QAccessible::Description).isEmpty());
  QAccessibleInterface* status = Accessible(window_->Status());
  EXPECT_EQ(status->role(), QAccessible::Notification);
  EXPECT_EQ(status->text(QAccessible::Name), "No picture");

  // Items that can be checked are check boxes, so an unchosen one is read as not checked; the
  // others are menu items. Each is found below its menu, and its menu knows its place.
  struct Item {
    QStringList path;
    QAccessible::Role role;
    bool checked;
  } items[] = {
      {{"File", "Open"}, QAccessible::MenuItem, false},
      {{"File", "Save sound as…"}, QAccessible::MenuItem, false},
      {{"File", "Exit"}, QAccessible::MenuItem, false},
      {{"Sound", "Play\tF5"}, QAccessible::MenuItem, false},
      {{"Sound", "Pause\tF6"}, QAccessible::CheckBox, false},
      {{"Sound", "Where am I\tCtrl+I"}, QAccessible::MenuItem, false},
      {{"Preferences", "Sample rate", "11025"}, QAccessible::CheckBox, false},
      {{"Preferences", "Sample rate", "44100"}, QAccessible::CheckBox, true},
      {{"Preferences", "Channel", "Luminance"}, QAccessible::CheckBox, true},
      {{"Preferences", "Channel", "Blue"}, QAccessible::CheckBox, false},
      {{"Preferences", "Direction", "Alternate"}, QAccessible::CheckBox, true},
      {{"Preferences", "Loop", "Ping-pong"}, QAccessible::CheckBox, false},
      {{"Preferences", "Size", "Original"}, QAccessible::CheckBox, true},
      {{"Preferences", "Size", "Small: 320 × 240"}, QAccessible::CheckBox, false},
      {{"Preferences", "Size", "Large: 1280 × 960"}, QAccessible::CheckBox, false},
      {{"Preferences", "Save"}, QAccessible::MenuItem, false},
      {{"Help", "About"}, QAccessible::MenuItem, false},
  };
  for (const Item& item : items) {
    const std::string where = item.path.join('/').toStdString();
    QAccessibleInterface* found = MenuItem(*window_, item.path);
    ASSERT_NE(found, nullptr) << where;
    EXPECT_EQ(found->role(), item.role) << where;
    EXPECT_EQ(found->state().checkable, item.role == QAccessible::CheckBox) << where;
    EXPECT_EQ(found->state().checked, item.checked) << where;
    QAccessibleInterface* menu = found->parent();
    ASSERT_NE(menu, nullptr) << where;
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu) << where;
    EXPECT_GE(menu->indexOfChild(found), 0) << where;
    EXPECT_EQ(menu->child(menu->indexOfChild(found)), found) << where;
  }
  // A preference menu hangs below the item that opens it, as Qt's own menus do.
  QAccessibleInterface* rates =
      MenuItem(*window_, {"Preferences", "Sample rate", "11025"})->parent();
  EXPECT_EQ(rates->text(QAccessible::Name), "Sample rate");
  EXPECT_EQ(rates->parent()->text(QAccessible::Name), "Sample rate");
  EXPECT_EQ(rates->parent()->role(), QAccessible::MenuItem);
  EXPECT_EQ(rates->parent()->indexOfChild(rates), 0);

  // Choosing an item through the accessibility interface moves the check.
  QAccessibleInterface* blue = MenuItem(*window_, {"Preferences", "Channel", "Blue"});
  blue->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(blue->state().checked);
  EXPECT_EQ(current_preferences.channel, kBlue);
  window_->Action(40012)->trigger();  // back to &Luminance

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
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // No control has the focus at first; Tab reaches Play, then Stop, then the picture.
  EXPECT_EQ(QApplication::focusWidget(), window_.get());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
  QTest::keyClick(window_->PlayButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  // A picture opened from the menu leaves the focus on Play, ready to press.
  const ImagePtr picture = Picture("pic.tga", 30, 20);
  ASSERT_TRUE(Open("pic.tga").empty());
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
  QTest::keyClick(window_->PlayButton(), Qt::Key_Space);
  const std::vector<int16_t> sound = SoundOf(*picture, kLuminance, kAlternate);
  EXPECT_EQ(Heard(300), std::vector<int16_t>(sound.begin(), sound.begin() + 300));
  QTest::keyClick(window_->PlayButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  QTest::keyClick(window_->StopButton(), Qt::Key_Space);
  EXPECT_FALSE(voice_is_playing(current_voice));
  QTest::keyClick(window_->StopButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->Picture());
  QTest::keyClick(window_->Picture(), Qt::Key_Tab);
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
  EXPECT_EQ(CheckedIds(), (std::vector<int>{40004, 40012, 40014, 40016, 40026, 40031, 40060}));
}

TEST_F(Viewer, TheOpenDialogTakesATypedNameAndLeavesTheFolder) {
  for (const char* name :
       {"Cat.JPG", "photo.jpeg", "Shot.PNG", "anim.gif", "web.WebP", "IMG_0001.HEIC", "still.heif",
        "new.avif", "scan.TIF", "fax.tiff", "old.Bmp", "notes.txt"}) {
    ASSERT_TRUE(WriteFileBytes(name, {'x'}));
  }
  Picture("b.tga", 2, 2);
  window_->File()->SetFileChooser(ChoosePicture);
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
  const std::vector<Message> messages = Messages([&] {
    window_->Action(40001)->trigger();
    WaitForOpening();
  });
  EXPECT_EQ(started_in, folder);
  EXPECT_EQ(mode, QFileDialog::AnyFile);
  EXPECT_EQ(filters, (QStringList{"Pictures and documents (*.jpg *.jpeg *.png *.gif *.webp *.heic "
                                  "*.heif *.avif *.tif *.tiff *.bmp *.tga *.pdf)",
                                  "All files (*)"}));
  EXPECT_EQ(listed, (QStringList{"Cat.JPG", "IMG_0001.HEIC", "Shot.PNG", "anim.gif", "b.tga",
                                 "fax.tiff", "new.avif", "old.Bmp", "photo.jpeg", "scan.TIF",
                                 "still.heif", "web.WebP"}));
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
  EXPECT_TRUE(Messages([&] {
                window_->Action(40001)->trigger();
                WaitForOpening();
              }).empty());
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

// The Sound menu's keys, pressed where the focus happens to be, as a listener would.
TEST_F(Viewer, TheListeningKeysWorkFromAnywhereAndSayWhereTheSoundIs) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Spoken spoken(window_->Status());
  QAction* pause = window_->Action(40021);
  auto press = [&](QKeyCombination key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    EXPECT_EQ(QApplication::focusWidget(), focus);  // nothing the keys say moves the focus
    EXPECT_TRUE(window_->isVisible());
  };

  press(Qt::CTRL | Qt::Key_I);
  EXPECT_EQ(spoken.Take(), Said{"No picture"});
  press(Qt::Key_F6);
  EXPECT_FALSE(pause->isChecked());

  const ImagePtr picture = Picture("pic.tga", 200, 150);  // 30000 samples, 0.7 s; a tenth is 3000
  ASSERT_TRUE(Open("pic.tga").empty());
  // Heard with the window's title as it becomes active again, before Play: not as a
  // notification, which would cut both short.
  EXPECT_EQ(HeardOnReturn(), "pic.tga: 200 by 150 pixels, 0.7 seconds");
  EXPECT_EQ(window_->Status()->text(), "pic.tga: 200 by 150 pixels, 0.7 seconds");
  EXPECT_TRUE(spoken.Take().empty());
  QTest::keyClick(window_->PlayButton(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window_->StopButton());

  const std::vector<int16_t> sound = SoundOf(*picture, kLuminance, kAlternate);
  auto part = [&](size_t from, size_t count) {
    return std::vector<int16_t>(sound.begin() + long(from), sound.begin() + long(from + count));
  };
  press(Qt::Key_F5);
  EXPECT_EQ(Heard(100), part(0, 100));
  press(Qt::Key_F6);
  EXPECT_TRUE(pause->isChecked());
  EXPECT_EQ(Heard(50), Silence(50));
  press(Qt::CTRL | Qt::Key_I);
  press(Qt::CTRL | Qt::Key_Right);
  EXPECT_EQ(spoken.Take(), (Said{"Paused", "Paused, row 1 of 150, 0.0 of 0.7 seconds",
                                 "Paused, row 16 of 150, 0.1 of 0.7 seconds"}));
  EXPECT_EQ(window_->Status()->text(), "Paused, row 16 of 150, 0.1 of 0.7 seconds");
  press(Qt::Key_F6);
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(Heard(10), part(3100, 10));
  press(Qt::CTRL | Qt::Key_Left);
  EXPECT_EQ(Heard(5), part(110, 5));
  press(Qt::CTRL | Qt::Key_Left);  // not before the start
  EXPECT_EQ(Heard(5), part(0, 5));
  EXPECT_EQ(spoken.Take(), (Said{"Playing", "Row 1 of 150, 0.0 of 0.7 seconds",
                                 "Row 1 of 150, 0.0 of 0.7 seconds"}));
  for (int i = 0; i < 12; ++i) press(Qt::CTRL | Qt::Key_Right);  // not past the end
  EXPECT_EQ(spoken.Take().back(), "Row 150 of 150, 0.7 of 0.7 seconds");
  EXPECT_EQ(Heard(2), (std::vector<int16_t>{sound.back(), 0}));

  // Escape stops the sound, never the window; Pause with nothing playing does nothing.
  press(Qt::Key_F5);
  press(Qt::Key_Escape);
  EXPECT_FALSE(voice_is_playing(current_voice));
  press(Qt::Key_F6);
  EXPECT_FALSE(pause->isChecked());
  EXPECT_TRUE(spoken.Take().empty());
  press(Qt::CTRL | Qt::Key_I);
  EXPECT_EQ(spoken.Take(), Said{"Stopped, pic.tga: 200 by 150 pixels, 0.7 seconds"});

  // Play, the Play button and a rebuilt sound all clear the pause.
  press(Qt::Key_F5);
  press(Qt::Key_F6);
  window_->PlayButton()->click();
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(Heard(3), part(0, 3));
  press(Qt::Key_F6);
  window_->Action(40009)->trigger();  // &Red
  EXPECT_FALSE(pause->isChecked());
  EXPECT_EQ(SoundWhere().state, SoundState::kStopped);
}

// While a screen reader runs, Qt delivers each key after the reader has seen it, to the widget
// that had the focus: a Return typed while the Open dialog's completer list is open reaches
// the dialog past the list, which closes the dialog with the list still open. After every way
// of closing it, and after every message box, the window must be active with a control focused.
TEST_F(Viewer, AfterEveryDialogTheWindowIsActiveWithAControlFocused) {
  Picture("picture.tga", 8, 6);
  window_->File()->SetFileChooser(ChoosePicture);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  enum class Close { kReturnPastTheList, kOpenButton, kEscapePastTheList, kCancelButton };
  struct Case {
    const char* name;
    const char* typed;  // "pict" lists picture.tga; "missing.tga" lists nothing
    Close close;
    bool opens;
  } cases[] = {
      {"Return with the list open", "picture.tga", Close::kReturnPastTheList, true},
      {"the Open button", "picture.tga", Close::kOpenButton, true},
      {"Escape with the list open", "pict", Close::kEscapePastTheList, false},
      {"the Cancel button", "pict", Close::kCancelButton, false},
      {"a name of no file, then the error box", "missing.tga", Close::kReturnPastTheList, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_->StopButton()->setFocus();
    // Under X11 the window system's activation of the main window can arrive before the event
    // loop runs again; Qt ignores it while a popup is open. So no popup may outlive the dialog.
    bool popup_open_at_the_end = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      user.stop();
      QObject::connect(dialog, &QDialog::finished, [&] {
        popup_open_at_the_end = QApplication::activePopupWidget() != nullptr;
      });
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      // The dialog offers the last name once it has read the folder; the user types over it.
      const QString offered = QFileInfo(QString::fromUtf8(current_path)).fileName();
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return name->text() == offered && name->hasFocus(); }, 5000));
      name->selectAll();
      QTest::keyClicks(name, c.typed);
      // The list opens once the folder has been read.
      const bool listing = std::string(c.typed) != "missing.tga";
      EXPECT_EQ(listing, QTest::qWaitFor(
                             [&] {
                               name->completer()->complete();
                               return QApplication::activePopupWidget() != nullptr;
                             },
                             listing ? 5000 : 100));
      auto deliver_past_the_list = [&](Qt::Key key) {
        QCoreApplication::postEvent(name, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(name, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
      };
      auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
      switch (c.close) {
        case Close::kReturnPastTheList:
          deliver_past_the_list(Qt::Key_Return);
          break;
        case Close::kEscapePastTheList:
          deliver_past_the_list(Qt::Key_Escape);
          break;
        case Close::kOpenButton:
          buttons->button(QDialogButtonBox::Open)->click();
          break;
        case Close::kCancelButton:
          buttons->button(QDialogButtonBox::Cancel)->click();
          break;
      }
    });
    user.start();
    const std::vector<Message> messages = Messages([&] {
      window_->Action(40001)->trigger();
      WaitForOpening();
    });
    EXPECT_EQ(messages.size(), c.opens || c.close != Close::kReturnPastTheList ? 0u : 1u);
    EXPECT_FALSE(popup_open_at_the_end);
    QTest::qWait(50);  // the window system's activation
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), window_.get());
    EXPECT_EQ(QApplication::focusWidget(), c.opens ? window_->PlayButton() : window_->StopButton());
  }

  // The About box is named for what it is; its caption stays.
  window_->StopButton()->setFocus();
  QString name;
  QTimer reader;
  reader.setInterval(5);
  QObject::connect(&reader, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      reader.stop();
      name = Accessible(box)->text(QAccessible::Name);
    }
  });
  reader.start();
  ASSERT_EQ(Messages([&] { window_->Action(40003)->trigger(); }).size(), 1u);
  EXPECT_EQ(name, "About Sonigraf");
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeWindow(), window_.get());
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
}
