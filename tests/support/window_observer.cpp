// Built into sonigraf-observed: the viewer from its own main(), with this observer beside it,
// so that a test can start the program as a user or a file manager does (`sonigraf PICTURE`)
// and read back what the window showed.
//
// The observer starts with the QApplication that main() makes. Once the window is up and the
// program's own start-up work is done (a picture named on the command line opens from the
// window's event loop), it prints, one line each, what a screen reader would find: the
// message boxes shown (each dismissed with OK), the title, the window's description (the
// picture's facts after an opening), the focused control, the sound, whether the picture's
// text is being read, and whether Play then plays it. Then it closes the window, and main()
// ends as it does for a user.
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/text_reader.h"
#include "sound/sound.h"

namespace {

void Print(const char* what, QString text) {
  text.replace('\n', QStringLiteral("\\n"));
  std::printf("%s: %s\n", what, text.toUtf8().constData());
  std::fflush(stdout);
}

QString AccessibleText(QObject* object, QAccessible::Text text) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible == nullptr ? QStringLiteral("(not accessible)") : accessible->text(text);
}

QString SoundText() {
  const SoundPlace place = SoundWhere();
  const char* state = place.state == SoundState::kNoSound   ? "no sound"
                      : place.state == SoundState::kStopped ? "stopped"
                      : place.state == SoundState::kPlaying ? "playing"
                                                            : "paused";
  if (place.state == SoundState::kNoSound) return state;
  return QStringLiteral("%1, %2 samples at %3 a second")
      .arg(state)
      .arg(qulonglong(place.length))
      .arg(place.rate);
}

void Report();

// Reports once every event already posted has been handled: the program's own queued start-up
// work, such as opening the picture, comes first.
void ReportLater() {
  QMetaObject::invokeMethod(qApp, &Report, Qt::QueuedConnection);
}

void Report() {
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    QWidget* owner = box->parentWidget();
    const bool over_window = qobject_cast<MainWindow*>(owner) != nullptr && owner->isVisible();
    Print("message", box->windowTitle() + ": " + box->text() +
                         (over_window ? " (over the window)" : " (not over the window)"));
    box->button(QMessageBox::Ok)->click();
    ReportLater();
    return;
  }
  auto* window = qobject_cast<MainWindow*>(modal);
  // Inside a message box's own event loop, the code that showed it has not finished yet.
  if (window == nullptr || QThread::currentThread()->loopLevel() != 1) {
    ReportLater();
    return;
  }
  // A picture still loading has not opened yet.
  if (window->Opener()->opening()) {
    QTimer::singleShot(10, &Report);
    return;
  }
  Print("title", AccessibleText(window, QAccessible::Name));
  Print("description", AccessibleText(window, QAccessible::Description));
  QWidget* focus = window->focusWidget();
  Print("focus", focus == nullptr || focus == window ? QStringLiteral("the window")
                                                     : AccessibleText(focus, QAccessible::Name));
  Print("sound", SoundText());
  // Only when a reading of the picture's text has started (`sonigraf --read-text`).
  if (window->Text()->Reading().reading()) Print("text", QStringLiteral("being read"));
  window->PlayButton()->click();
  Print("after Play", SoundText());
  Print("Qt was given", QCoreApplication::arguments().size() == 1
                            ? QStringLiteral("the program's name only")
                            : QCoreApplication::arguments().join(' '));
  window->close();
}

void StartObserving() {
  auto* watch = new QTimer(qApp);
  watch->setInterval(10);
  QObject::connect(watch, &QTimer::timeout, [watch] {
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<MainWindow*>(modal) == nullptr && qobject_cast<QMessageBox*>(modal) == nullptr)
      return;
    watch->stop();
    ReportLater();
  });
  watch->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartObserving)
