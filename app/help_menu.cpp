/*
 * Adds the About command and answers it with a modal box, returning false for other ids so the
 * window can try another part.
 */
#include "app/help_menu.h"

#include <QMenuBar>

#include "app/message_box.h"
#include "viewer/commands.h"
#include "viewer/sonigraf.h"

HelpMenu::HelpMenu(QMenuBar* bar, WindowState& window) : window_(window) {
  QMenu* help = bar->addMenu(QObject::tr("&Help"));
  window.AddCommand(help, "&About", kAboutCommand);
}

bool HelpMenu::Command(int id) {
  if (id != kAboutCommand) return false;
  // Taken before the box opens, which moves the focus away.
  QWidget* before = window_.FocusedControl();
  ShowMessage(window_.Owner(), QMessageBox::NoIcon, kAboutCaption, kAboutText, kAboutName);
  window_.ReturnFocus(before);
  return true;
}
