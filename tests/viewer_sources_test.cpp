// Pictures that are no files, in the window: Paste picture and what it takes from the clipboard
// (set here inside the program; another program's copy and the screen are tested under a real
// X server, in viewer_screen_test.cpp), a drop of picture data, Save picture as, and Take
// screenshot where the desktop offers no way to take the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screen_capture.h"
#include "image/png.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "sound/sound.h"
#include "tests/support/viewer_harness.h"
#include "viewer/sonigraf.h"

namespace {

class Sources : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QApplication::clipboard()->clear();
  }

  // Sets the clipboard to `data`, which it takes over.
  void Copy(QMimeData* data) { QApplication::clipboard()->setMimeData(data); }

  void ExpectCurrentPicture(const Image& expected, const std::string& what) {
    ASSERT_NE(current_image, nullptr) << what;
    ASSERT_EQ(current_image->width, expected.width) << what;
    ASSERT_EQ(current_image->height, expected.height) << what;
    for (size_t i = 0; i < expected.pixel_count(); ++i)
      ASSERT_EQ(current_image->pixels[i] & 0xFFFFFF, expected.pixels[i] & 0xFFFFFF) << what << i;
  }
};

// A PNG of `image`, with its alpha when `alpha`.
std::vector<uint8_t> Png(const Image& image, bool alpha = false) {
  PngLayout layout;
  layout.alpha = alpha;
  return EncodePng(image, layout);
}

QByteArray Bytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TEST_F(Sources, PastedDataOpensAsTheFileWouldWithTheSameSound) {
  const ImagePtr picture = NoiseImage(80, 60, 7);
  const std::vector<uint8_t> png = Png(*picture);
  ASSERT_TRUE(WriteFileBytes("copied.png", png));
  ASSERT_TRUE(Open("copied.png").empty());
  sound_choice_ = dir_.File("from file.wav");
  ASSERT_TRUE(SaveSoundAs(sound_choice_).empty());
  offered_sounds_.clear();

  // Another program's PNG bytes, as the clipboard offers them.
  auto* data = new QMimeData;
  data->setData("image/png", Bytes(png));
  Copy(data);
  window_->StopButton()->setFocus();
  Spoken spoken(window_->Status());
  EXPECT_TRUE(Paste().empty());
  EXPECT_EQ(Title(), "Sonigraf - [Pasted picture]");
  // No dialog brings the window back to be read: the facts are said.
  EXPECT_EQ(spoken.Take(), Said{"Pasted picture: 80 by 60 pixels, 0.1 seconds"});
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
  EXPECT_EQ(SoundWhere().state, SoundState::kStopped);  // waiting for Play
  ExpectCurrentPicture(*picture, "pasted PNG");
  EXPECT_TRUE(SaveSoundAs(dir_.File("pasted.wav")).empty());
  // In the folder of the last path, here the working folder.
  EXPECT_EQ(offered_sounds_, std::vector<std::string>{"Pasted picture.wav"});
  EXPECT_EQ(ReadFileBytes(dir_.File("pasted.wav")), ReadFileBytes(dir_.File("from file.wav")));

  // What Qt offers as an image, its transparent parts over white as a file's would be.
  const ImagePtr translucent = MakeImage(3, 1, [](int x, int) {
    return std::vector<uint32_t>{0xFF102030, 0x80FF0000, 0x00000000}[size_t(x)];
  });
  QImage copied(3, 1, QImage::Format_ARGB32);
  for (int x = 0; x < 3; ++x) copied.setPixel(x, 0, translucent->pixels[size_t(x)]);
  QApplication::clipboard()->setImage(copied);
  EXPECT_TRUE(Paste().empty());
  ASSERT_TRUE(WriteFileBytes("translucent.png", Png(*translucent, true)));
  const ImagePtr as_file = DecodePicture(ReadFileBytes("translucent.png").data(),
                                         ReadFileBytes("translucent.png").size(), OpenPngRows);
  ASSERT_NE(as_file, nullptr);
  ExpectCurrentPicture(*as_file, "pasted image");
}

TEST_F(Sources, AFileOnTheClipboardOpensAsOpenOpensItAndNothingUsableChangesNothing) {
  const ImagePtr named = Picture("named.tga", 30, 20, 4);
  const ImagePtr listed = Picture("listed.tga", 20, 10, 5);
  Spoken spoken(window_->Status());

  // Nothing at all, then a text that names no file: said, and nothing else happens.
  std::vector<Message> messages = Paste();
  EXPECT_TRUE(messages.empty());
  auto* words = new QMimeData;
  words->setText("just some words");
  Copy(words);
  EXPECT_TRUE(Paste().empty());
  EXPECT_EQ(spoken.Take(), (Said{"No picture on the clipboard", "No picture on the clipboard"}));
  EXPECT_EQ(current_image, nullptr);
  EXPECT_EQ(Title(), "Sonigraf - []");

  // A text that is a file's path, then a list of file URLs: the first file.
  auto* path = new QMimeData;
  path->setText(QString::fromStdString(dir_.File("named.tga") + "\n"));
  Copy(path);
  EXPECT_TRUE(Paste().empty());
  EXPECT_EQ(Title(), "Sonigraf - [named.tga]");
  ExpectCurrentPicture(*named, "a path");
  auto* urls = new QMimeData;
  urls->setUrls({Url("listed.tga"), Url("named.tga")});
  Copy(urls);
  EXPECT_TRUE(Paste().empty());
  EXPECT_EQ(Title(), "Sonigraf - [listed.tga]");
  ExpectCurrentPicture(*listed, "a URL");
  EXPECT_EQ(std::string(current_path), dir_.File("listed.tga"));

  // A file that is no picture is an error, as Open's would be.
  ASSERT_TRUE(WriteFileBytes("notes.txt", {'h', 'i'}));
  auto* notes = new QMimeData;
  notes->setUrls({Url("notes.txt")});
  Copy(notes);
  messages = Paste();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, ErrorLoading(dir_.File("notes.txt")));
  EXPECT_EQ(Title(), "Sonigraf - [listed.tga]");
  spoken.Take();

  // Picture data larger than any picture may be: refused from its header.
  std::vector<uint8_t> huge = Png(*NoiseImage(2, 2, 1));
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4E, huge[19] = 0x20;  // 20000 wide
  huge[20] = 0, huge[21] = 0, huge[22] = 0x4E, huge[23] = 0x20;  // 20000 high
  FixPngCrcs(huge.data(), huge.size());
  auto* large = new QMimeData;
  large->setData("image/png", Bytes(huge));
  Copy(large);
  messages = Paste();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "The picture on the clipboard is too large");
  EXPECT_EQ(Title(), "Sonigraf - [listed.tga]");
  ExpectCurrentPicture(*listed, "after the refusal");
}

TEST_F(Sources, DroppedPictureDataSoundsAtOnce) {
  const ImagePtr picture = NoiseImage(40, 30, 9);
  Spoken spoken(window_->Status());
  QMimeData data;
  data.setData("image/png", Bytes(Png(*picture)));
  EXPECT_TRUE(Drop(data).empty());
  EXPECT_EQ(Title(), "Sonigraf - [Pasted picture]");
  ExpectCurrentPicture(*picture, "dropped");
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  EXPECT_EQ(spoken.Take(), Said{"Pasted picture: 40 by 30 pixels, 0.0 seconds"});
}

TEST_F(Sources, SavePictureAsWritesThePictureAsItIsHeldWholeOrNotAtAll) {
  EXPECT_FALSE(window_->Action(40038)->isEnabled());
  const ImagePtr picture = Picture("photo.tga", 50, 40, 3);
  ASSERT_TRUE(Open(dir_.File("photo.tga")).empty());
  EXPECT_TRUE(window_->Action(40038)->isEnabled());
  window_->StopButton()->setFocus();
  Spoken spoken(window_->Status());

  EXPECT_TRUE(SavePictureAs(dir_.File("copy.png")).empty());
  EXPECT_EQ(offered_pictures_, std::vector<std::string>{dir_.File("photo.png")});
  EXPECT_TRUE(spoken.Take().empty());  // heard with the window on its return
  EXPECT_EQ(HeardOnReturn(), "Saved copy.png");
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  const std::vector<uint8_t> saved = ReadFileBytes(dir_.File("copy.png"));
  const ImagePtr read_back = DecodePicture(saved.data(), saved.size(), OpenPngRows);
  ASSERT_NE(read_back, nullptr);
  ASSERT_EQ(read_back->width, 50);
  ASSERT_EQ(read_back->height, 40);
  for (size_t i = 0; i < picture->pixel_count(); ++i)
    ASSERT_EQ(read_back->pixels[i], picture->pixels[i] & 0xFFFFFF) << i;

  // A folder where no new file can be made: the error box, the old file as it was.
  std::filesystem::create_directory("locked");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFileBytes("locked/picture.png", old));
  std::vector<Message> messages;
  {
    ReadOnlyFolder locked(dir_.File("locked"));
    messages = SavePictureAs(dir_.File("locked/picture.png"));
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QString::fromStdString("Error saving picture " +
                                                     dir_.File("locked/picture.png") + "\n"));
  EXPECT_FALSE(messages[0].busy_pointer);
  EXPECT_EQ(ReadFileBytes("locked/picture.png"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("locked"),
                          std::filesystem::directory_iterator()),
            1);

  // A pasted picture is offered under its name.
  auto* data = new QMimeData;
  data->setData("image/png", Bytes(Png(*picture)));
  Copy(data);
  ASSERT_TRUE(Paste().empty());
  offered_pictures_.clear();
  EXPECT_TRUE(SavePictureAs(std::nullopt).empty());
  EXPECT_EQ(offered_pictures_, std::vector<std::string>{dir_.File("Pasted picture.png")});
}

TEST_F(Sources, AScreenshotWithNoWayToTakeTheScreenSaysSoAndChangesNothing) {
  // No desktop portal answers to this name: a Wayland desktop without one.
  window_->File()->Capture()->SetPortalService("org.sonigraf.NoSuchPortal");
  Picture("kept.tga", 20, 10, 2);
  ASSERT_TRUE(Open("kept.tga").empty());
  window_->StopButton()->setFocus();
  const std::vector<Message> messages = Messages([&] {
    window_->Action(40037)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->File()->Capture()->taking(); }, 5000));
  });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text, "Screenshots are not available on this desktop");
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(Title(), "Sonigraf - [kept.tga]");
  EXPECT_FALSE(window_->Opener()->opening());
}

}  // namespace
