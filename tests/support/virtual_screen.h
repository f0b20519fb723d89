// A virtual X server of the test program's own (Xvfb), for what only a real display has: the
// screen to take a screenshot of, and a clipboard another program can copy to.
//
// Xvfb picks a display number nobody uses and tells it through a pipe (-displayfd), so any
// number of test programs can each start one at the same time. Its root window is black
// (-br), the one screen 1024 x 768 at 24 bits unless another size is asked for.
//
// With a window manager, as a desktop has: openbox, which frames the windows, gives the focus to
// a window as it shows, and names the active window in _NET_ACTIVE_WINDOW.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/programs.h"

class VirtualScreen {
 public:
  // Starts the server, its screen `width` x `height`, and with `window_manager` openbox on it,
  // waiting until it runs; display() is empty when either could not be started.
  explicit VirtualScreen(int width = kWidth, int height = kHeight, bool window_manager = false);
  // Ends the server.
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // ":93", for DISPLAY.
  const std::string& display() const { return display_; }

  static constexpr int kWidth = 1024, kHeight = 768;

 private:
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  std::string display_;
};
