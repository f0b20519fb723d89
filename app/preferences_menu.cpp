#include "app/preferences_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>

#include "app/accessibility.h"
#include "sound/sound.h"
#include "viewer/commands.h"
#include "viewer/preference_table.h"
#include "viewer/settings.h"
#include "viewer/sonigraf.h"

PreferencesMenu::PreferencesMenu(QMenuBar* bar, WindowState& window) : window_(window) {
  QMenu* preferences = bar->addMenu(QObject::tr("&Preferences"));
  for (size_t g = 0; g < kPreferenceGroupCount; ++g) {
    auto* submenu = new CheckableMenu(QString::fromUtf8(kPreferenceGroups[g].text), preferences);
    preferences->addMenu(submenu);
    // One item of a group is checked at a time; a screen reader hears which.
    auto* group = new QActionGroup(submenu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const PreferenceItem& item : kPreferenceItems) {
      if (item.group != int(g)) continue;
      QAction* action = window.AddCommand(submenu, item.text, item.id);
      action->setCheckable(true);
      group->addAction(action);
      items_[item.id] = action;
    }
  }
  window.AddCommand(preferences, "S&ave", kSaveCommand);
  ReadSettingsFile(kSettingsFile, &current_preferences);
  MarkAllGroups();
}

bool PreferencesMenu::Command(int id) {
  if (id == kSaveCommand) {
    Save();
    return true;
  }
  if (FindPreferenceItem(id) == nullptr) return false;
  Choose(id);
  return true;
}

void PreferencesMenu::Choose(int id) {
  const PreferenceItem& item = *FindPreferenceItem(id);
  ApplyPreference(item, &current_preferences);
  // The new sound is ready for the next Play; it does not start by itself. Its facts (a new
  // length) are heard when the menu closes and the window is read again.
  if (current_image != nullptr) {
    SoundUpdate(current_image.get());
    window_.TellFacts(false);
  }
  MarkGroup(item.group, id);
}

void PreferencesMenu::MarkGroup(int group, int selected_id) {
  for (const PreferenceItem& item : kPreferenceItems) {
    if (item.group == group) items_.at(item.id)->setChecked(item.id == selected_id);
  }
}

void PreferencesMenu::MarkAllGroups() {
  for (size_t g = 0; g < kPreferenceGroupCount; ++g)
    MarkGroup(int(g), CheckedItemId(int(g), current_preferences));
}

void PreferencesMenu::Save() {
  if (!WriteSettingsFile(kSettingsFile, current_preferences)) window_.ShowError(kSaveErrorText);
}
