// What the window tells screen readers beyond what Qt's own accessibility gives.
//
// - In a CheckableMenu (the Sound menu and each preference group's menu), a checkable item
//   presents itself as a check box, so that an unchosen one is read as "not checked". Qt 6.4
//   passes a menu item's checked state to the accessibility bus but not that it can be checked,
//   and a screen reader then says nothing of the items that are not chosen. Qt's own menu
//   accessibility knows only menu items and separators as a menu's children (a check box in
//   one is taken for a dead object and not read at all), so these menus present their items
//   through interfaces of ours as well.
// - The main window presents itself as a plain application window: a screen reader reads a
//   dialog's title and description again before every notification in it.
// - The status line presents itself as a notification (app/status_line.h).
// - The picture presents itself as a table of cells (app/picture_view.h).
#pragma once

#include <QMenu>

// A menu whose checkable items are read as check boxes. It behaves as any QMenu.
class CheckableMenu : public QMenu {
  Q_OBJECT

 public:
  explicit CheckableMenu(const QString& title, QWidget* parent = nullptr) : QMenu(title, parent) {}
};

// Installs the accessibility interfaces above; further calls do nothing.
void InstallAccessibility();
