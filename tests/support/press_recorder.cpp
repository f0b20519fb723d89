// A window of known pixels on the test's X server, in a program of its own, that reports every
// button press it gets: what the click tests click on.
//
//   sonigraf-press-recorder TITLE PICTURE [CHANGED]
//
// It shows PICTURE (any picture Sonigraf reads) in a window of its size titled TITLE, and
// prints, one line each as it happens:
//   "shown X Y"          once the window is on the screen: the root window's point of its
//                        top-left pixel, where the window manager put it
//   "press X Y BUTTON"   for each button press: the root window's point, and the button (1 left,
//                        3 right)
//   "changed"            after the line "change" on its standard input: it now shows CHANGED
//   "pong"               after the line "ping": every press the X server had for it by then
//                        has been printed
// It ends when its standard input closes.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "image/image_load.h"
#include "image/row_source.h"

namespace {

ImagePtr Load(const char* path) {
  std::unique_ptr<RowSource> rows = OpenPicture(path);
  return rows ? ReadAllRows(*rows) : nullptr;
}

// `picture` as an X image in the default visual (24-bit true colour, as Xvfb gives it), in
// memory XDestroyImage frees.
XImage* ToXImage(Display* display, const Image& picture) {
  const size_t bytes = picture.pixel_count() * 4;
  auto* data = static_cast<char*>(std::malloc(bytes));
  std::memcpy(data, picture.pixels.get(), bytes);
  return XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0, data,
                      uint32_t(picture.width), uint32_t(picture.height), 32, 0);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: sonigraf-press-recorder TITLE PICTURE [CHANGED]\n", stderr);
    return 2;
  }
  const ImagePtr first = Load(argv[2]);
  const ImagePtr changed = argc > 3 ? Load(argv[3]) : nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (first == nullptr || display == nullptr || (argc > 3 && changed == nullptr)) return 1;
  const Window root = DefaultRootWindow(display);
  const Window window = XCreateSimpleWindow(display, root, 0, 0, uint32_t(first->width),
                                            uint32_t(first->height), 0, 0, 0xFFFFFF);
  XStoreName(display, window, argv[1]);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(argv[1]), int(std::strlen(argv[1])));
  // A fixed size, so that the window manager shows it as it is.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = first->width;
  hints.min_height = hints.max_height = first->height;
  XSetWMNormalHints(display, window, &hints);
  XSelectInput(display, window, ExposureMask | ButtonPressMask | StructureNotifyMask);
  XMapWindow(display, window);
  XImage* shown = ToXImage(display, *first);
  const GC gc = DefaultGC(display, DefaultScreen(display));
  bool told_shown = false;
  std::string input;
  const auto take_events = [&] {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose) {
        XPutImage(display, window, gc, shown, 0, 0, 0, 0, uint32_t(shown->width),
                  uint32_t(shown->height));
        XSync(display, False);
        if (!told_shown) {
          told_shown = true;
          int x = 0, y = 0;
          Window child;
          XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
          Say("shown " + std::to_string(x) + " " + std::to_string(y));
        }
      } else if (event.type == ButtonPress) {
        Say("press " + std::to_string(event.xbutton.x_root) + " " +
            std::to_string(event.xbutton.y_root) + " " + std::to_string(event.xbutton.button));
      }
    }
  };
  for (;;) {
    take_events();
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents == 0) continue;
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) break;
    input.append(buffer, size_t(got));
    size_t end;
    while ((end = input.find('\n')) != std::string::npos) {
      const std::string command = input.substr(0, end);
      input.erase(0, end + 1);
      if (command == "change" && changed != nullptr) {
        XDestroyImage(shown);
        shown = ToXImage(display, *changed);
        XPutImage(display, window, gc, shown, 0, 0, 0, 0, uint32_t(shown->width),
                  uint32_t(shown->height));
        XSync(display, False);
        Say("changed");
      } else if (command == "ping") {
        XSync(display, False);
        take_events();
        Say("pong");
      }
    }
  }
  XDestroyImage(shown);
  XCloseDisplay(display);
  return 0;
}
