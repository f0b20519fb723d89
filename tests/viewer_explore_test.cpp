// Exploring the picture in the window: the keys on the real control, what the screen reader is
// told for each, the tone, playing from the cursor, and the Picture menu.
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/face_search.h"
#include "app/picture_view.h"
#include "image/colour_name.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "sound/preferences.h"
#include "sound/scan.h"
#include "sound/sound.h"
#include "sound/tone.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "tests/support/viewer_harness.h"
#include "viewer/sonigraf.h"

namespace {

// What a screen reader is told of the focus: each focus event's object, as it reads it.
struct Focused {
  QAccessible::Role role;
  QString name;
  bool operator==(const Focused& other) const { return role == other.role && name == other.name; }
};

std::ostream& operator<<(std::ostream& out, const Focused& focused) {
  return out << "{" << int(focused.role) << ", " << focused.name.toStdString() << "}";
}

// Qt passes accessibility events on only while a screen reader is listening; the tests listen
// in its place, as Qt's own tests do.
void ListenAsAScreenReader(bool listen) {
  if (QPlatformAccessibility* platform =
          QGuiApplicationPrivate::platformIntegration()->accessibility()) {
    platform->setActive(listen);
  }
}

std::vector<Focused>* focus_events = nullptr;

void RecordFocus(QAccessibleEvent* event) {
  if (event->type() != QAccessible::Focus || focus_events == nullptr) return;
  QAccessibleInterface* object = event->accessibleInterface();
  if (object != nullptr) focus_events->push_back({object->role(), object->text(QAccessible::Name)});
}

// Twelve blocks of 16 x 16 pixels, four across and three down; 16 x 12 cells at first.
const uint32_t kBlocks[3][4] = {
    {0xFF0000, 0x00C800, 0x0000FF, 0xFFFFFF},  // red, green, blue, white
    {0x000000, 0xE6E600, 0x00C8C8, 0x800080},  // black, yellow, cyan, dark purple
    {0x808080, 0xFF8C00, 0x8B4513, 0xFFC0CB},  // grey, orange, brown, pink
};

class Explore : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    blocks_ = MakeImage(64, 48, [](int x, int y) { return kBlocks[y / 16][x / 16]; });
    ASSERT_TRUE(WriteFileBytes("blocks.tga", EncodeTarga(*blocks_)));
    focus_events = &events_;
    ListenAsAScreenReader(true);
    previous_handler_ = QAccessible::installUpdateHandler(RecordFocus);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(previous_handler_);
    ListenAsAScreenReader(false);
    focus_events = nullptr;
    Viewer::TearDown();
  }

  PictureView* picture() { return window_->Picture(); }

  // Presses `key` on the focused control, lets the window settle, and returns what the screen
  // reader was told of the focus meanwhile; the tone it started is played out.
  std::vector<Focused> Press(QKeyCombination key) {
    events_.clear();
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    QApplication::processEvents();
    Heard(kToneLength);
    return std::exchange(events_, {});
  }

  // The name the screen reader is told of the cell the focus went to.
  QString Says(QKeyCombination key) {
    const std::vector<Focused> told = Press(key);
    EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
    if (told.empty()) return {};
    EXPECT_EQ(told.back().role, QAccessible::Cell);
    return told.back().name;
  }

  ImagePtr blocks_;
  std::vector<Focused> events_;
  QAccessible::UpdateHandler previous_handler_ = nullptr;
};

}  // namespace

TEST_F(Explore, EachKeySaysTheCellAndNothingMore) {
  ASSERT_TRUE(Open("blocks.tga").empty());
  ASSERT_EQ(QApplication::focusWidget(), window_->PlayButton());
  Press(Qt::Key_Tab);
  // Arriving: the control's own focus, then its cell's, with the grid first.
  EXPECT_EQ(
      Press(Qt::Key_Tab),
      (std::vector<Focused>{{QAccessible::Table, "Picture"},
                            {QAccessible::Cell, "Picture, 16 by 12 cells, red, column 1, row 1"}}));
  EXPECT_EQ(QApplication::focusWidget(), picture());
  EXPECT_EQ(window_->Status()->text(), "Picture, 16 by 12 cells, red, column 1, row 1");

  struct Step {
    QKeyCombination key;
    const char* said;
  } steps[] = {
      {Qt::Key_Right, "red, column 2, row 1"},
      {Qt::Key_Left, "red, column 1, row 1"},
      {Qt::Key_Left, "Edge"},
      {Qt::Key_Up, "Edge"},
      {Qt::Key_End, "white, column 16, row 1"},
      {Qt::Key_Right, "Edge"},
      {Qt::Key_Down, "white, column 16, row 2"},
      {Qt::Key_Home, "red, column 1, row 2"},
      {Qt::Key_PageDown, "black, column 1, row 5"},  // a quarter of 12 rows
      {Qt::Key_PageDown, "black, column 1, row 8"},
      {Qt::Key_PageDown, "grey, column 1, row 11"},
      {Qt::Key_PageDown, "grey, column 1, row 12"},  // stops at the border
      {Qt::Key_PageDown, "Edge"},
      {Qt::CTRL | Qt::Key_End, "pink, column 16, row 12"},
      {Qt::Key_PageUp, "pink, column 16, row 9"},
      {Qt::Key_PageUp, "dark purple, column 16, row 6"},
      {Qt::CTRL | Qt::Key_Home, "red, column 1, row 1"},
      // Zooming keeps the point: from column 1 of 16, column floor(1 * 32 / 32) + 1 of 32.
      {Qt::Key_Plus, "32 by 24 cells, red, column 2, row 2"},
      {Qt::Key_Equal, "64 by 48 cells, red, column 4, row 4"},
      // A 64 x 48 picture is never enlarged: 128 and 256 keep its 64 x 48 cells.
      {Qt::Key_Plus, "64 by 48 cells, red, column 4, row 4"},
      {Qt::Key_Plus, "64 by 48 cells, red, column 4, row 4"},
      {Qt::Key_Plus, "Finest grid, 64 by 48 cells, red, column 4, row 4"},
      {Qt::Key_Minus, "64 by 48 cells, red, column 4, row 4"},
      {Qt::Key_Minus, "64 by 48 cells, red, column 4, row 4"},
      {Qt::Key_Minus, "32 by 24 cells, red, column 2, row 2"},
      {Qt::Key_Minus, "16 by 12 cells, red, column 1, row 1"},
      {Qt::Key_Minus, "8 by 6 cells, red, column 1, row 1"},
      {Qt::Key_Minus, "Coarsest grid, 8 by 6 cells, red, column 1, row 1"},
      {Qt::Key_Right, "red, column 2, row 1"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Says(step.key), step.said) << step.said;
    EXPECT_EQ(window_->Status()->text(), step.said);
    EXPECT_EQ(QApplication::focusWidget(), picture());
  }

  // To the screen reader the picture is a table of cells, each named by itself, the cursor's
  // focused.
  QAccessibleInterface* table = Accessible(picture());
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->text(QAccessible::Name), "Picture");
  ASSERT_EQ(table->childCount(), 8 * 6);
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* cell = table->child(i);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->parent(), table);
    EXPECT_EQ(table->indexOfChild(cell), i);
    EXPECT_TRUE(cell->state().focusable);
    EXPECT_EQ(cell->state().focused, i == 1) << i;
  }
  EXPECT_EQ(table->child(0)->text(QAccessible::Name), "red, column 1, row 1");
  EXPECT_EQ(table->child(47)->text(QAccessible::Name), "pink, column 8, row 6");
  EXPECT_EQ(table->focusChild(), table->child(1));
}

TEST_F(Explore, EachMoveSoundsTheCellsBrightnessOverThePicturesSound) {
  ASSERT_TRUE(Open("blocks.tga").empty());
  window_->Command(40033);  // Explore
  QApplication::processEvents();
  Heard(kToneLength);
  window_->PlayButton()->click();
  const std::vector<int16_t> sound = SoundOf(*blocks_, kLuminance, kAlternate);
  EXPECT_EQ(Heard(100), std::vector<int16_t>(sound.begin(), sound.begin() + 100));
  QTest::keyClick(picture(), Qt::Key_End);  // white
  const std::vector<uint16_t> tone = MakeTone(ToneFrequency(0xFFFFFF));
  const std::vector<int16_t> heard = Heard(200);
  for (size_t n = 0; n < heard.size(); ++n)
    ASSERT_EQ(heard[n], sound[100 + n] + int(tone[n]) - 32768) << n;
  // An edge moves nothing and sounds no tone.
  window_->StopButton()->click();
  Heard(kToneLength);
  QTest::keyClick(picture(), Qt::Key_Right);
  EXPECT_EQ(Heard(100), Silence(100));
  QTest::keyClick(picture(), Qt::Key_Home);  // red
  const std::vector<uint16_t> red = MakeTone(ToneFrequency(0xFF0000));
  const std::vector<int16_t> alone = Heard(kToneLength);
  for (size_t n = 0; n < alone.size(); ++n) ASSERT_EQ(alone[n], int(red[n]) - 32768) << n;
}

TEST_F(Explore, EnterPlaysFromTheCursorInEitherStyle) {
  ASSERT_TRUE(Open("blocks.tga").empty());
  window_->Command(40033);
  QApplication::processEvents();
  Press(Qt::Key_Right);
  Press(Qt::Key_Right);
  Press(Qt::Key_PageDown);
  Press(Qt::Key_Down);  // column 3, row 5 of 16 x 12
  const std::vector<int16_t> sound = SoundOf(*blocks_, kLuminance, kAlternate);
  QTest::keyClick(picture(), Qt::Key_Return);
  // Row floor(4 * 48 / 12) of the 48 heard rows, 64 samples each.
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  const size_t start = 16 * 64;
  EXPECT_EQ(Heard(64), std::vector<int16_t>(sound.begin() + start, sound.begin() + start + 64));

  // The scan: column floor(2 * 64 / 16) of 64, 689 samples each.
  window_->Action(40032)->trigger();
  QTest::keyClick(picture(), Qt::Key_Enter);
  EXPECT_EQ(SoundWhere().position, 8u * 689);
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  // The cursor is where it was: the preferences leave it alone.
  EXPECT_EQ(picture()->explorer().column(), 2);
  EXPECT_EQ(picture()->explorer().row(), 4);
}

TEST_F(Explore, ThePictureMenuExploresAndDescribes) {
  QAction* explore = window_->Action(40033);
  QAction* describe = window_->Action(40034);
  EXPECT_FALSE(explore->isEnabled());
  EXPECT_FALSE(describe->isEnabled());
  ASSERT_TRUE(Open("blocks.tga").empty());
  EXPECT_TRUE(explore->isEnabled());
  EXPECT_TRUE(describe->isEnabled());

  // Ctrl+E from Play: the focus goes to the picture, said as on arriving.
  std::vector<Focused> told = Press(Qt::CTRL | Qt::Key_E);
  EXPECT_EQ(QApplication::focusWidget(), picture());
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().name, "Picture, 16 by 12 cells, red, column 1, row 1");
  Press(Qt::Key_Right);
  // Again, from the picture itself: said again, where the cursor is.
  EXPECT_EQ(Says(Qt::CTRL | Qt::Key_E), "Picture, 16 by 12 cells, red, column 2, row 1");

  // Ctrl+D is said as the listening commands' texts are, without moving the focus, once the
  // picture's faces are known (looked for beside the window the first time). Twelve colours of a
  // twelfth each: none holds a tenth.
  const auto described = [&](const QString& said) {
    Press(Qt::CTRL | Qt::Key_D);
    return QTest::qWaitFor([&] { return window_->Status()->text() == said; }, 30000);
  };
  EXPECT_TRUE(described("Many colours, none over a tenth."))
      << window_->Status()->text().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), picture());

  // A new picture puts the cursor at the top left and keeps the grid's size.
  Press(Qt::Key_Plus);
  const ImagePtr sky = MakeImage(64, 64, [](int, int y) { return y < 16 ? 0xFFFFFFu : 0x0000FFu; });
  ASSERT_TRUE(WriteFileBytes("sky.tga", EncodeTarga(*sky)));
  ASSERT_TRUE(Open("sky.tga").empty());
  EXPECT_EQ(picture()->explorer().column(), 0);
  EXPECT_EQ(picture()->explorer().grid(), 32);
  told = Press(Qt::CTRL | Qt::Key_E);  // from Play, where the opening left the focus
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().name, "Picture, 32 by 32 cells, white, column 1, row 1");
  EXPECT_TRUE(described("Mostly blue (75 percent), then white (25 percent)."))
      << window_->Status()->text().toStdString();
}

TEST_F(Explore, AClickPutsTheCursorOnTheCellClicked) {
  ASSERT_TRUE(Open("blocks.tga").empty());
  const QRect cell = picture()->CellRect(2 * 16 + 13);  // column 14, row 3: the white block
  QTest::mouseClick(picture(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), picture());
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back().name, "Picture, 16 by 12 cells, white, column 14, row 3");
  events_.clear();
  QTest::mouseClick(picture(), Qt::LeftButton, {}, picture()->CellRect(0).center());
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_.back().name, "red, column 1, row 1");
}

TEST_F(Explore, WithoutAPictureThereIsNothingToExplore) {
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), picture());
  QAccessibleInterface* table = Accessible(picture());
  EXPECT_EQ(table->text(QAccessible::Name), "Picture");
  EXPECT_EQ(table->text(QAccessible::Description), "No picture");
  EXPECT_EQ(table->childCount(), 0);
  EXPECT_EQ(Press(Qt::Key_Right), std::vector<Focused>{});
  Press(Qt::Key_Return);
  EXPECT_EQ(SoundWhere().state, SoundState::kNoSound);
}

// A screenshot of a dialog, 640 x 480 and so 16 x 12 cells of 40 pixels: a title, a sentence,
// and OK and Cancel at the bottom right, which Tesseract reads as one line.
TextPicture Dialog() {
  TextPicture dialog{640, 480, 0xFFFFFF, false, {}};
  dialog.blocks.push_back({30, 40, 30, {"Save changes"}});
  dialog.blocks.push_back({40, 175, 20, {"The document has changes that are not saved"}});
  dialog.blocks.push_back({405, 365, 22, {"OK"}});
  dialog.blocks.push_back({500, 365, 22, {"Cancel"}});
  return dialog;
}

// The cell, on a grid of `columns` x `rows` over `picture`, that holds the centre of the place
// where `word` was drawn. The test's pictures keep every centre well inside its cell, so that
// the box Tesseract finds is in the same cell.
std::pair<int, int> CellOfWord(const TextPicture& picture, const std::string& word, int columns,
                               int rows) {
  for (const WordPlace& place : WordPlaces(picture)) {
    if (place.word != word) continue;
    const double x = (place.left + place.right) / 2 * columns / picture.width;
    const double y = (place.top + place.bottom) / 2 * rows / picture.height;
    EXPECT_GT(x - std::floor(x), 0.1) << word;
    EXPECT_LT(x - std::floor(x), 0.9) << word;
    EXPECT_GT(y - std::floor(y), 0.1) << word;
    EXPECT_LT(y - std::floor(y), 0.9) << word;
    return {int(x), int(y)};
  }
  ADD_FAILURE() << word << " was not drawn";
  return {};
}

std::string Place(std::pair<int, int> cell) {
  return "column " + std::to_string(cell.first + 1) + ", row " + std::to_string(cell.second + 1);
}

// What the cursor's cell at `cell` is called when it holds `words`.
std::string CellWithWords(const Explorer& explorer, std::pair<int, int> cell,
                          const std::string& words) {
  return ColourName(explorer.CellColour(cell.first, cell.second)) + ", " + words + ", " +
         Place(cell);
}

// T before the text has been read reads it (saying so, without the text window) and goes to
// the first line; T and Shift+T walk the lines, each said with its place as one focus event;
// a cell that holds words says them, on every grid.
TEST_F(Explore, TWalksTheTextsLinesAndCellsSayTheirWords) {
  const TextPicture dialog = Dialog();
  ASSERT_TRUE(WriteFileBytes("dialog.png", EncodePng(*DrawTextPicture(dialog))));
  ASSERT_TRUE(Open("dialog.png").empty());
  Press(Qt::CTRL | Qt::Key_E);
  ASSERT_EQ(QApplication::focusWidget(), picture());

  Spoken spoken(window_->Status());
  EXPECT_EQ(Press(Qt::Key_T), std::vector<Focused>{});
  EXPECT_EQ(spoken.Take(), Said{"Reading text"});
  // The reading ends on its own thread; the first line is then the cell that has the focus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events_.empty(); }, 30000));
  QApplication::processEvents();
  const std::string title = "Save changes, " + Place(CellOfWord(dialog, "Save", 16, 12));
  EXPECT_EQ(std::exchange(events_, {}),
            (std::vector<Focused>{{QAccessible::Cell, QString::fromStdString(title)}}));
  EXPECT_EQ(QApplication::activeWindow(), window_.get());  // no text window
  EXPECT_EQ(QApplication::focusWidget(), picture());

  const std::string sentence =
      "The document has changes that are not saved, " + Place(CellOfWord(dialog, "The", 16, 12));
  const std::string buttons = "OK Cancel, " + Place(CellOfWord(dialog, "OK", 16, 12));
  struct Step {
    QKeyCombination key;
    std::string said;
  } steps[] = {
      {Qt::Key_T, sentence},          {Qt::Key_T, buttons},
      {Qt::Key_T, "No more text."},   {Qt::SHIFT | Qt::Key_T, sentence},
      {Qt::SHIFT | Qt::Key_T, title}, {Qt::SHIFT | Qt::Key_T, "No more text."},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Says(step.key).toStdString(), step.said);
    EXPECT_EQ(window_->Status()->text().toStdString(), step.said);
  }

  // OK's cell, then an arrow onto Cancel's: the words after the colour.
  const auto [ok_column, ok_row] = CellOfWord(dialog, "OK", 16, 12);
  const auto [cancel_column, cancel_row] = CellOfWord(dialog, "Cancel", 16, 12);
  ASSERT_EQ(cancel_row, ok_row);
  ASSERT_GT(cancel_column, ok_column + 1);
  Says(Qt::Key_T);
  Says(Qt::Key_T);
  for (int column = ok_column + 1; column < cancel_column; ++column)
    EXPECT_EQ(Says(Qt::Key_Right).toStdString(), "white, " + Place({column, ok_row}));
  EXPECT_EQ(Says(Qt::Key_Right).toStdString(),
            CellWithWords(picture()->explorer(), {cancel_column, cancel_row}, "Cancel"));
  // A finer grid keeps the words, and the lines are found on it.
  const std::pair<int, int> fine = CellOfWord(dialog, "Cancel", 32, 24);
  Says(Qt::Key_Plus);
  QAccessibleInterface* table = Accessible(picture());
  EXPECT_EQ(table->child(fine.second * 32 + fine.first)->text(QAccessible::Name).toStdString(),
            CellWithWords(picture()->explorer(), fine, "Cancel"));
  EXPECT_EQ(
      Says(Qt::SHIFT | Qt::Key_T).toStdString(),
      "The document has changes that are not saved, " + Place(CellOfWord(dialog, "The", 32, 24)));
}

// A picture without text: T reads it and says so, with the reason the picture shows, and again
// at once for each T after.
TEST_F(Explore, TOnAPictureWithoutTextSaysWhy) {
  // A soft gradient: no edge anywhere, so it looks blurred.
  const ImagePtr soft = MakeImage(200, 150, [](int x, int) { return Rgb(100 + x / 2, 150, 120); });
  ASSERT_TRUE(WriteFileBytes("soft.tga", EncodeTarga(*soft)));
  ASSERT_TRUE(Open("soft.tga").empty());
  Press(Qt::CTRL | Qt::Key_E);
  Spoken spoken(window_->Status());
  Said said;
  Press(Qt::Key_T);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QString& text : spoken.Take()) said.push_back(text);
        return said.size() == 2;
      },
      30000));
  EXPECT_EQ(said, (Said{"Reading text", "No text found in soft.tga. The picture looks blurred."}));
  EXPECT_EQ(QApplication::focusWidget(), picture());
  Press(Qt::Key_T);
  EXPECT_EQ(spoken.Take(), Said{"No text found in soft.tga. The picture looks blurred."});
}

// F before the faces are known finds them beside the window and goes to the first; F and
// Shift+F walk them, each said with its place in the grid's order, its size and its cell; a cell
// that holds a face says so; Describe and Check photo tell them at once now that they are known.
// dlib's example photo of three people, 500 x 375 pixels: 16 x 12 cells.
TEST_F(Explore, FWalksTheFacesAndDescribeAndTheCheckTellThem) {
  ASSERT_TRUE(Open("/usr/share/doc/libdlib19.1/examples/faces/2008_002506.jpg").empty());
  Press(Qt::CTRL | Qt::Key_E);
  ASSERT_EQ(QApplication::focusWidget(), picture());
  Spoken spoken(window_->Status());
  EXPECT_EQ(Press(Qt::Key_F), std::vector<Focused>{});
  // The search ends on its own thread; the first face is then the cell that has the focus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events_.empty(); }, 30000));
  QApplication::processEvents();
  const QString first = "Face 1 of 3, medium, column 6, row 4.";
  EXPECT_EQ(std::exchange(events_, {}), (std::vector<Focused>{{QAccessible::Cell, first}}));
  EXPECT_EQ(window_->Status()->text(), first);
  struct Step {
    QKeyCombination key;
    const char* said;
  } steps[] = {
      {Qt::Key_F, "Face 2 of 3, medium, column 9, row 5."},
      {Qt::Key_F, "Face 3 of 3, medium, column 13, row 5."},
      {Qt::Key_F, "No more faces."},
      {Qt::SHIFT | Qt::Key_F, "Face 2 of 3, medium, column 9, row 5."},
      {Qt::SHIFT | Qt::Key_F, "Face 1 of 3, medium, column 6, row 4."},
      {Qt::SHIFT | Qt::Key_F, "No more faces."},
  };
  for (const Step& step : steps) EXPECT_EQ(Says(step.key).toStdString(), step.said);
  // From the first face's cell, one to the right and back: the cell with the face says so.
  const auto name = [&](int column, int row, const std::string& faces) {
    return ColourName(picture()->explorer().CellColour(column, row)) + faces + ", column " +
           std::to_string(column + 1) + ", row " + std::to_string(row + 1);
  };
  EXPECT_EQ(Says(Qt::Key_Right).toStdString(), name(6, 3, ""));
  EXPECT_EQ(Says(Qt::Key_Left).toStdString(), name(5, 3, ", face"));

  spoken.Take();
  Press(Qt::CTRL | Qt::Key_D);
  Press(Qt::CTRL | Qt::Key_K);
  const std::string faces =
      "3 faces: a medium one at the top, a medium one in the middle, a medium one at the right.";
  EXPECT_EQ(spoken.Take(),
            (Said{QString::fromStdString("Mostly grey (31 percent), then black (26 percent) and "
                                         "brown (16 percent). " +
                                         faces),
                  QString::fromStdString("Sharp. Well lit. " + faces)}));
  EXPECT_EQ(QApplication::focusWidget(), picture());
}

// A picture without faces (white over blue, one sharp edge): the check finds that out beside the
// window (saying "Finding faces"
// first when that takes a while), F then says there are none at once, and Describe tells only
// the colours. Escape stops a search under way, and nothing of it is said afterwards.
TEST_F(Explore, APictureWithoutFacesAndASearchStopped) {
  const ImagePtr sky =
      MakeImage(640, 480, [](int, int y) { return y < 120 ? 0xFFFFFFu : 0x0000FFu; });
  ASSERT_TRUE(WriteFileBytes("sky.tga", EncodeTarga(*sky)));
  ASSERT_TRUE(Open("sky.tga").empty());
  Spoken spoken(window_->Status());
  Said said;
  Press(Qt::CTRL | Qt::Key_K);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QString& text : spoken.Take()) said.push_back(text);
        return !said.empty() && said.back() != "Finding faces";
      },
      30000));
  EXPECT_EQ(said.back(), "Sharp. Well lit. No faces.");
  for (size_t i = 0; i + 1 < said.size(); ++i) EXPECT_EQ(said[i], "Finding faces");
  Press(Qt::CTRL | Qt::Key_E);
  spoken.Take();
  EXPECT_EQ(Press(Qt::Key_F), std::vector<Focused>{});
  Press(Qt::CTRL | Qt::Key_D);
  EXPECT_EQ(spoken.Take(), (Said{"No faces found in sky.tga.",
                                 "Mostly blue (75 percent), then white (25 percent)."}));

  // A large picture, so that its search is under way when Escape comes; the keys are sent one
  // after the other, with no turn of the window's loop between them.
  Picture("noise.tga", 2000, 1500, 5);
  ASSERT_TRUE(Open("noise.tga").empty());
  spoken.Take();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window_->Faces()->Finding().Unfinished() == 0; }, 30000));
  QApplication::processEvents();
  EXPECT_EQ(spoken.Take(), Said{"Finding faces stopped"});
  EXPECT_FALSE(window_->Faces()->Finding().kept());
}
