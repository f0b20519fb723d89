// The viewer reading a picture's text: Picture, Read text (Ctrl+T) while the window goes on
// answering, what is said meanwhile, the window that shows the text found, and the ways a
// reading ends early (Escape, another picture).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/text_reader.h"
#include "app/text_window.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "sound/sound.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "tests/support/text_windows.h"
#include "tests/support/viewer_harness.h"

namespace {

constexpr int kReadText = 40035;

// A notice of a few lines.
TextPicture Notice() {
  TextPicture notice{480, 200, 0xFFFFFF, false, {}};
  notice.blocks.push_back({20, 20, 24, {"Library opening hours"}});
  notice.blocks.push_back({20, 80, 18, {"Monday to Friday nine to six", "Saturday ten to four"}});
  return notice;
}

// A page of prose that takes Tesseract a few seconds.
TextPicture LongPage() {
  TextPicture page{1400, 1000, 0xFFFFFF, false, {}};
  std::vector<std::string> lines(1);
  for (const std::string& word : ProseWords(270, 9)) {
    if (lines.back().size() + word.size() > 70) lines.emplace_back();
    lines.back() += word + " ";
  }
  page.blocks.push_back({40, 30, 22, lines});
  return page;
}

class TextViewer : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  // `picture` drawn into a PNG file in the working folder.
  std::string Write(const std::string& name, const TextPicture& picture) {
    EXPECT_TRUE(WriteFileBytes(name, EncodePng(*DrawTextPicture(picture))));
    return dir_.File(name);
  }

  void Press(QKeyCombination key) {
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
  }

  const TextReading& Reading() { return window_->Text()->Reading(); }

  // Until every reading, abandoned ones too, has ended and the window has heard of it.
  void WaitForTheReadingsToEnd() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Reading().Unfinished() == 0; }, 60000));
    QTest::qWait(20);
  }
};

// What the `tesseract` command prints for `path`, as the text window shows it: without the
// line breaks (or a newer Tesseract's form feed) after the last line.
std::string TesseractCommand(const std::string& path) {
  TempDir dir;
  const std::string out = dir.File("out.txt");
  EXPECT_EQ(std::system(("tesseract '" + path + "' - >'" + out + "' 2>/dev/null").c_str()), 0);
  const std::vector<uint8_t> bytes = ReadFileBytes(out);
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\f')) text.pop_back();
  return text;
}

}  // namespace

TEST_F(TextViewer, ReadTextIsInThePictureMenu) {
  QAction* read = window_->Action(kReadText);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  QAccessibleInterface* item = MenuItem(*window_, {"Picture", "Read text\tCtrl+T"});
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->role(), QAccessible::MenuItem);
  EXPECT_TRUE(item->state().disabled);  // no picture yet
  Spoken spoken(window_->Status());
  Press(Qt::CTRL | Qt::Key_T);
  EXPECT_TRUE(spoken.Take().empty());

  Write("notice.png", Notice());
  ASSERT_TRUE(Open("notice.png").empty());
  EXPECT_FALSE(item->state().disabled);
  // Alt+I opens the Picture menu, T reads; the window may close while the reading runs.
  Press(Qt::ALT | Qt::Key_I);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "P&icture");
  QTest::keyClick(menu, Qt::Key_T);
  EXPECT_EQ(spoken.Take(), Said{"Reading text"});
  EXPECT_TRUE(Reading().reading());
}

// The text found opens in its own window, read-only, with the focus, which a screen reader
// reads as any text; Escape closes it and the focus is back where it was. The text stays with
// the picture: Read text again shows it at once.
TEST_F(TextViewer, TheTextFoundOpensInAWindowAndStaysWithThePicture) {
  const std::string path = Write("notice.png", Notice());
  ASSERT_TRUE(Open("notice.png").empty());
  window_->StopButton()->setFocus();
  Spoken spoken(window_->Status());
  QString copied, last_line;
  int line_after_down = -1, column_after_right = -1;
  QAccessibleInterface* field_seen = nullptr;
  QAccessible::State field_state;
  bool close_button = false;
  const std::vector<Shown> shown = TextWindows(
      [&] {
        Press(Qt::CTRL | Qt::Key_T);
        // Said at once; the window goes on answering while Tesseract reads.
        EXPECT_EQ(spoken.Take(), Said{"Reading text"});
        EXPECT_TRUE(Reading().reading());
        Press(Qt::CTRL | Qt::Key_I);
        const Said said = spoken.Take();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said[0].startsWith("Stopped, notice.png: 480 by 200 pixels"))
            << said[0].toStdString();
      },
      30000,
      [&](TextWindow& window) {
        QPlainTextEdit* field = window.Field();
        field_seen = Accessible(field);
        field_state = field_seen->state();
        auto* buttons = window.findChild<QDialogButtonBox*>();
        close_button = buttons != nullptr && buttons->button(QDialogButtonBox::Close) != nullptr;
        // The keys move through the text, select it and copy it.
        QTest::keyClick(field, Qt::Key_Right);
        column_after_right = field->textCursor().positionInBlock();
        QTest::keyClick(field, Qt::Key_Down);
        line_after_down = field->textCursor().blockNumber();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        last_line = field->textCursor().block().text();
        QTest::keyClick(field, Qt::Key_Escape);
      });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Text in notice.png");
  EXPECT_EQ(shown[0].text.toStdString(), TesseractCommand(path));
  const std::vector<std::string> missing =
      WordsMissing(Notice().Words(), WordsOf(shown[0].text.toStdString()));
  EXPECT_LE(missing.size(), 1u) << shown[0].text.toStdString();
  EXPECT_TRUE(shown[0].read_only);
  EXPECT_TRUE(shown[0].field_focused);
  // Straight and read with confidence: nothing to say above the text.
  EXPECT_FALSE(shown[0].note_shown);
  EXPECT_EQ(shown[0].description, "");
  EXPECT_TRUE(close_button);
  ASSERT_NE(field_seen, nullptr);
  EXPECT_TRUE(field_state.readOnly);
  EXPECT_TRUE(field_state.multiLine);
  EXPECT_EQ(line_after_down, 1);
  EXPECT_EQ(column_after_right, 1);
  EXPECT_EQ(copied, shown[0].text);
  EXPECT_EQ(last_line.toStdString(), "Saturday ten to four");  // no empty line after it
  EXPECT_TRUE(spoken.Take().empty());
  QTest::qWait(20);
  EXPECT_EQ(QApplication::activeWindow(), window_.get());
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  // Back from the text, the window is heard with the picture's facts.
  EXPECT_TRUE(HeardOnReturn().startsWith("notice.png: 480 by 200 pixels"))
      << HeardOnReturn().toStdString();

  // Again: shown at once, without reading anew; the Close button closes it.
  window_->PlayButton()->setFocus();
  const std::vector<Shown> again =
      TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); }, 0,
                  [](TextWindow& window) {
                    window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
                  });
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].text, shown[0].text);
  EXPECT_TRUE(spoken.Take().empty());
  QTest::qWait(20);
  EXPECT_EQ(QApplication::focusWidget(), window_->PlayButton());
}

// A page photographed upside down is read the right way up, and the line above the text tells
// how it lay; the screen reader reads it after the field's name.
TEST_F(TextViewer, AnUpsideDownPageIsReadAndHowItLayIsTold) {
  const TextPicture notice = Notice();
  ASSERT_TRUE(
      WriteFileBytes("turned.png", EncodePng(*TurnedPicture(*DrawTextPicture(notice), 180))));
  ASSERT_TRUE(Open("turned.png").empty());
  const std::vector<Shown> shown = TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); }, 30000);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].note, "The page was upside down.");
  EXPECT_TRUE(shown[0].note_shown);
  EXPECT_EQ(shown[0].description, "The page was upside down.");
  EXPECT_TRUE(shown[0].field_focused);
  const std::vector<std::string> missing =
      WordsMissing(notice.Words(), WordsOf(shown[0].text.toStdString()));
  EXPECT_LE(missing.size(), 1u) << shown[0].text.toStdString();
}

TEST_F(TextViewer, APictureWithoutTextSaysSo) {
  const ImagePtr shapes = MakeImage(300, 200, [](int x, int y) {
    return (x - 150) * (x - 150) + (y - 100) * (y - 100) < 60 * 60 ? Rgb(40, 90, 200)
                                                                   : Rgb(250, 240, 200);
  });
  ASSERT_TRUE(WriteFileBytes("shapes.tga", EncodeTarga(*shapes)));
  ASSERT_TRUE(Open("shapes.tga").empty());
  Spoken spoken(window_->Status());
  Said said;
  const std::vector<Shown> shown = TextWindows([&] {
    Press(Qt::CTRL | Qt::Key_T);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // A slow machine may hear the progress on the way ("Reading text, 40 percent").
          for (QString& text : spoken.Take()) {
            if (!text.startsWith("Reading text, ")) said.push_back(text);
          }
          return said.size() == 2;
        },
        60000));
  });
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(said, (Said{"Reading text", "No text found in shapes.tga"}));
  EXPECT_EQ(window_->Status()->text(), "No text found in shapes.tga");
  // Kept with the picture: said again at once.
  Press(Qt::CTRL | Qt::Key_T);
  EXPECT_EQ(spoken.Take(), Said{"No text found in shapes.tga"});
}

// Escape stops the reading, through Tesseract's cancel callback, as well as the sound. Nothing
// of that reading is shown or kept: Read text reads anew, saying how far it is as it goes.
TEST_F(TextViewer, EscapeStopsTheReadingAndTheSound) {
  const TextPicture page = LongPage();
  Write("page.png", page);
  ASSERT_TRUE(Open("page.png").empty());
  Spoken spoken(window_->Status());
  // No progress is said before Escape, however long the page's layout takes on a busy machine.
  window_->Text()->SetProgressInterval(std::chrono::hours(1));
  std::vector<Shown> shown = TextWindows([&] {
    Press(Qt::Key_F5);
    Press(Qt::CTRL | Qt::Key_T);
    // Tesseract is among the words.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Reading().Progress() > 0; }, 30000));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(voice_is_playing(current_voice));
    EXPECT_FALSE(Reading().reading());
    WaitForTheReadingsToEnd();
  });
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(spoken.Take(), (Said{"Reading text", "Reading stopped"}));

  window_->Text()->SetProgressInterval(std::chrono::milliseconds(100));
  shown = TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); }, 60000);
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<std::string> missing =
      WordsMissing(page.Words(), WordsOf(shown[0].text.toStdString()));
  EXPECT_LE(missing.size(), page.Words().size() / 20) << shown[0].text.toStdString();
  const Said said = spoken.Take();
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[0], "Reading text");
  int last = 0;
  for (size_t i = 1; i < said.size(); ++i) {
    int percent = -1;
    ASSERT_EQ(std::sscanf(said[i].toUtf8().constData(), "Reading text, %d percent", &percent), 1)
        << said[i].toStdString();
    EXPECT_GE(percent, last);
    EXPECT_LE(percent, 100);
    last = percent;
  }
}

// Escape at once, while a tilted page is still being turned upright, stops the reading too.
TEST_F(TextViewer, EscapeStopsTheStraighteningOfAPage) {
  ASSERT_TRUE(
      WriteFileBytes("tilted.png", EncodePng(*TurnedPicture(*DrawTextPicture(LongPage()), 10))));
  ASSERT_TRUE(Open("tilted.png").empty());
  Spoken spoken(window_->Status());
  window_->Text()->SetProgressInterval(std::chrono::hours(1));
  const std::vector<Shown> shown = TextWindows([&] {
    Press(Qt::CTRL | Qt::Key_T);
    EXPECT_EQ(Reading().Progress(), 0);  // no word recognised yet
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Reading().reading());
    WaitForTheReadingsToEnd();
  });
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(spoken.Take(), (Said{"Reading text", "Reading stopped"}));
  EXPECT_FALSE(Reading().kept());
}

// Opening another picture stops the reading of the one before; only the new picture's text
// is ever shown.
TEST_F(TextViewer, OpeningAnotherPictureStopsTheReading) {
  Write("page.png", LongPage());
  const std::string notice = Write("notice.png", Notice());
  ASSERT_TRUE(Open("page.png").empty());
  Spoken spoken(window_->Status());
  std::vector<Shown> shown = TextWindows([&] {
    Press(Qt::CTRL | Qt::Key_T);
    ASSERT_TRUE(Open("notice.png").empty());
    EXPECT_FALSE(Reading().reading());
    WaitForTheReadingsToEnd();
  });
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(spoken.Take(), Said{"Reading text"});

  shown = TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); }, 30000);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Text in notice.png");
  EXPECT_EQ(shown[0].text.toStdString(), TesseractCommand(notice));
}

// Without the English data the reading cannot start, and the error box says what to install.
TEST_F(TextViewer, MissingLanguageDataIsReported) {
  Write("notice.png", Notice());
  ASSERT_TRUE(Open("notice.png").empty());
  std::filesystem::create_directory("empty");
  setenv("TESSDATA_PREFIX", dir_.File("empty").c_str(), 1);
  Spoken spoken(window_->Status());
  const std::vector<Message> messages = Messages([&] { Press(Qt::CTRL | Qt::Key_T); });
  unsetenv("TESSDATA_PREFIX");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text,
            "No text recognition data for eng (Debian package tesseract-ocr-eng)\n");
  EXPECT_EQ(messages[0].owner, window_.get());
  EXPECT_TRUE(spoken.Take().empty());
  EXPECT_FALSE(Reading().reading());
}
