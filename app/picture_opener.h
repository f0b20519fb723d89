// Opening pictures in the window: a file chosen in the Open dialog, named on the command line
// or dropped on the window.
//
// A picture opened by the menu or the command line is made ready: the new title, its facts
// heard as the window becomes active again, the sound made and waiting for Play, which has
// the focus. A dropped picture starts sounding at once and its facts are spoken. A picture
// that cannot be opened gets the error box over the window, the focus going back where it
// was, and the picture before it stays with its title and sound (viewer/image_opening.h).
#pragma once

#include <QObject>
#include <string>

#include "app/window_state.h"
#include "viewer/image_opening.h"

class QMimeData;

class PictureOpener : public QObject {
  Q_OBJECT

 public:
  // Opens pictures into `window`, whose title, busy pointer and error box `picture_window`
  // shows.
  PictureOpener(WindowState& window, PictureWindow& picture_window, QObject* parent);

  // Opens `path` as the Open command opens the file the user chose.
  void Open(const std::string& path);

  // True when `data`, dragged over the window, holds something to open.
  static bool CanOpen(const QMimeData& data);
  // Opens the first file dropped, and plays it, once the drop is over: a message box must
  // never hold up the program the file was dragged from.
  void Drop(const QMimeData& data);

 signals:
  // An opening has ended, opened or not: the commands' states may have changed.
  void Ended();

 private:
  // After a picture opened: the picture shown and explored, and a reading of the last one's
  // text stopped.
  void ShowPicture();

  WindowState& window_;
  PictureWindow& picture_window_;
};
