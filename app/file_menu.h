// The File menu: opening a picture, saving its sound, and leaving.
//
//   "&Open"               the Open dialog (app/open_dialog.h), then the picture chosen opens
//   "Save &sound as…"     the Save sound as dialog (app/save_dialog.h), then the sound is
//                         written as the render tool writes it; enabled once a picture is open
//   "E&xit"               closes the window, as its close box does
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/window_state.h"

class QMenuBar;

class FileMenu : public MenuPart {
 public:
  // Asks the user for a file, starting from `path`: a picture to open, starting from the last
  // path (empty the first time), or the file to save the sound in, starting from a suggested
  // one. The chosen path, or nothing when the user cancels. Tests stand in for the user here.
  using FileChooser =
      std::function<std::optional<std::string>(QWidget* owner, const std::string& path)>;

  FileMenu(QMenuBar* bar, WindowState& window);

  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  void SetSoundFileChooser(FileChooser chooser) { choose_sound_file_ = std::move(chooser); }

  bool Command(int id) override;
  void Update() override;

 private:
  void Open();
  void SaveSound();

  WindowState& window_;
  FileChooser choose_file_;
  FileChooser choose_sound_file_;
  QAction* save_sound_ = nullptr;
};
