/*
 * Has the window make and register the action, so choosing it or pressing its key runs Command().
 */
#include "app/menu_keys.h"

#include <QAction>
#include <QMenu>

QAction* AddKeyedItem(WindowState& window, QMenu* menu, const KeyedItem& item) {
  QAction* action = window.AddCommand(menu, item.text, item.id);
  action->setText(action->text() + '\t' + QString::fromUtf8(item.key_name));
  action->setShortcut(QKeySequence(item.key));
  return action;
}
