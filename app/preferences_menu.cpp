/*
 * The constructor builds the submenus, reads the settings file into current_preferences and
 * current_text_languages, and then sets the check marks from those two values. After that Command
 * sorts each id to Save, ChooseLanguage or Choose. A choice changes the value first and then
 * redraws the marks from it, so the marks follow the values and are not read back. The items have
 * to exist before any marking, since the marking methods look them up by id or index.
 */
#include "app/preferences_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <algorithm>
#include <cstdlib>

#include "app/accessibility.h"
#include "app/text_reader.h"
#include "sound/sound.h"
#include "text/languages.h"
#include "text/recognition.h"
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
      // An item's group is an index into kPreferenceGroups, so the whole table is scanned for each
      // group and its items need not stand together.
      if (item.group != int(g)) continue;
      QAction* action = window.AddCommand(submenu, item.text, item.id);
      action->setCheckable(true);
      group->addAction(action);
      items_[item.id] = action;
    }
  }
  languages_ = InstalledTextLanguages();
  // Each language takes one command id from a fixed range, so languages past the range's end are
  // dropped. Saved and locale languages are then looked up in this shortened list.
  languages_.resize(
      std::min(languages_.size(), size_t(kTextLanguageCommandEnd - kFirstTextLanguageCommand)));
  auto* languages = new CheckableMenu(QObject::tr("Te&xt language"), preferences);
  preferences->addMenu(languages);
  for (size_t i = 0; i < languages_.size(); ++i) {
    QAction* action = window.AddCommand(languages, TextLanguageName(languages_[i]).c_str(),
                                        kFirstTextLanguageCommand + int(i));
    action->setCheckable(true);
    // Runs parallel to languages_: item i, language i and id kFirstTextLanguageCommand + i belong
    // together.
    language_items_.push_back(action);
  }
  window.AddCommand(preferences, "S&ave", kSaveCommand);
  std::string saved;
  ReadSettingsFile(kSettingsFile, &current_preferences, &saved);
  current_text_languages = InstalledOnly(saved, languages_);
  if (current_text_languages.empty()) {
    current_text_languages = LocaleTextLanguages(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                                 std::getenv("LANG"), languages_);
  }
  MarkAllGroups();
  MarkLanguages();
}

bool PreferencesMenu::Command(int id) {
  if (id == kSaveCommand) {
    Save();
    return true;
  }
  // Bounded by the languages really listed, not by the end of the reserved range: with three
  // languages only the first three ids pass, which keeps ChooseLanguage's index valid.
  if (id >= kFirstTextLanguageCommand && id < kFirstTextLanguageCommand + int(languages_.size())) {
    ChooseLanguage(id);
    return true;
  }
  // Choose dereferences the same lookup without a test, so an unknown id has to be turned away
  // here.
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

void PreferencesMenu::ChooseLanguage(int id) {
  const std::string& code = languages_[size_t(id - kFirstTextLanguageCommand)];
  // The choice is a toggle on a copy of the current codes: a new code is added, a present one
  // removed unless it is the only one.
  std::vector<std::string> chosen = TextLanguageCodes(current_text_languages);
  const auto found = std::find(chosen.begin(), chosen.end(), code);
  if (found == chosen.end()) {
    chosen.push_back(code);
  } else if (chosen.size() > 1) {
    chosen.erase(found);
  }
  // In the menu's order, English last: the first language is the one Tesseract tries first.
  std::string joined;
  // With deu and fra listed in that order and fra already chosen, adding deu gives "deu+fra", not
  // "fra+deu".
  for (const std::string& language : languages_) {
    if (language != kDefaultTextLanguage &&
        std::find(chosen.begin(), chosen.end(), language) != chosen.end()) {
      joined += (joined.empty() ? "" : "+") + language;
    }
  }
  if (std::find(chosen.begin(), chosen.end(), kDefaultTextLanguage) != chosen.end()) {
    joined += (joined.empty() ? "" : "+") + std::string(kDefaultTextLanguage);
  }
  const bool changed = joined != current_text_languages;
  current_text_languages = joined;
  // Needed even when nothing changed: Qt flips a checkable item's mark on the click itself, so the
  // refused removal of the last language must be marked again.
  MarkLanguages();
  if (changed) window_.Text()->LanguagesChanged();
}

void PreferencesMenu::MarkLanguages() {
  const std::vector<std::string> chosen = TextLanguageCodes(current_text_languages);
  for (size_t i = 0; i < languages_.size(); ++i) {
    language_items_[i]->setChecked(std::find(chosen.begin(), chosen.end(), languages_[i]) !=
                                   chosen.end());
  }
}

void PreferencesMenu::Save() {
  // Choose and ChooseLanguage change values in memory only; here both are written together, and
  // only a failure is told.
  if (!WriteSettingsFile(kSettingsFile, current_preferences, current_text_languages)) {
    window_.ShowError(kSaveErrorText);
  }
}
