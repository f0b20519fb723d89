// The viewer while it reads a picture's text: how long Read text holds the window's thread
// (the picture's pixels copied for Tesseract, the languages checked), and how late the
// window's event loop answers while Tesseract works beside it, measured with a timer due
// every 10 ms (a key or a menu is answered in the same loop).
//
//   sonigraf-text-viewer-bench PICTURE     (QT_QPA_PLATFORM=offscreen unless set)
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "app/text_reader.h"
#include "viewer/commands.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: sonigraf-text-viewer-bench PICTURE\n", stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication application(argc, argv);
  MainWindow window;
  window.SetFileChooser([&](QWidget*, const std::string&) { return std::string(argv[1]); });
  window.Command(kOpenCommand);
  window.show();

  QElapsedTimer clock;
  clock.start();
  window.Command(kReadTextCommand);
  const double read_command_ms = double(clock.nsecsElapsed()) / 1e6;

  // The window's loop, woken every 10 ms while the reading runs: how late each wake-up is.
  std::vector<double> late_ms;
  QElapsedTimer since;
  since.start();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    late_ms.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - 10.0));
    since.restart();
    if (window.Text()->Reading().Unfinished() == 0) application.quit();
  });
  tick.start();
  // The text window that opens at the end closes at once.
  QTimer closer;
  closer.setInterval(50);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  closer.start();
  application.exec();
  const double reading_s = double(clock.nsecsElapsed()) / 1e9;

  std::sort(late_ms.begin(), late_ms.end());
  const auto at = [&](double share) { return late_ms[size_t(share * double(late_ms.size() - 1))]; };
  std::printf("Read text on the window's thread: %.1f ms\n", read_command_ms);
  std::printf(
      "reading: %.2f s; the window's loop late by: median %.1f ms, 99th percentile "
      "%.1f ms, most %.1f ms (%zu wake-ups)\n",
      reading_s, at(0.5), at(0.99), late_ms.back(), late_ms.size());
  return 0;
}
