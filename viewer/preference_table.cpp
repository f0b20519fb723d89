/*
 * Searches the preference table from the top and reads or sets fields of Preferences through their
 * group's member pointer.
 */
#include "viewer/preference_table.h"

const PreferenceItem* FindPreferenceItem(int id) {
  for (const PreferenceItem& item : kPreferenceItems) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

int32_t AcceptedValue(int group, int32_t value) {
  for (const PreferenceItem& item : kPreferenceItems) {
    if (item.group == group && item.value == value) return value;
  }
  // The fallback comes from a default-constructed Preferences, so no default is repeated here;
  // `group` must be a valid index.
  return Preferences{}.*kPreferenceGroups[group].field;
}

int CheckedItemId(int group, const Preferences& preferences) {
  const int32_t value = preferences.*kPreferenceGroups[group].field;
  for (const PreferenceItem& item : kPreferenceItems) {
    if (item.group == group && item.value == value) return item.id;
  }
  return 0;
}

void ApplyPreference(const PreferenceItem& item, Preferences* preferences) {
  preferences->*kPreferenceGroups[item.group].field = item.value;
}
