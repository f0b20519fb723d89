// The viewer's window while it opens a picture and reads its text: how long the Open and the
// Read text commands hold the window's thread (the picture's load itself runs on a thread of
// its own, as does Tesseract; the picture's pixels are copied for Tesseract and the languages
// checked on the window's), and how late the window's event loop answers meanwhile, measured
// with a timer due every 10 ms (a key or a menu is answered in the same loop).
//
//   sonigraf-text-viewer-bench [--open-only] PICTURE     (QT_QPA_PLATFORM=offscreen unless set)
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "app/text_reader.h"
#include "viewer/commands.h"

namespace {

// Runs `command`, then the window's loop until `ended`, with the window's message boxes and
// the text window closed as soon as they show. Prints how long the command held the window's
// thread and how late the loop answered a timer due every 10 ms until the end.
void Measure(const char* what, const std::function<void()>& command,
             const std::function<bool()>& ended) {
  QElapsedTimer clock;
  clock.start();
  command();
  const double command_ms = double(clock.nsecsElapsed()) / 1e6;

  std::vector<double> late_ms;
  QEventLoop loop;
  QElapsedTimer since;
  since.start();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    late_ms.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - 10.0));
    since.restart();
    if (ended()) loop.quit();
  });
  tick.start();
  QTimer closer;
  closer.setInterval(50);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  closer.start();
  loop.exec();
  const double seconds = double(clock.nsecsElapsed()) / 1e9;

  std::sort(late_ms.begin(), late_ms.end());
  const auto at = [&](double share) { return late_ms[size_t(share * double(late_ms.size() - 1))]; };
  std::printf("%s on the window's thread: %.1f ms\n", what, command_ms);
  std::printf(
      "%s: %.2f s; the window's loop late by: median %.1f ms, 99th percentile %.1f ms, most "
      "%.1f ms (%zu wake-ups)\n",
      what, seconds, at(0.5), at(0.99), late_ms.back(), late_ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool open_only = argc == 3 && std::strcmp(argv[1], "--open-only") == 0;
  if (argc != 2 && !open_only) {
    std::fputs("Usage: sonigraf-text-viewer-bench [--open-only] PICTURE\n", stderr);
    return 2;
  }
  const std::string picture = argv[argc - 1];
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication application(argc, argv);
  MainWindow window;
  window.File()->SetFileChooser([&](QWidget*, const std::string&) { return picture; });
  window.show();

  Measure(
      "Open", [&] { window.Command(kOpenCommand); }, [&] { return !window.Opener()->opening(); });
  if (open_only) return 0;
  Measure(
      "Read text", [&] { window.Command(kReadTextCommand); },
      [&] { return window.Text()->Reading().Unfinished() == 0; });
  return 0;
}
