// A virtual X server of the test program's own (Xvfb), for what only a real display has: the
// screen to take a screenshot of, and a clipboard another program can copy to.
//
// Xvfb picks a display number nobody uses and tells it through a pipe (-displayfd), so any
// number of test programs can each start one at the same time. Its root window is black
// (-br), the one screen 1024 x 768 at 24 bits unless another size is asked for.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualScreen {
 public:
  // Starts the server, its screen `width` x `height`; display() is empty when it could not be
  // started.
  explicit VirtualScreen(int width = kWidth, int height = kHeight);
  // Ends the server.
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // ":93", for DISPLAY.
  const std::string& display() const { return display_; }

  static constexpr int kWidth = 1024, kHeight = 768;

 private:
  pid_t server_ = -1;
  std::string display_;
};

// Starts `argv` (null-terminated) in the background, its output thrown away; its process id,
// or -1.
pid_t StartProgram(const char* const* argv);
// Ends a program StartProgram started, and waits for it.
void EndProgram(pid_t pid);
