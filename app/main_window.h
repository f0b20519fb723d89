// The main window: the banner, Play and Stop, the status line, the picture, and the menu bar.
//
// It is a thin Qt layer. Every button and menu item is a command id (app/commands.h,
// app/preference_table.h) handled by Command(); opening pictures, the preferences and the
// settings file are the plain code of this folder, which the window only shows.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/image_opening.h"

class QAction;
class QPushButton;
class QLabel;
class PictureView;
class StatusLine;
class TextReader;

class MainWindow : public QDialog, public PictureWindow {
  Q_OBJECT

 public:
  // Asks the user for a file, starting from `path`: a picture to open, starting from the last
  // path (empty the first time), or the file to save the sound in, starting from a suggested
  // one. The chosen path, or nothing when the user cancels. Tests stand in for the user here.
  using FileChooser =
      std::function<std::optional<std::string>(QWidget* owner, const std::string& path)>;

  // Shows the empty title and reads the settings file, as the window opens.
  explicit MainWindow(QWidget* parent = nullptr);

  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  void SetSoundFileChooser(FileChooser chooser) { choose_sound_file_ = std::move(chooser); }

  // Carries out the command `id`; ids that are no command are ignored.
  void Command(int id);

  // Opens `path` as the Open command opens the file the user chose: the new title, the
  // picture's facts for the screen reader, the sound made and waiting for Play, which has the
  // focus; or the error box over the window, the focus back where it was. How a picture named
  // on the command line opens.
  void OpenPicture(const std::string& path);

  // The menu item of command `id`, or null.
  QAction* Action(int id) const;
  QPushButton* PlayButton() const { return play_; }
  QPushButton* StopButton() const { return stop_; }
  QLabel* Banner() const { return banner_; }
  QLabel* Status() const;
  PictureView* Picture() const { return picture_; }
  // Reads the current picture's text (Picture, Read text).
  TextReader* Text() const { return text_; }

  // PictureWindow
  void SetBusy(bool busy) override;
  void ShowError(const std::string& text) override;
  void SetTitle(const std::string& title) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenu();
  void BuildContent(QWidget* content);
  QAction* AddCommand(QWidget* menu, const char* text, int id);
  void MarkGroup(int group, int selected_id);
  void MarkAllGroups();
  void OpenCommand();
  void SaveSoundCommand();
  // The commands' states as the program's state has them: Pause checked while the sound is
  // paused, Save sound as enabled once there is a picture.
  void UpdateCommands();
  void PreferenceCommand(int id);
  void LoadSettings();
  void SaveSettings();
  void ShowAbout();
  void PauseCommand();
  void MoveCommand(int tenths);
  // Enter on the picture: its sound from the cursor.
  void PlayFromCursor();
  // After a picture opened: the picture shown and explored, and a reading of the last one's
  // text stopped.
  void ShowPicture();
  // The current picture's facts (FactsText); empty before the first picture.
  std::string Facts() const;
  // What WhereText says about the current sound.
  std::string Where() const;
  // After a picture has opened, or its sound changed: its facts in the status line and as the
  // window's description, which a screen reader reads with the window's title when the window
  // becomes active again after a dialog or a menu. `now` also has them spoken at once.
  void TellFacts(bool now);
  // Shows `text` in the status line and has the screen reader speak it.
  void Say(const std::string& text);
  // After a dialog or message box: the window active again, and `control` focused.
  void ReturnFocus(QWidget* control);

  FileChooser choose_file_;
  FileChooser choose_sound_file_;
  std::map<int, QAction*> actions_;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLabel* banner_ = nullptr;
  StatusLine* status_ = nullptr;
  PictureView* picture_ = nullptr;
  TextReader* text_ = nullptr;
};
