#include "app/file_menu.h"

#include <QAction>
#include <QMenuBar>

#include "app/open_dialog.h"
#include "app/save_dialog.h"
#include "sound/sound.h"
#include "viewer/commands.h"
#include "viewer/sonigraf.h"
#include "viewer/sound_saving.h"

FileMenu::FileMenu(QMenuBar* bar, WindowState& window)
    : window_(window), choose_file_(ChoosePicture), choose_sound_file_(ChooseSoundFile) {
  QMenu* menu = bar->addMenu(QObject::tr("&File"));
  window.AddCommand(menu, "&Open", kOpenCommand);
  save_sound_ = window.AddCommand(menu, "Save &sound as…", kSaveSoundCommand);
  menu->addSeparator();
  window.AddCommand(menu, "E&xit", kExitCommand);
}

bool FileMenu::Command(int id) {
  switch (id) {
    case kOpenCommand:
      Open();
      return true;
    case kSaveSoundCommand:
      SaveSound();
      return true;
    case kExitCommand:
      window_.Close();
      return true;
  }
  return false;
}

void FileMenu::Update() {
  save_sound_->setEnabled(current_image != nullptr);
}

void FileMenu::Open() {
  QWidget* before = window_.FocusedControl();
  const std::optional<std::string> path = choose_file_(window_.Owner(), current_path);
  if (path) {
    window_.OpenPicture(*path);
  } else {
    window_.ReturnFocus(before);
  }
}

void FileMenu::SaveSound() {
  if (current_image == nullptr) return;
  QWidget* before = window_.FocusedControl();
  const std::optional<std::string> path =
      choose_sound_file_(window_.Owner(), SuggestedSoundPath(current_path, current_image_name));
  if (!path) {
    window_.ReturnFocus(before);
    return;
  }
  window_.SetBusy(true);
  const bool saved = ::SaveSound(*path);
  window_.SetBusy(false);  // before the message box, which waits for the user
  if (!saved) window_.ShowError(SaveSoundErrorText(*path));
  // A saved file changes nothing on the screen, so the success is said, as the window becomes
  // active again after the dialog.
  if (saved) window_.SayOnReturn(SavedText(*path));
  window_.ReturnFocus(before);
}
