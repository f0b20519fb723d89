/*
 * Supplies the accessibility interfaces Qt asks for when a screen reader explores the window.
 * Factory chooses one by class name: for a CheckableMenu a Menu, for an action in such a menu a
 * MenuItem, for a few other widgets an interface with a fitting role. Menu and MenuItem reach each
 * other by asking Qt for the interface of an action or a menu, which leads back to Factory, so
 * neither holds the other. None of this takes effect until InstallAccessibility has run.
 */
#include "app/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenuBar>
#include <QPointer>

#include "app/picture_view.h"
#include "app/status_line.h"

namespace {

// A menu text as it is read: the & mnemonic marks removed ("&&" is a real "&"). A shortcut
// written after a tab stays, so that it is read with the name.
QString SpokenText(const QString& text) {
  QString spoken;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The mark is skipped and the character after it is copied without being looked at, so "E&xit"
    // gives "Exit" and "Cut && paste" gives "Cut & paste". An & at the very end has nothing to
    // mark and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    spoken += text[i];
  }
  return spoken;
}

// An item of a CheckableMenu: a check box when it can be checked, a menu item otherwise.
class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuItem(QAction* action, CheckableMenu* menu) : action_(action), menu_(menu) {}

  // Both members are QPointers, which turn null when the action or the menu is destroyed, while a
  // screen reader may still hold this interface. The methods that read through them test for that
  // first and otherwise answer with empty or plain values.
  bool isValid() const override { return action_ && menu_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu_);
  }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && isValid() && action_->menu() != nullptr
               ? QAccessible::queryAccessibleInterface(action_->menu())
               : nullptr;
  }
  int childCount() const override { return isValid() && action_->menu() != nullptr ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && isValid() && child->object() == action_->menu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? SpokenText(action_->text()) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    // The menu gives the item's place in its own coordinates, but a screen reader expects screen
    // coordinates. Only the corner needs mapping, as the size is the same in both.
    const QRect local = menu_->actionGeometry(action_);
    return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::Role role() const override {
    if (!isValid()) return QAccessible::MenuItem;
    if (action_->isSeparator()) return QAccessible::Separator;
    return action_->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.focusable = !action_->isSeparator();
    state.focused = menu_->isVisible() && menu_->activeAction() == action_;
    state.checkable = action_->isCheckable();
    state.checked = action_->isChecked();
    state.disabled = action_->isSeparator() || !action_->isEnabled();
    state.invisible = !menu_->isVisible() || !action_->isVisible();
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The caller gets a bare void*, so it must already point at the action interface's part of
    // this object. With two base classes, a plain `this` would be the address of the other one.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override {
    if (!isValid() || action_->isSeparator()) return {};
    if (action_->isCheckable()) return {toggleAction()};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    // Either name works on either kind of item, since trigger() also flips the check mark of a
    // checkable one. A disabled item ignores the request.
    if (isValid() && action_->isEnabled() && (name == pressAction() || name == toggleAction())) {
      action_->trigger();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QAction> action_;
  QPointer<CheckableMenu> menu_;
};

// A CheckableMenu: a popup menu whose children are its items, found by their actions.
class Menu : public QAccessibleWidget {
 public:
  explicit Menu(CheckableMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return SpokenText(menu()->title());
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return int(menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = menu()->actions();
    return index >= 0 && index < actions.size()
               ? QAccessible::queryAccessibleInterface(actions[index])
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // An object that is no QAction casts to null, which is not found among the actions, so the
    // answer is -1 there too.
    return child == nullptr
               ? -1
               : int(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
    return action != nullptr ? QAccessible::queryAccessibleInterface(action) : nullptr;
  }
  // The item that opens this menu, in the menu or menu bar that holds it.
  QAccessibleInterface* parent() const override {
    QAction* opener = menu()->menuAction();
    for (QObject* holder : opener->associatedObjects()) {
      if (qobject_cast<QMenu*>(holder) == nullptr && qobject_cast<QMenuBar*>(holder) == nullptr)
        continue;
      // The opener's position among the holder's actions serves as its child index, the numbering
      // Menu::child uses as well. Going up from a submenu thus arrives at the item that leads down
      // to it.
      const qsizetype index = static_cast<QWidget*>(holder)->actions().indexOf(opener);
      QAccessibleInterface* holder_interface = QAccessible::queryAccessibleInterface(holder);
      if (index >= 0 && holder_interface != nullptr) return holder_interface->child(int(index));
    }
    return QAccessibleWidget::parent();
  }

 private:
  CheckableMenu* menu() const { return static_cast<CheckableMenu*>(object()); }
};

// Qt tries an object's own class name and then those of its base classes until a factory answers,
// so null leaves the object to Qt's own interfaces. An action in no CheckableMenu goes that way;
// one held by several is tied to the first found.
QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QAction")) {
    auto* action = static_cast<QAction*>(object);
    for (QObject* holder : action->associatedObjects()) {
      if (auto* menu = qobject_cast<CheckableMenu*>(holder)) return new MenuItem(action, menu);
    }
    return nullptr;
  }
  if (class_name == QLatin1String("CheckableMenu")) {
    return new Menu(static_cast<CheckableMenu*>(object));
  }
  if (class_name == QLatin1String("MainWindow")) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  if (class_name == QLatin1String("PictureView")) {
    return PictureViewAccessible(static_cast<PictureView*>(object));
  }
  if (class_name == QLatin1String("StatusLine")) {
    return new QAccessibleWidget(static_cast<StatusLine*>(object), QAccessible::Notification);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  QAccessible::installFactory(Factory);
  installed = true;
}
