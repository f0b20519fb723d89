// Menu items that carry a key: the key is written after a tab in the item's text, as well as
// set as its shortcut, because a screen reader reads an item's text, not its shortcut. The
// shortcuts work wherever the focus is in the window.
#pragma once

#include <QKeyCombination>
#include <cstddef>
#include <functional>

class QAction;
class QMenu;

struct KeyedItem {
  int id;  // the command
  const char* text;
  const char* key_name;
  QKeyCombination key;
};

// Adds each of `items` to `menu` with `add_command` (which makes the action for a text and a
// command id), then writes and sets its key.
template <size_t N>
void AddKeyedItems(QMenu* menu, const KeyedItem (&items)[N],
                   const std::function<QAction*(QMenu*, const char*, int)>& add_command);

void AddKeyedItem(QMenu* menu, const KeyedItem& item,
                  const std::function<QAction*(QMenu*, const char*, int)>& add_command);

template <size_t N>
void AddKeyedItems(QMenu* menu, const KeyedItem (&items)[N],
                   const std::function<QAction*(QMenu*, const char*, int)>& add_command) {
  for (const KeyedItem& item : items) AddKeyedItem(menu, item, add_command);
}
