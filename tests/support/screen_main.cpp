// The main() of the viewer's test programs that need a real display: each run starts an X
// server of its own (tests/support/virtual_screen.h), with a window manager for the programs
// built with SONIGRAF_SCREEN_WITH_WINDOW_MANAGER, and shows its windows there, through Qt's X11
// platform; and a session bus of its own (tests/support/programs.h), so that the programs it
// starts find no Sonigraf of the machine's desktop there. Listing the tests needs no display,
// and starts none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "tests/support/programs.h"
#include "tests/support/virtual_screen.h"

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<VirtualScreen> screen;
  std::unique_ptr<PrivateBus> bus;
  if (::testing::GTEST_FLAG(list_tests)) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
#ifdef SONIGRAF_SCREEN_WITH_WINDOW_MANAGER
    screen = std::make_unique<VirtualScreen>(VirtualScreen::kWidth, VirtualScreen::kHeight, true);
    if (screen->display().empty()) {
      std::fputs("Xvfb and openbox could not be started (Debian packages xvfb, openbox)\n", stderr);
      return 1;
    }
#else
    screen = std::make_unique<VirtualScreen>();
    if (screen->display().empty()) {
      std::fputs("Xvfb could not be started (Debian package xvfb)\n", stderr);
      return 1;
    }
#endif
    bus = std::make_unique<PrivateBus>();
    if (bus->address().empty()) {
      std::fputs("dbus-daemon could not be started (Debian package dbus-daemon)\n", stderr);
      return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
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
