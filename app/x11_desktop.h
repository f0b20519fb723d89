// The X11 desktop beside Qt, on a connection of the program's own: which window is active, where
// a window and its frame lie and what it is called, clicks through the XTEST extension, and
// asking the window manager to bring a window of ours to the front.
//
// The window that was active before this program's came to the front. The window manager names
// the active window in the root window's _NET_ACTIVE_WINDOW; this connection watches it change
// from the moment it opens (before the program's first window shows) and remembers the last
// window it named that is none of this program's. Asked for the active window, it gives the one
// named now when that is another program's, else the one remembered: so File, Take screenshot
// of the window, chosen in this program's own menu, takes the window the user came from.
//
// A window's frame is the window manager's window around it: the window's ancestor that is a
// child of the root window (the window itself when nothing reparented it), less the invisible
// shadow a window that draws its own frame states in _GTK_FRAME_EXTENTS. Its title is its
// _NET_WM_NAME, else its WM_NAME.
//
// Errors of the X server (a window that went away while it was asked about) are caught and
// answered as "no such window"; they never end the program.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

#include "viewer/screen_click.h"

class QSocketNotifier;
class QWindow;

class X11Desktop : public QObject {
  Q_OBJECT

 public:
  // The desktop of the display Qt shows its windows on, opened on first asking (on the window's
  // thread); null where Qt does not run on X11 or the display cannot be opened.
  static X11Desktop* Get();
  ~X11Desktop() override;

  // The window that was active before this program's came to the front; 0 when none is known.
  unsigned long ActiveOtherWindow();

  struct WindowPlace {
    QRect frame;  // in the root window's pixels
    QString title;
  };
  // Where `window` and its frame lie, and its title; nothing when it is gone or not shown.
  std::optional<WindowPlace> Place(unsigned long window);

  // True when the X server has the XTEST extension.
  bool CanClick();
  // Moves the pointer to the root window's point `at` and clicks there as `kind` says (button 1
  // once or twice, or button 3), and waits until the X server has taken the presses; false
  // when it could not.
  bool Click(QPoint at, ClickKind kind);

  // Asks the window manager to make `window` (a top-level window of this program's) the active
  // one, as a pager or task bar does at the user's asking (with the X server's time now, as
  // window managers want it).
  void Activate(QWindow* window);

 private:
  explicit X11Desktop(void* display);
  // Handles the events that have come, noting each change of the active window.
  void TakeEvents();
  void NoteActiveWindow();
  bool Ours(unsigned long window) const;
  // The X server's time now: a property of a window of this connection's own, changed, tells it.
  unsigned long ServerTime();

  void* display_;  // Display*
  unsigned long root_;
  unsigned long active_atom_;
  unsigned long last_other_ = 0;
  unsigned long clock_window_ = 0;  // never shown
  QSocketNotifier* notifier_;
};
