// The Preferences menu: a submenu of check-marked items for each preference group of the one
// table (viewer/preference_table.h), and "S&ave", which writes the settings file.
//
// The settings file is read as the menu is made, and the check marks follow it. Choosing an
// item sets its preference, moves the check mark, and rebuilds the current picture's sound,
// which waits for the next Play; its new facts are heard as the menu closes.
#pragma once

#include <map>

#include "app/window_state.h"

class QMenuBar;

class PreferencesMenu : public MenuPart {
 public:
  PreferencesMenu(QMenuBar* bar, WindowState& window);

  bool Command(int id) override;

 private:
  void Choose(int id);
  void MarkGroup(int group, int selected_id);
  void MarkAllGroups();
  void Save();

  WindowState& window_;
  std::map<int, QAction*> items_;
};
