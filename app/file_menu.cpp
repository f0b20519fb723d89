/*
 * Builds the File menu and carries out its commands. Command receives the id of a chosen item and
 * passes the work to the window, directly or through Open, Paste, TakeScreenshot and Save.
 * Pictures from all sources end in the window's OpenPicture or OpenData; the Facts value passed
 * along tells whether the picture's facts are said at once or heard as the window comes back.
 * Update keeps the save items in step with whether a picture is open.
 */
#include "app/file_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <ctime>

#include "app/accessibility.h"
#include "app/clipboard_picture.h"
#include "app/menu_keys.h"
#include "app/open_dialog.h"
#include "app/save_dialog.h"
#include "app/screen_capture.h"
#include "viewer/commands.h"
#include "viewer/saving.h"
#include "viewer/sonigraf.h"

// The three choosers start as the real dialogs and can be replaced one by one through the setters,
// without the menu being rebuilt.
FileMenu::FileMenu(QMenuBar* bar, WindowState& window)
    : window_(window),
      choose_file_(ChoosePicture),
      choose_sound_file_(ChooseSoundFile),
      choose_picture_file_(ChoosePictureFile) {
  // A CheckableMenu, whose items a screen reader reads with their keys.
  auto* menu = new CheckableMenu(QObject::tr("&File"), bar);
  bar->addMenu(menu);
  window.AddCommand(menu, "&Open", kOpenCommand);
  AddKeyedItem(window, menu, {kPasteCommand, "&Paste picture", "Ctrl+V", Qt::CTRL | Qt::Key_V});
  window.AddCommand(menu, "Take screens&hot", kScreenshotCommand);
  window.AddCommand(menu, "Take screenshot of the &window", kWindowScreenshotCommand);
  AddKeyedItem(window, menu,
               {kNextPageCommand, "Next pa&ge", "Ctrl+Page Down", Qt::CTRL | Qt::Key_PageDown});
  AddKeyedItem(window, menu,
               {kPreviousPageCommand, "Pre&vious page", "Ctrl+Page Up", Qt::CTRL | Qt::Key_PageUp});
  // The two save actions are kept because Update enables and disables them later.
  save_sound_ = window.AddCommand(menu, "Save &sound as…", kSaveSoundCommand);
  save_picture_ = window.AddCommand(menu, "Save p&icture as…", kSavePictureCommand);
  menu->addSeparator();
  window.AddCommand(menu, "E&xit", kExitCommand);
}

bool FileMenu::Command(int id) {
  switch (id) {
    case kOpenCommand:
      Open();
      return true;
    case kPasteCommand:
      Paste();
      return true;
    case kScreenshotCommand:
      TakeScreenshot(false);
      return true;
    case kWindowScreenshotCommand:
      TakeScreenshot(true);
      return true;
    case kNextPageCommand:
      window_.TurnPage(1);
      return true;
    case kPreviousPageCommand:
      window_.TurnPage(-1);
      return true;
    case kSaveSoundCommand:
      Save(choose_sound_file_, SuggestedSoundPath(current_path, current_save_name), SaveSound,
           SaveSoundErrorText);
      return true;
    case kSavePictureCommand:
      Save(choose_picture_file_, SuggestedPath(current_path, current_save_name, ".png"),
           SavePicture, SavePictureErrorText);
      return true;
    case kExitCommand:
      window_.Close();
      return true;
  }
  // An id that belongs to no item of this menu is left undone, and the caller learns so from the
  // result.
  return false;
}

void FileMenu::Update() {
  save_sound_->setEnabled(current_image != nullptr);
  save_picture_->setEnabled(current_image != nullptr);
}

void FileMenu::Open() {
  // Noted before the dialog takes the focus away. It is given back only on a cancel; otherwise the
  // opening of the picture takes over.
  QWidget* before = window_.FocusedControl();
  const std::optional<std::string> path = choose_file_(window_.Owner(), current_path);
  if (path) {
    window_.OpenPicture(*path, WindowState::Facts::kWithTheWindow);
  } else {
    window_.ReturnFocus(before);
  }
}

void FileMenu::Paste() {
  // With false, picture data is looked for before a file name, so a clipboard that offers both
  // opens the data.
  FoundPicture found = FindPicture(QApplication::clipboard()->mimeData(), false);
  switch (found.kind) {
    // No dialog brings the window back to be read again: the facts are said.
    case FoundPicture::Kind::kData:
      return window_.OpenData(
          DataOpening(kPastedPictureName, kPastedPictureName, std::move(found.load)),
          WindowState::Facts::kSaid);
    case FoundPicture::Kind::kFile:
      return window_.OpenPicture(found.path, WindowState::Facts::kSaid);
    case FoundPicture::Kind::kTooLarge:
      return window_.ShowError(kClipboardTooLargeText);
    case FoundPicture::Kind::kNothing:
      return window_.Say(kNoClipboardPictureText);
  }
}

void FileMenu::TakeScreenshot(bool window_alone, const std::function<void()>& then) {
  // The time is noted when the screenshot is asked for, since the image arrives later through a
  // callback.
  const std::time_t taken = std::time(nullptr);
  window_.Capture()->Take(
      [this](bool aside) { window_.StepAside(aside); },
      [this, taken, then](Screenshot shot) {
        // After a failed screenshot `then` is not called, so a caller can't count on it running.
        if (shot.image.isNull()) return window_.ShowError(kNoScreenshotText);
        // The window comes back with the picture, and is heard with its facts.
        window_.OpenData(ScreenshotOpening(std::move(shot), taken),
                         WindowState::Facts::kWithTheWindow);
        if (then) then();
      },
      window_alone ? ScreenCapture::What::kWindowAlone : ScreenCapture::What::kWholeScreen);
}

// Both save commands share these steps and differ only in the dialog, the suggested path, the
// writer and the error text they pass in. Without a picture nothing is asked, so the writers run
// only after one was open.
void FileMenu::Save(const FileChooser& choose, const std::string& suggested,
                    const std::function<bool(const std::string&)>& save,
                    const std::function<std::string(std::string_view)>& error_text) {
  if (current_image == nullptr) return;
  QWidget* before = window_.FocusedControl();
  const std::optional<std::string> path = choose(window_.Owner(), suggested);
  if (!path) {
    window_.ReturnFocus(before);
    return;
  }
  window_.SetBusy(true);
  const bool saved = save(*path);
  window_.SetBusy(false);  // before the message box, which waits for the user
  if (!saved) window_.ShowError(error_text(*path));
  // A saved file changes nothing on the screen, so the success is said, as the window becomes
  // active again after the dialog.
  if (saved) window_.SayOnReturn(SavedText(*path));
  // Reached after a success and after a failure alike; the error box has been dealt with by then,
  // so it can't take the focus away again.
  window_.ReturnFocus(before);
}
