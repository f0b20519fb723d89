// Picture, Click, Double-click and Right-click: acting on the program the user was in, through a
// screenshot this program took of it (viewer/screen_click.h holds the rules, app/screen_pointer.h
// presses the button).
//
// On a picture that is no screenshot of this program's, "Only a screenshot can be clicked." is
// said and nothing else happens; where nothing can be clicked on this desktop, the error box
// says so. Otherwise the click is said ("Clicking OK"), the window steps aside as for a
// screenshot, and the screen is taken again: where the box of the word (or the cell) no longer
// shows what the screenshot showed, nothing is pressed, and the window comes back saying "The
// screen has changed. Take a new screenshot." Else the pointer moves to the word's centre and
// presses, and the window stays out of the way, minimised: the program clicked keeps the focus,
// as after a click of the user's own, and Alt+Tab or the desktop's window list finds this
// program again. One click at a time: a click asked for while one is under way is ignored.
#pragma once

#include <QObject>

#include "app/window_state.h"
#include "viewer/screen_click.h"

class ScreenPointer;

class Clicker : public QObject {
  Q_OBJECT

 public:
  Clicker(WindowState& window, QObject* parent);

  // Clicks on the screen where the cursor of the picture is, as `kind` says.
  void Click(ClickKind kind);
  // True from the click said until it is made or given up.
  bool clicking() const { return clicking_; }

  // The pointer that presses; tests point it at a portal of their own.
  ScreenPointer* Pointer() const { return pointer_; }

 private:
  // The window back, with `text` heard with it or shown in the error box.
  void GiveUp(const std::string& text, bool error);

  WindowState& window_;
  ScreenPointer* pointer_;
  bool clicking_ = false;
};
