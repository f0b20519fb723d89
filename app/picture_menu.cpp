#include "app/picture_menu.h"

#include <QAction>
#include <QMenuBar>

#include "app/accessibility.h"
#include "app/face_search.h"
#include "app/menu_keys.h"
#include "app/picture_view.h"
#include "app/text_reader.h"
#include "sound/sound.h"
#include "viewer/commands.h"
#include "viewer/sonigraf.h"

namespace {

const KeyedItem kPictureMenu[] = {
    {kExploreCommand, "&Explore", "Ctrl+E", Qt::CTRL | Qt::Key_E},
    {kDescribeCommand, "&Describe", "Ctrl+D", Qt::CTRL | Qt::Key_D},
    {kReadTextCommand, "Read &text", "Ctrl+T", Qt::CTRL | Qt::Key_T},
    {kCheckPhotoCommand, "C&heck photo", "Ctrl+K", Qt::CTRL | Qt::Key_K},
};

}  // namespace

PictureMenu::PictureMenu(QMenuBar* bar, WindowState& window) : window_(window) {
  // A CheckableMenu, whose items a screen reader reads with their keys as the Sound menu's.
  auto* menu = new CheckableMenu(QObject::tr("P&icture"), bar);
  bar->addMenu(menu);
  AddKeyedItems(window, menu, kPictureMenu);
  const QList<QAction*> actions = menu->actions();
  items_.assign(actions.begin(), actions.end());
  QObject::connect(window.Picture(), &PictureView::PlayFromCursor, menu,
                   [&window] { window.Command(kPlayFromCursorCommand); });
  // T before the text has been read: it is read, and the first line gone to.
  QObject::connect(window.Picture(), &PictureView::TextWanted, menu,
                   [&window] { window.Text()->ReadForLines(); });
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
