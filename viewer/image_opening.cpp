#include "viewer/image_opening.h"

#include "image/image_load.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

std::string LoadErrorText(std::string_view path) {
  std::string text = "Error loading ";
  text += path;
  text += '\n';
  return text;
}

bool OpenImage(PictureWindow& window) {
  window.SetBusy(true);
  std::unique_ptr<RowSource> rows = OpenPicture(current_path);
  ImagePtr image = rows ? ReadAllRows(*rows) : nullptr;
  if (image == nullptr) {
    // The pointer is restored first: the message box waits for the user, who should not
    // see a busy pointer while it does.
    window.SetBusy(false);
    window.ShowError(LoadErrorText(current_path));
    return false;
  }
  current_image_name = FileNamePart(current_path);
  window.SetTitle(TitleText(current_image_name));
  current_image = std::move(image);
  current_resolution = rows->y_resolution();
  SoundUpdate(current_image.get());
  window.SetBusy(false);
  return true;
}

bool OpenPath(PictureWindow& window, std::string_view path) {
  if (!SetCurrentPath(path)) {
    window.ShowError(LoadErrorText(path));
    return false;
  }
  return OpenImage(window);
}
