// The File menu: opening a picture from a file, the clipboard or the screen, turning the pages
// of a document, saving its sound or the picture, and leaving.
//
//   "&Open"                the Open dialog (app/open_dialog.h), then the picture chosen opens
//   "&Paste picture" Ctrl+V  the picture on the clipboard (app/clipboard_picture.h) opens as
//                          "Pasted picture", or the file it names; "No picture on the
//                          clipboard" when it holds none
//   "Take screens&hot"     the whole screen, the window stepping aside (app/screen_capture.h),
//                          opens as "Screenshot"
//   "Take screenshot of the &window"  the window that was active before this one, with its
//                          frame, opens as "Screenshot of TITLE"; where the desktop gives only
//                          the whole screen, that, saying so
//   "Next pa&ge" Ctrl+Page Down, "Pre&vious page" Ctrl+Page Up
//                          the next or previous page of a document of pages (a PDF, a TIFF of
//                          several), drawn beside the window, its facts said with the page;
//                          "No next page", "No previous page" where there is none
//   "Save &sound as…"      the Save sound as dialog (app/save_dialog.h), then the sound is
//                          written as the render tool writes it
//   "Save p&icture as…"    the Save picture as dialog, then the picture is written as a PNG
//   "E&xit"                closes the window, as its close box does
// The two saves are enabled once a picture is open.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/window_state.h"

class QMenuBar;
class ScreenCapture;

class FileMenu : public MenuPart {
 public:
  // Asks the user for a file, starting from `path`: a picture to open, starting from the last
  // path (empty the first time), or the file to save the sound or the picture in, starting
  // from a suggested one. The chosen path, or nothing when the user cancels. Tests stand in
  // for the user here.
  using FileChooser =
      std::function<std::optional<std::string>(QWidget* owner, const std::string& path)>;

  FileMenu(QMenuBar* bar, WindowState& window);

  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  void SetSoundFileChooser(FileChooser chooser) { choose_sound_file_ = std::move(chooser); }
  void SetPictureFileChooser(FileChooser chooser) { choose_picture_file_ = std::move(chooser); }
  ScreenCapture* Capture() const { return window_.Capture(); }

  bool Command(int id) override;
  void Update() override;

  // Takes the whole screen, or the window alone, and opens it; `then` (when given) once its
  // opening has started.
  void TakeScreenshot(bool window_alone, const std::function<void()>& then = nullptr);

 private:
  void Open();
  void Paste();
  // Save sound as and Save picture as: the dialog from `choose`, offering `suggested`, then
  // `save`, or the error box with `error_text`.
  void Save(const FileChooser& choose, const std::string& suggested,
            const std::function<bool(const std::string&)>& save,
            const std::function<std::string(std::string_view)>& error_text);

  WindowState& window_;
  FileChooser choose_file_;
  FileChooser choose_sound_file_;
  FileChooser choose_picture_file_;
  QAction* save_sound_ = nullptr;
  QAction* save_picture_ = nullptr;
};
