// Sonigraf: pictures made audible for the blind and visually impaired.
#include <QApplication>

#include "app/viewer.h"

int main(int argc, char** argv) {
  // The program takes no options; Qt is given only the program's name.
  int qt_argc = argc > 0 ? 1 : 0;
  char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationName(QStringLiteral("Sonigraf"));
  return RunViewer();
}
