// How the window is put together: the main window (app/main_window.h) lays out the controls
// and holds the program's state in view; each menu is a part of its own (app/file_menu.h,
// app/sound_menu.h, app/picture_menu.h, app/preferences_menu.h, app/help_menu.h) that makes
// its items and carries out their commands.
//
// A part talks to the window through WindowState alone, never to another part: what it may
// ask for is the current picture's controls (the picture explored, its text reader and face
// finder), the screen (taking it, clicking on it), the status line (what is said), the focus,
// the error box and the busy pointer. The program's state itself (current_image, the sound, the
// preferences) is the plain code's, below the window (viewer/sonigraf.h, sound/sound.h), and every
// part reads it there.
#pragma once

#include <string>

#include "viewer/image_opening.h"

class Clicker;
class FaceSearch;
class PictureView;
class QAction;
class QMenu;
class QWidget;
class ScreenCapture;
class TextReader;

class WindowState {
 public:
  virtual ~WindowState() = default;

  // Makes the item `text` (with its & mnemonic) for command `id` at the end of `menu`.
  // Choosing it carries out the command through the window, which finds it again by its id.
  virtual QAction* AddCommand(QMenu* menu, const char* text, int id) = 0;

  // Carries out command `id` as its menu item (or button) does, wherever it comes from.
  virtual void Command(int id) = 0;

  // The window, which owns the dialogs and message boxes a command shows.
  virtual QWidget* Owner() = 0;
  // The control that has the focus, to be given it back after a dialog.
  virtual QWidget* FocusedControl() = 0;
  // After a dialog or message box: the window active again, and `control` focused (the
  // window itself when it is no control of the window).
  virtual void ReturnFocus(QWidget* control) = 0;
  // The same with Play focused: where a new picture's sound waits.
  virtual void FocusPlay() = 0;

  // Shows `text` in the status line and has the screen reader speak it.
  virtual void Say(const std::string& text) = 0;
  // Shows `text`, to be heard as the window becomes active again after a dialog or a menu.
  virtual void SayOnReturn(const std::string& text) = 0;
  // The current picture's facts, then `after` when it is not empty, said now or as the window
  // becomes active again.
  virtual void TellFacts(bool now, const std::string& after = "") = 0;
  // The error box over the window, the focus back where it was afterwards.
  virtual void ShowError(const std::string& text) = 0;
  // The busy pointer, and the normal one again.
  virtual void SetBusy(bool busy) = 0;
  // The window's title.
  virtual void SetTitle(const std::string& title) = 0;

  // How a new picture's facts are heard: with the window, as the screen reader reads it
  // again when it becomes active after a dialog (or comes back after a screenshot); or said at
  // once, where nothing brings the window back (a paste).
  // How a new picture's facts are heard: with the window as it becomes active again (after the
  // Open dialog), said, or, for the picture the program was started with, with the window if it
  // is there before the window is active and said if it comes after (the screen reader has read
  // the window without it by then).
  enum class Facts { kWithTheWindow, kSaid, kAtStart };
  // Opens `path` as the Open command opens the file the user chose.
  virtual void OpenPicture(const std::string& path, Facts facts) = 0;
  // Opens a picture that is no file (pasted, or taken from the screen) as Open opens a file.
  virtual void OpenData(OpeningRequest request, Facts facts) = 0;
  // Opens the page `step` pages on (back, when negative) from the current page of the current
  // document, its facts said and the focus left where it is; or says that there is none.
  virtual void TurnPage(int step) = 0;
  // Hides the window, which goes on running, while the screen is taken (`aside`); shows it
  // again, active, the focus where it was (not `aside`), once a picture being opened has
  // opened: it comes back with the picture taken.
  virtual void StepAside(bool aside) = 0;
  // After a click on the screen: the window, aside, comes back minimised, out of the way of the
  // program clicked, which keeps the focus; the focus in the window stays where it was for when
  // the user comes back.
  virtual void Minimise() = 0;
  // Escape: stops what the window is doing beside the sound (an opening, a reading of the
  // text).
  virtual void StopWork() = 0;
  // Closes the window, as its close box does.
  virtual void Close() = 0;

  // The picture, explored from the keyboard, the reader of its text and the finder of its faces.
  virtual PictureView* Picture() const = 0;
  virtual TextReader* Text() const = 0;
  // The screen: taking it, and clicking on it.
  virtual ScreenCapture* Capture() const = 0;
  virtual Clicker* Clicks() const = 0;
  virtual FaceSearch* Faces() const = 0;
};

// A menu of the window.
class MenuPart {
 public:
  virtual ~MenuPart() = default;
  // Carries out command `id` when it is one of this menu's; false when it is not.
  virtual bool Command(int id) = 0;
  // Brings the items' states (enabled, checked) up to date with the program's state.
  virtual void Update() {}
};
