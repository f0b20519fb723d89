// Menu items that carry a key: the key is written after a tab in the item's text, as well as
// set as its shortcut, because a screen reader reads an item's text, not its shortcut. The
// shortcuts work wherever the focus is in the window.
#pragma once

#include <QKeyCombination>

#include "app/window_state.h"

class QMenu;

struct KeyedItem {
  int id;  // the command
  const char* text;
  const char* key_name;
  QKeyCombination key;
};

// Adds `item` to `menu` through `window`, then writes and sets its key; its action.
QAction* AddKeyedItem(WindowState& window, QMenu* menu, const KeyedItem& item);

template <typename Items>
void AddKeyedItems(WindowState& window, QMenu* menu, const Items& items) {
  for (const KeyedItem& item : items) AddKeyedItem(window, menu, item);
}
