// The Preferences menu: a submenu of check-marked items for each preference group of the one
// table (viewer/preference_table.h), and "S&ave", which writes the settings file.
//
// The settings file is read as the menu is made, and the check marks follow it. Choosing an
// item sets its preference, moves the check mark, and rebuilds the current picture's sound,
// which waits for the next Play; its new facts are heard as the menu closes.
//
// "Te&xt language" has an item for each language whose text recognition data is installed
// (text/languages.h), named in its own language and English, check-marked; more than one may
// be checked, and they are read together. The last one checked cannot be unchecked: text is
// always read in some language. The saved languages are taken as far as their data is still
// installed; when none is, or none was saved, the locale's default.
#pragma once

#include <map>
#include <string>
#include <vector>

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
  void ChooseLanguage(int id);
  void MarkLanguages();

  WindowState& window_;
  std::map<int, QAction*> items_;
  std::vector<std::string> languages_;  // the installed ones, in the menu's order
  std::vector<QAction*> language_items_;
};
