#include "app/picture_menu.h"

#include <QAction>
#include <QMenuBar>

#include "app/accessibility.h"
#include "app/commands.h"
#include "app/picture_view.h"

namespace {

const KeyedItem kPictureMenu[] = {
    {kExploreCommand, "&Explore", "Ctrl+E", Qt::CTRL | Qt::Key_E},
    {kDescribeCommand, "&Describe colours", "Ctrl+D", Qt::CTRL | Qt::Key_D},
    {kReadTextCommand, "Read &text", "Ctrl+T", Qt::CTRL | Qt::Key_T},
};

}  // namespace

QMenu* BuildPictureMenu(QMenuBar* bar,
                        const std::function<QAction*(QMenu*, const char*, int)>& add_command) {
  // A CheckableMenu, whose items a screen reader reads with their keys as the Sound menu's.
  auto* menu = new CheckableMenu(QObject::tr("P&icture"), bar);
  bar->addMenu(menu);
  AddKeyedItems(menu, kPictureMenu, add_command);
  return menu;
}

void EnablePictureMenu(const std::function<QAction*(int)>& action, bool have_picture) {
  for (const KeyedItem& item : kPictureMenu) action(item.id)->setEnabled(have_picture);
}

void ExploreCommand(PictureView* view) {
  // Arriving says where the cursor is; already there, it is said again.
  if (view->hasFocus()) {
    view->Arrive();
  } else {
    view->setFocus(Qt::ShortcutFocusReason);
  }
}
