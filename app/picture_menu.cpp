#include "app/picture_menu.h"

#include <QAction>
#include <QMenuBar>

#include "app/accessibility.h"
#include "app/clicker.h"
#include "app/face_search.h"
#include "app/find_dialog.h"
#include "app/menu_keys.h"
#include "app/picture_view.h"
#include "app/text_reader.h"
#include "sound/sound.h"
#include "viewer/commands.h"
#include "viewer/sonigraf.h"
#include "viewer/text_search.h"

namespace {

const KeyedItem kPictureMenu[] = {
    {kExploreCommand, "&Explore", "Ctrl+E", Qt::CTRL | Qt::Key_E},
    {kDescribeCommand, "&Describe", "Ctrl+D", Qt::CTRL | Qt::Key_D},
    {kReadTextCommand, "Read &text", "Ctrl+T", Qt::CTRL | Qt::Key_T},
    {kCheckPhotoCommand, "C&heck photo", "Ctrl+K", Qt::CTRL | Qt::Key_K},
    {kFindCommand, "&Find text…", "Ctrl+F", Qt::CTRL | Qt::Key_F},
    {kFindNextCommand, "Find &next", "F3", Qt::Key_F3},
    {kFindPreviousCommand, "Find pre&vious", "Shift+F3", Qt::SHIFT | Qt::Key_F3},
    {kClickCommand, "Cli&ck", "Ctrl+Enter", Qt::CTRL | Qt::Key_Return},
    {kDoubleClickCommand, "Dou&ble-click", "Ctrl+Shift+Enter",
     Qt::CTRL | Qt::SHIFT | Qt::Key_Return},
    {kRightClickCommand, "&Right-click", "Shift+F10", Qt::SHIFT | Qt::Key_F10},
};

}  // namespace

PictureMenu::PictureMenu(QMenuBar* bar, WindowState& window) : window_(window) {
  // A CheckableMenu, whose items a screen reader reads with their keys as the Sound menu's.
  auto* menu = new CheckableMenu(QObject::tr("P&icture"), bar);
  bar->addMenu(menu);
  for (const KeyedItem& item : kPictureMenu) {
    // Finding, and acting on the screen, each a group of its own.
    if (item.id == kFindCommand || item.id == kClickCommand) menu->addSeparator();
    QAction* action = AddKeyedItem(window, menu, item);
    // Enter on the keypad as well as the main one; the Menu key as well as Shift+F10.
    if (item.id == kClickCommand || item.id == kDoubleClickCommand) {
      action->setShortcuts(
          {QKeySequence(item.key), QKeySequence(item.key.keyboardModifiers() | Qt::Key_Enter)});
    } else if (item.id == kRightClickCommand) {
      action->setShortcuts({QKeySequence(item.key), QKeySequence(Qt::Key_Menu)});
    }
    items_.push_back(action);
  }
  QObject::connect(window.Picture(), &PictureView::PlayFromCursor, menu,
                   [&window] { window.Command(kPlayFromCursorCommand); });
  // T before the text has been read: it is read, and the first line gone to.
  QObject::connect(window.Picture(), &PictureView::TextWanted, menu, [&window] {
    window.Text()->ReadForLines([&window] { window.Picture()->ToLine(true); });
  });
  // F before the faces have been found: they are found, and the first face gone to.
  QObject::connect(window.Picture(), &PictureView::FacesWanted, menu,
                   [&window] { window.Faces()->Want(FaceSearch::Need::kFirstFace); });
}

bool PictureMenu::Command(int id) {
  switch (id) {
    case kExploreCommand:
      if (current_image != nullptr) Explore();
      return true;
    case kDescribeCommand:
      window_.Faces()->Want(FaceSearch::Need::kDescribe);
      return true;
    case kCheckPhotoCommand:
      window_.Faces()->Want(FaceSearch::Need::kCheck);
      return true;
    case kReadTextCommand:
      window_.Text()->Read();
      return true;
    case kFindCommand:
      AskAndFind();
      return true;
    case kFindNextCommand:
    case kFindPreviousCommand:
      if (SearchKey(last_find_).empty()) {
        AskAndFind();
      } else {
        Find(last_find_, id == kFindNextCommand);
      }
      return true;
    case kClickCommand:
      window_.Clicks()->Click(ClickKind::kClick);
      return true;
    case kDoubleClickCommand:
      window_.Clicks()->Click(ClickKind::kDoubleClick);
      return true;
    case kRightClickCommand:
      window_.Clicks()->Click(ClickKind::kRightClick);
      return true;
    case kPlayFromCursorCommand:
      SoundPlayFrom(window_.Picture()->explorer().StartSample(SoundWhere()));
      return true;
  }
  return false;
}

void PictureMenu::Update() {
  for (QAction* item : items_) item->setEnabled(current_image != nullptr);
}

void PictureMenu::Explore() {
  // Arriving says where the cursor is; already there, it is said again.
  PictureView* view = window_.Picture();
  if (view->hasFocus()) {
    view->Arrive();
  } else {
    view->setFocus(Qt::ShortcutFocusReason);
  }
}

void PictureMenu::AskAndFind() {
  if (current_image == nullptr) return;
  QWidget* before = window_.FocusedControl();
  const std::optional<std::string> typed = AskTextToFind(window_.Owner(), last_find_);
  if (!typed || SearchKey(*typed).empty()) {
    window_.ReturnFocus(before);
    return;
  }
  last_find_ = *typed;
  // The picture has the focus after a find: what was found is heard as its cursor's cell.
  window_.ReturnFocus(window_.Picture());
  Find(last_find_, true);
}

void PictureMenu::Find(const std::string& typed, bool forward) {
  if (current_image == nullptr) return;
  PictureView* view = window_.Picture();
  if (view->explorer().text_read()) return view->Find(typed, forward);
  window_.Text()->ReadForLines([view, typed, forward] { view->Find(typed, forward); });
}
