#include "tests/support/virtual_screen.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// True once a window manager runs on `display`: it names its check window on the root window
// (_NET_SUPPORTING_WM_CHECK); at most ten seconds.
bool WindowManagerRuns(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  bool runs = false;
  for (int tries = 0; tries < 1000 && !runs; ++tries) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    runs = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                              &format, &count, &after, &data) == Success &&
           count == 1;
    if (data != nullptr) XFree(data);
    if (!runs) usleep(10000);
  }
  XCloseDisplay(x);
  return runs;
}

}  // namespace

VirtualScreen::VirtualScreen(int width, int height, bool window_manager) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  const std::string fd = std::to_string(pipe_fds[1]);
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const char* const argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen",  "0",    size.c_str(),
                              "-br",  "-nolisten",  "tcp",      "-noreset", nullptr};
  // The server inherits the pipe's writing end (not close-on-exec), and writes the number there.
  server_ = StartProgram(argv);
  close(pipe_fds[1]);
  std::string number;
  char c;
  while (server_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  if (number.empty()) return;
  if (window_manager) {
    const std::string display = ":" + number;
    const char* const wm[] = {"openbox", "--sm-disable", nullptr};
    setenv("DISPLAY", display.c_str(), 1);
    window_manager_ = StartProgram(wm);
    if (window_manager_ <= 0 || !WindowManagerRuns(display)) return;
  }
  display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
  EndProgram(window_manager_);
  EndProgram(server_);
}
