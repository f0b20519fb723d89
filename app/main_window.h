// The main window: the banner, Play and Stop, the status line, the picture, and the menu bar.
//
// It lays the controls out and wires the menus, each a part of its own (app/window_state.h),
// to them. Every button and menu item is a command id (viewer/commands.h,
// viewer/preference_table.h), which Command() hands to the part it belongs to. Opening
// pictures, the preferences and the settings file are the plain code of viewer/, which the
// window only shows.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/file_menu.h"
#include "app/picture_opener.h"
#include "app/window_state.h"

class Clicker;
class QAction;
class QPushButton;
class QLabel;
class FaceSearch;
class PictureView;
class ScreenCapture;
class StatusLine;
class TextReader;

class MainWindow : public QDialog, public WindowState {
  Q_OBJECT

 public:
  // Shows the empty title and reads the settings file, as the window opens.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Carries out the command `id`; ids that are no command are ignored.
  void Command(int id) override;

  // The menu item of command `id`, or null.
  QAction* Action(int id) const;
  QPushButton* PlayButton() const { return play_; }
  QPushButton* StopButton() const { return stop_; }
  QLabel* Banner() const { return banner_; }
  QLabel* Status() const;
  // The File menu, whose dialogs tests stand in for, and which takes screenshots.
  FileMenu* File() const { return file_menu_; }
  // Opens the pictures chosen, named, pasted, dropped and taken; tests hold its loads back.
  PictureOpener* Opener() const { return opener_; }

  // WindowState
  QAction* AddCommand(QMenu* menu, const char* text, int id) override;
  QWidget* Owner() override { return this; }
  QWidget* FocusedControl() override { return focusWidget(); }
  void ReturnFocus(QWidget* control) override;
  void FocusPlay() override;
  void Say(const std::string& text) override;
  void SayOnReturn(const std::string& text) override;
  void TellFacts(bool now, const std::string& after = "") override;
  // Opens `path` as the Open command opens the file the user chose: the new title, the
  // picture's facts for the screen reader, the sound made and waiting for Play, which has the
  // focus; or the error box over the window, the focus back where it was. How a picture named
  // on the command line opens.
  void OpenPicture(const std::string& path, Facts facts = Facts::kWithTheWindow) override;
  void OpenData(OpeningRequest request, Facts facts = Facts::kWithTheWindow) override;
  void TurnPage(int step) override;
  void StepAside(bool aside) override;
  void Minimise() override;
  void StopWork() override;
  void Close() override { reject(); }
  PictureView* Picture() const override { return picture_; }
  TextReader* Text() const override { return text_; }
  ScreenCapture* Capture() const override { return capture_; }
  Clicker* Clicks() const override { return clicker_; }

  // Shown, not minimised, on top and active, as the user's asking (a start handed over)
  // brings it.
  void ComeToFront();
  // Closes the menus, dialogs and message boxes open over the window, then, once every one has
  // ended, calls `then`.
  void CloseDialogs(std::function<void()> then, int tries = 0);
  FaceSearch* Faces() const override { return faces_; }

  void SetBusy(bool busy) override;
  void ShowError(const std::string& text) override;
  void SetTitle(const std::string& title) override;

 protected:
  // Hidden while the screen is taken, the window goes on running: QDialog would end its exec().
  void setVisible(bool visible) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildContent(QWidget* content);
  // The commands' states as the program's state has them.
  void UpdateCommands();
  // After an opening has ended, opened or not.
  void OpeningEnded();
  // Shown again, not minimised, active, `control` focused.
  void Reappear(QWidget* control);

  std::map<int, QAction*> actions_;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLabel* banner_ = nullptr;
  StatusLine* status_ = nullptr;
  PictureView* picture_ = nullptr;
  TextReader* text_ = nullptr;
  FaceSearch* faces_ = nullptr;
  PictureOpener* opener_ = nullptr;
  ScreenCapture* capture_ = nullptr;
  Clicker* clicker_ = nullptr;
  FileMenu* file_menu_ = nullptr;
  bool aside_ = false;             // hidden while the screen is taken
  bool back_when_opened_ = false;  // to come back when the opening has ended
  QPointer<QWidget> focus_aside_;
  std::vector<std::unique_ptr<MenuPart>> menus_;
};
