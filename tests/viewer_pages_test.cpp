// The pages of documents in the window: a PDF or a TIFF of several pages opened at its first
// page, the page turned with Ctrl+Page Down and Ctrl+Page Up (or File, Next page and Previous
// page), the page in the title, the facts and Where am I, each page keeping what was read in it,
// a page's own text read at once, and a page that cannot be drawn refused with the page before
// it kept.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/picture_view.h"
#include "app/text_reader.h"
#include "image/writers/pdf_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "sound/sound.h"
#include "tests/support/text_pictures.h"
#include "tests/support/text_windows.h"
#include "tests/support/viewer_harness.h"
#include "viewer/sonigraf.h"

namespace {

// A letter written as text, and a scanned notice.
TextPicture WrittenLetter() {
  TextPicture page{2550, 3300, 0xFFFFFF, false, {}};
  page.blocks.push_back(
      {300, 300, 50, {"Dear Mrs Fletcher,", "the parcel left on Friday.", "Yours, Tom"}});
  return page;
}

TextPicture ScannedNotice() {
  TextPicture page{1600, 500, 0xFFFFFF, false, {}};
  page.blocks.push_back({100, 100, 60, {"Library opening hours", "Monday to Friday"}});
  return page;
}

class Pages : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  // Two pages as a word processor and a scanner make them: two.pdf in the working folder.
  void WriteTwoPages() {
    const TextPicture letter = WrittenLetter();
    scan_ = DrawTextPicture(ScannedNotice());
    ASSERT_TRUE(
        WriteFileBytes("two.pdf", WriteQtPdf({{&letter, nullptr}, {nullptr, scan_.get()}})));
  }

  // Presses `key` where the focus is, once the window is active again (after a text window).
  void Press(QKeyCombination key) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
  }

  // Presses `key`, and lets the window run until what it opens has opened.
  void Turn(QKeyCombination key) {
    Press(key);
    WaitForOpening();
  }

  const TextReading& Reading() { return window_->Text()->Reading(); }

  ImagePtr scan_;
};

}  // namespace

// Opened, a PDF shows its first page, named in the title and the facts. The keys (or the File
// menu's items, which show them) turn the pages beside the window, the focus staying where it is
// and the page's facts said; past the last page or before the first, that is said. Where am I
// names the page; Page Down on the picture itself still moves its cursor; a saved copy is named
// after the page.
TEST_F(Pages, TurnWithTheKeysAndAreNamed) {
  WriteTwoPages();
  QAccessibleInterface* next = MenuItem(*window_, {"File", "Next page\tCtrl+Page Down"});
  QAccessibleInterface* previous = MenuItem(*window_, {"File", "Previous page\tCtrl+Page Up"});
  ASSERT_NE(next, nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(window_->Action(40048)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  EXPECT_EQ(window_->Action(40049)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));

  ASSERT_TRUE(Open("two.pdf").empty());
  EXPECT_EQ(Title(), "Sonigraf - [two.pdf, page 1 of 2]");
  EXPECT_TRUE(HeardOnReturn().startsWith("two.pdf, page 1 of 2: 2550 by 3300 pixels, "))
      << HeardOnReturn().toStdString();
  window_->StopButton()->setFocus();
  Spoken spoken(window_->Status());

  Turn(Qt::CTRL | Qt::Key_PageDown);
  EXPECT_EQ(Title(), "Sonigraf - [two.pdf, page 2 of 2]");
  // A slow page has "Opening two.pdf, page 2 of 2" said first.
  Said said = spoken.Take();
  ASSERT_FALSE(said.empty());
  EXPECT_TRUE(said.back().startsWith("two.pdf, page 2 of 2: 2550 by 3300 pixels, "))
      << said.back().toStdString();
  if (said.size() > 1) {
    EXPECT_EQ(said[0], "Opening two.pdf, page 2 of 2");
  }
  EXPECT_EQ(QApplication::focusWidget(), window_->StopButton());
  EXPECT_EQ(current_page, 1);
  EXPECT_EQ(current_image->at(120, 140) & 0xFFFFFF, scan_->at(120, 140) & 0xFFFFFF);

  Press(Qt::CTRL | Qt::Key_PageDown);
  EXPECT_EQ(spoken.Take(), Said{"No next page"});
  Press(Qt::CTRL | Qt::Key_I);
  said = spoken.Take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].startsWith("Stopped, two.pdf, page 2 of 2: ")) << said[0].toStdString();
  SoundPlay();
  Press(Qt::CTRL | Qt::Key_I);
  said = spoken.Take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].startsWith("Page 2 of 2, row ")) << said[0].toStdString();
  SoundStop();

  // The menu's item does as its key does.
  window_->Action(40049)->trigger();
  WaitForOpening();
  EXPECT_EQ(Title(), "Sonigraf - [two.pdf, page 1 of 2]");
  spoken.Take();
  Press(Qt::CTRL | Qt::Key_PageUp);
  EXPECT_EQ(spoken.Take(), Said{"No previous page"});
  EXPECT_TRUE(SaveSoundAs(dir_.File("first.wav")).empty());
  EXPECT_EQ(offered_sounds_, std::vector<std::string>{"two page 1.wav"});

  // On the picture, Page Down moves the cursor down the picture; with Ctrl it turns the page.
  window_->Picture()->setFocus();
  Press(Qt::Key_PageDown);
  EXPECT_GT(window_->Picture()->explorer().row(), 0);
  EXPECT_EQ(Title(), "Sonigraf - [two.pdf, page 1 of 2]");
  Turn(Qt::CTRL | Qt::Key_PageDown);
  EXPECT_EQ(Title(), "Sonigraf - [two.pdf, page 2 of 2]");
  EXPECT_EQ(QApplication::focusWidget(), window_->Picture());

  // A picture has no pages to turn.
  Picture("one.tga", 20, 10);
  ASSERT_TRUE(Open("one.tga").empty());
  EXPECT_EQ(Title(), "Sonigraf - [one.tga]");
  spoken.Take();
  Press(Qt::CTRL | Qt::Key_PageDown);
  EXPECT_EQ(spoken.Take(), Said{"No next page"});
}

// A page made as text is read at once from the text it holds, exactly, and its first line is
// T's; a scanned page is recognised. Each page keeps what was read in it while the pages are
// turned: back on it, Read text shows it again at once.
TEST_F(Pages, EachPageKeepsItsReading) {
  WriteTwoPages();
  ASSERT_TRUE(Open("two.pdf").empty());
  Spoken spoken(window_->Status());
  const std::vector<Shown> letter = TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); }, 10000);
  ASSERT_EQ(letter.size(), 1u);
  EXPECT_EQ(letter[0].title, "Text in two.pdf, page 1 of 2");
  EXPECT_EQ(letter[0].text, "Dear Mrs Fletcher,\nthe parcel left on Friday.\nYours, Tom");
  EXPECT_FALSE(letter[0].note_shown);
  EXPECT_TRUE(spoken.Take().empty()) << "no reading: the page holds its text";
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->Picture()->setFocus();
  Press(Qt::Key_T);
  // The line, then where its first word is.
  EXPECT_TRUE(window_->Status()->text().startsWith("Dear Mrs Fletcher,"));
  EXPECT_TRUE(window_->Status()->text().contains(", column 2, row 2"))
      << window_->Status()->text().toStdString();

  Turn(Qt::CTRL | Qt::Key_PageDown);
  spoken.Take();
  const std::vector<Shown> notice = TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); }, 60000);
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(notice[0].title, "Text in two.pdf, page 2 of 2");
  EXPECT_TRUE(WordsMissing(ScannedNotice().Words(), WordsOf(notice[0].text.toStdString())).empty())
      << notice[0].text.toStdString();
  EXPECT_EQ(spoken.Take().front(), "Reading text");

  for (const auto& [key, expected] :
       {std::pair{Qt::Key_PageUp, letter[0].text}, std::pair{Qt::Key_PageDown, notice[0].text}}) {
    Turn(Qt::CTRL | key);
    spoken.Take();
    const std::vector<Shown> again = TextWindows([&] { Press(Qt::CTRL | Qt::Key_T); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, expected);
    EXPECT_TRUE(spoken.Take().empty()) << "read again";
  }
  EXPECT_EQ(Reading().Unfinished(), 0u);
}

// A TIFF of several pages is turned as a PDF is. Pressed twice before the first turn has ended,
// the key goes two pages on.
TEST_F(Pages, ATiffsPagesTurnAndTwoPressesGoTwoPages) {
  std::vector<TiffSamples> pages;
  for (int i = 0; i < 3; ++i) {
    TiffSamples page;
    page.width = 30 + i, page.height = 20;
    page.values.assign(size_t(page.width * page.height * 3), uint16_t(60 * i));
    pages.push_back(page);
  }
  ASSERT_TRUE(WriteFileBytes("fax.tif", EncodeTiffPages(pages)));
  ASSERT_TRUE(Open("fax.tif").empty());
  EXPECT_EQ(Title(), "Sonigraf - [fax.tif, page 1 of 3]");
  Press(Qt::CTRL | Qt::Key_PageDown);
  Press(Qt::CTRL | Qt::Key_PageDown);
  WaitForOpening();
  EXPECT_EQ(Title(), "Sonigraf - [fax.tif, page 3 of 3]");
  EXPECT_EQ(current_image->width, 32);
}

// A page that cannot be drawn gets the error box, and the page before it stays. A PDF pasted
// from another program, or dropped, opens at its first page.
TEST_F(Pages, ABadPageIsRefusedAndPastedOrDroppedPdfsOpen) {
  PdfLayout layout;
  PdfPage good, huge;
  good.lines = {{72, 720, 24, "Hello"}};
  huge.width = huge.height = 1e6;
  layout.pages = {good, huge};
  const std::vector<uint8_t> pdf = EncodePdf(layout);
  ASSERT_TRUE(WriteFileBytes("huge.pdf", pdf));
  ASSERT_TRUE(Open("huge.pdf").empty());
  std::vector<Message> messages = Messages([&] { Turn(Qt::CTRL | Qt::Key_PageDown); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Error loading huge.pdf, page 2 of 2\n");
  EXPECT_EQ(Title(), "Sonigraf - [huge.pdf, page 1 of 2]");
  EXPECT_EQ(current_page, 0);

  auto* data = new QMimeData;
  data->setData("application/pdf",
                QByteArray(reinterpret_cast<const char*>(pdf.data()), qsizetype(pdf.size())));
  QApplication::clipboard()->setMimeData(data);
  EXPECT_TRUE(Paste().empty());
  EXPECT_EQ(Title(), "Sonigraf - [Pasted picture, page 1 of 2]");

  EXPECT_TRUE(Drop({Url("huge.pdf")}).empty());
  EXPECT_EQ(Title(), "Sonigraf - [huge.pdf, page 1 of 2]");
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  SoundStop();
}
