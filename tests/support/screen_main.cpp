// The main() of the viewer's test programs that need a real display: each run starts an X
// server of its own (tests/support/virtual_screen.h) and shows its windows there, through
// Qt's X11 platform. Listing the tests needs no display, and starts none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "tests/support/virtual_screen.h"

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<VirtualScreen> screen;
  if (::testing::GTEST_FLAG(list_tests)) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    screen = std::make_unique<VirtualScreen>();
    if (screen->display().empty()) {
      std::fputs("Xvfb could not be started (Debian package xvfb)\n", stderr);
      return 1;
    }
    setenv("DISPLAY", screen->display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  int status;
  {
    QApplication application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
