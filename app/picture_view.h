// The picture in the window, explored from the keyboard (viewer/explore.h holds the grid, the
// cursor and what is said; this control only draws, takes keys and tells).
//
// It shows the picture scaled to fit 320 x 240, for a sighted helper, with the cursor's cell
// outlined; without a picture it is empty. Keys while it has the focus: the arrows move the
// cursor a cell, Home and End to the row's ends, Ctrl+Home and Ctrl+End to the first and last
// cell, Page Up and Page Down a quarter of the rows; + (or =) and - make the grid finer and
// coarser; Enter plays the picture's sound from the cursor; T and Shift+T go to the next and the
// previous line of the picture's text (asking for the text to be read first when it has not
// been); F and Shift+F to the next and the previous face (asking for the faces first when they
// have not been found). A click moves the cursor to the cell clicked.
//
// How it is heard. A screen reader knows it as a table named "Picture" whose cells are its
// children, the cursor's cell focused. A move tells the screen reader that the focus went to the
// new cell, which it reads by its name, "dark blue, column 3, row 5", and nothing more, so
// arrows can be pressed ten times a second; a new move cuts the last one's speech short. Each
// cell's name is its own (a cell named after the cursor would make the screen reader take the
// new focus for the old one and say nothing). Arriving at the picture, the cell's name begins
// with "Picture, 16 by 12 cells, " and after a zoom with the new grid; a cell named so is a new
// cell to the screen reader, since the cells are made afresh with every grid. Where nothing
// moves, the cursor's cell is made afresh too, named "Edge" (or "No more text.") until the next
// move. Arriving at a line of text, the cell is made afresh and named after the line, "Total
// 42.50 euros, column 3, row 11", until the next move; arriving at a face, likewise, "Face 2 of
// 3, small, column 12, row 2." (or "No more faces."). What is said
// is shown in the status line as well. With each move a short tone tells the cell's brightness
// (sound/tone.h), over the picture's sound. Arriving by Tab, a click or Explore says where the
// cursor is; coming back from a menu or a dialog does not, so as not to cut short what a
// command there said.
#pragma once

#include <QAccessible>
#include <QImage>
#include <QWidget>
#include <map>
#include <string>

#include "viewer/explore.h"

class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent);
  ~PictureView() override;

  // The picture to show and explore (null for none), as a new picture: the cursor on the
  // top-left cell, the grid's size kept.
  void SetPicture(const Image* picture);

  const Explorer& explorer() const { return explorer_; }

  // What is said on arriving at the picture, and has it said: the focus event goes to the
  // cursor's cell, named "Picture, 16 by 12 cells, " and its own text.
  void Arrive();

  // The picture's text, read: its cells say their words from now on.
  void SetText(std::vector<TextLine> lines);
  // Goes to the next (or previous) line of text and says it, or says "No more text.".
  void ToLine(bool next);

  // The picture's faces, found: its cells say them from now on.
  void SetFaces(std::vector<FaceBox> faces);
  // Goes to the next (or previous) face and says it, or says "No more faces.".
  void ToFace(bool next);

  // The name the screen reader reads for cell `index` (row * columns + column).
  QString CellName(int index) const;
  // The cell the screen reader has as focused: the cursor's.
  int FocusedCell() const;
  // The accessible interface of cell `index`, made on first asking.
  QAccessibleInterface* Cell(int index);
  // The part of the screen cell `index` takes, in this control's coordinates.
  QRect CellRect(int index) const;
  // The cell at `point`, in this control's coordinates; -1 outside the picture.
  int CellAt(QPoint point) const;

 signals:
  // Text to be shown in the status line; the screen reader has it already.
  void Show(const QString& text);
  // Enter: the picture's sound from the cursor.
  void PlayFromCursor();
  // T or Shift+T before the picture's text has been read: it is to be read, and then its first
  // line gone to.
  void TextWanted();
  // F or Shift+F while the picture has no faces to go to: its faces are to be found (or, found
  // already, that there are none said), and then the first gone to.
  void FacesWanted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // After the cursor moved or the grid changed: the tone, the status line, the drawing, and the
  // focus event for the cursor's cell, whose name begins with `prefix`, or is `whole` (a line of
  // text) when that is given.
  void Tell(const std::string& prefix, const std::string& whole = "");
  // Where nothing moves: the cursor's cell, made afresh, named `name` ("Edge") until the next
  // move.
  void TellStill(const std::string& name);
  // Forgets the cells' interfaces: the cells are new ones after this.
  void ForgetCells();
  // The same for one cell.
  void ForgetCell(int index);
  // Where the picture is drawn, in this control's coordinates.
  QRect PictureRect() const;

  Explorer explorer_;
  QImage shown_;  // the picture at the size it is drawn, or smaller
  std::map<int, QAccessible::Id> cells_;
  int prefixed_cell_ = -1;  // the cell whose name begins with prefix_, or is whole_
  std::string prefix_;
  std::string whole_;  // the cell's whole name, when it is not its text: "Edge", a line
};

// The accessible interface of a PictureView (app/accessibility.cpp's factory asks for it).
QAccessibleInterface* PictureViewAccessible(PictureView* view);
