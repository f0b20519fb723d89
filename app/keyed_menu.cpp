/*
 * Lets the caller's function make the action, then appends the key to whatever text that action
 * already has.
 */
#include "app/keyed_menu.h"

#include <QAction>
#include <QMenu>

void AddKeyedItem(QMenu* menu, const KeyedItem& item,
                  const std::function<QAction*(QMenu*, const char*, int)>& add_command) {
  QAction* action = add_command(menu, item.text, item.id);
  action->setText(action->text() + '\t' + QString::fromUtf8(item.key_name));
  action->setShortcut(QKeySequence(item.key));
}
