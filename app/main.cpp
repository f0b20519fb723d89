// Sonigraf: pictures made audible for the blind and visually impaired.
#include <QApplication>
#include <cstdio>

#include "app/run_viewer.h"
#include "app/session_service.h"
#include "viewer/command_line.h"
#include "viewer/sonigraf.h"

int main(int argc, char** argv) {
  // The command line is answered before Qt starts, so --help, --version and a wrong option
  // need no display and never show a window.
  const ViewerCommandLine command_line = ParseViewerCommandLine(argc, argv);
  switch (command_line.action) {
    case ViewerCommandLine::Action::kHelp:
      std::fputs(kViewerUsage, stdout);
      return 0;
    case ViewerCommandLine::Action::kVersion:
      std::printf("%s\n", kVersionLine);
      return 0;
    case ViewerCommandLine::Action::kUsageError:
      std::fprintf(stderr, "sonigraf: %s\n%s", command_line.error.c_str(), kViewerUsage);
      return 2;
    case ViewerCommandLine::Action::kRun:
      break;
  }
  // Read before Qt starts, which takes them for its own first window.
  const QVariantMap platform_data = PlatformData();
  // Qt is given only the program's name: the arguments are ours (viewer/command_line.h).
  int qt_argc = argc > 0 ? 1 : 0;
  char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationName(QStringLiteral("Sonigraf"));
  QApplication::setDesktopFileName(QString::fromUtf8(kDesktopId));
  // One Sonigraf a desktop session: the window that runs takes what was asked.
  if (!command_line.new_window && HandToRunningWindow(command_line, platform_data)) return 0;
  return RunViewer(command_line);
}
