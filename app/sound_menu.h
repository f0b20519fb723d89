// The Sound menu, and the Play and Stop buttons: listening to the current picture. Its items
// are read with their keys, which work wherever the focus is in the window:
//
//   "&Play" F5             the sound from its beginning (as the Play button)
//   "P&ause" F6            holds the sound where it is ("Paused"), or goes on ("Playing");
//                          checked while the sound is paused
//   "&Stop" Escape         the sound, and whatever else the window is doing (a reading)
//   "&Back" Ctrl+Left      a tenth of the sound back, saying where it is now
//   "&Forward" Ctrl+Right  a tenth on
//   "&Where am I" Ctrl+I   where the sound is (viewer/listening_text.h)
#pragma once

#include "app/window_state.h"

class QMenuBar;

class SoundMenu : public MenuPart {
 public:
  SoundMenu(QMenuBar* bar, WindowState& window);

  bool Command(int id) override;
  void Update() override;

 private:
  void Pause();
  void Move(int tenths);

  WindowState& window_;
  QAction* pause_ = nullptr;
};
