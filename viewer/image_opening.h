// Opening a picture: where a chosen or dropped file enters the program.
//
// The Open command and a drop put the path into current_path (SetCurrentPath) and call
// OpenImage, which loads it, reports a failure to the user, or else shows the file's name in
// the title, makes it the current picture and rebuilds the sound from it.
#pragma once

#include <string>
#include <string_view>

// What opening a picture asks of the window it happens in.
class PictureWindow {
 public:
  virtual ~PictureWindow() = default;
  // The busy pointer while a picture loads, and the normal one again.
  virtual void SetBusy(bool busy) = 0;
  // A modal message box owned by the window, caption "Error", error icon.
  virtual void ShowError(const std::string& text) = 0;
  virtual void SetTitle(const std::string& title) = 0;
};

// "Error loading <path>\n".
std::string LoadErrorText(std::string_view path);

// Loads current_path. On success the title shows its file name, it replaces current_image
// (and current_resolution) and the sound is rebuilt from it, not started. On failure the user is
// told, and the old picture, its sound and the title stay. True when a picture was loaded.
bool OpenImage(PictureWindow& window);

// SetCurrentPath, then OpenImage. A path that cannot be taken is reported as a failed load.
bool OpenPath(PictureWindow& window, std::string_view path);
