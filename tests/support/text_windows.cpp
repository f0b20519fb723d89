/*
 * Reads and closes modal text windows from a repeating timer, which keeps firing in the window's
 * own event loop while the action is blocked there.
 */
#include "tests/support/text_windows.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/text_window.h"
#include "tests/support/viewer_harness.h"

std::vector<Shown> TextWindows(const std::function<void()>& action, int wait_ms,
                               const std::function<void(TextWindow&)>& use) {
  std::vector<Shown> shown;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* window = qobject_cast<TextWindow*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible() || window->property("seen").toBool()) return;
    // Marked before the wait below, which runs events: the timer fires again meanwhile and would
    // otherwise record the same window twice.
    window->setProperty("seen", true);
    QPlainTextEdit* field = window->Field();
    const bool focused =
        QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 5000);
    shown.push_back({window->windowTitle(), field->toPlainText(), field->isReadOnly(), focused,
                     window->Note()->text(), window->Note()->isVisible(),
                     Accessible(field)->text(QAccessible::Description)});
    if (use) {
      use(*window);
    } else {
      window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    }
    // A window left open would keep a blocked action from returning.
    EXPECT_FALSE(window->isVisible());
  });
  timer.start();
  action();
  if (wait_ms > 0) {
    // Covers an action that returns before its window appears; the timer is still running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, wait_ms));
  }
  return shown;
}
