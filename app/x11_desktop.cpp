/*
 * Keeps an Xlib connection beside Qt's and asks about other programs' windows over it. The
 * constructor subscribes to property changes on the root window; from then on the socket notifier
 * leads to TakeEvents, which calls NoteActiveWindow for each change, and that method updates
 * last_other_. Questions about windows that may vanish run inside a Caught, whose failed() makes a
 * round trip so that late errors are counted. Such round trips can pull events into Xlib's queue
 * without waking the notifier, so ActiveOtherWindow drains the queue before answering.
 */
#include "app/x11_desktop.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Display* TheDisplay(void* display) {
  return static_cast<Display*>(display);
}

// An X error while a Caught lives is remembered instead of ending the program. Xlib's error
// handler is the process's, so the one before is put back afterwards.
bool error_seen = false;
int RememberError(Display*, XErrorEvent*) {
  error_seen = true;
  return 0;
}

// Scope guard around X requests. It works through the process-wide handler and the shared
// error_seen, so the guards here never nest: an inner one would clear what the outer one had
// found.
class Caught {
 public:
  explicit Caught(Display* display) : display_(display) {
    // Errors arrive asynchronously; this sync lets those of earlier requests reach the earlier
    // handler, so they are not blamed on the guarded ones.
    XSync(display_, False);
    error_seen = false;
    before_ = XSetErrorHandler(RememberError);
  }
  ~Caught() {
    // Brings in the last errors of the guarded requests while RememberError is still installed;
    // after the swap they would go to the previous handler.
    XSync(display_, False);
    XSetErrorHandler(before_);
  }
  // True when an error came from what was asked so far.
  bool failed() {
    XSync(display_, False);
    return error_seen;
  }

 private:
  Display* display_;
  XErrorHandler before_;
};

// The property `name` of `window`, as `type` items of `format` bits; empty when it has none.
std::vector<unsigned char> Property(Display* display, Window window, const char* name, Atom type,
                                    int format, unsigned long* items) {
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  *items = 0;
  const Atom atom = XInternAtom(display, name, False);
  // The length is counted in 32-bit units, so at most 256 KiB come back and a longer value is cut
  // off there.
  if (XGetWindowProperty(display, window, atom, 0, 65536, False, type, &actual_type, &actual_format,
                         &count, &after, &data) != Success) {
    return {};
  }
  std::vector<unsigned char> bytes;
  if (data != nullptr && actual_type == type && actual_format == format) {
    // Xlib hands 32-bit items as longs.
    const size_t size = format == 32 ? sizeof(long) : size_t(format / 8);
    bytes.assign(data, data + count * size);
    *items = count;
  }
  if (data != nullptr) XFree(data);
  return bytes;
}

// The first 32-bit item of a property, or 0.
unsigned long Cardinal(Display* display, Window window, const char* name, Atom type) {
  unsigned long items = 0;
  const std::vector<unsigned char> bytes = Property(display, window, name, type, 32, &items);
  if (items == 0) return 0;
  return *reinterpret_cast<const unsigned long*>(bytes.data());
}

}  // namespace

X11Desktop* X11Desktop::Get() {
  // The initialiser runs once, so a null answer is kept too and the display is not tried again.
  static X11Desktop* desktop = []() -> X11Desktop* {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return new X11Desktop(display);
  }();
  return desktop;
}

X11Desktop::X11Desktop(void* display) : QObject(qApp), display_(display) {
  Display* x = TheDisplay(display_);
  root_ = DefaultRootWindow(x);
  active_atom_ = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
  XSelectInput(x, root_, PropertyChangeMask);
  clock_window_ = XCreateSimpleWindow(x, root_, -1, -1, 1, 1, 0, 0, 0);
  XSelectInput(x, clock_window_, PropertyChangeMask);
  notifier_ = new QSocketNotifier(ConnectionNumber(x), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &X11Desktop::TakeEvents);
  // The subscription comes first, so a change after this read still arrives as an event. The
  // read's round trips may already have queued events, which TakeEvents then drains, as the
  // notifier might not fire for them.
  NoteActiveWindow();
  TakeEvents();
}

X11Desktop::~X11Desktop() {
  XCloseDisplay(TheDisplay(display_));
}

void X11Desktop::TakeEvents() {
  Display* x = TheDisplay(display_);
  // A reply read for a question of ours may bring events along, which then wait in Xlib's queue
  // without the connection becoming readable again: every event queued is taken here.
  while (XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == PropertyNotify && event.xproperty.window == root_ &&
        event.xproperty.atom == active_atom_) {
      NoteActiveWindow();
    }
  }
}

void X11Desktop::NoteActiveWindow() {
  Display* x = TheDisplay(display_);
  Caught caught(x);
  const Window active = Cardinal(x, root_, "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // Zero or a window of ours leaves the memory as it was: if another program's window 7 is named
  // first and ours next, last_other_ stays 7.
  if (!caught.failed() && active != 0 && !Ours(active)) last_other_ = active;
}

bool X11Desktop::Ours(unsigned long window) const {
  for (QWindow* own : QGuiApplication::allWindows()) {
    // winId() would create a native window for a QWindow that has none yet, hence the handle()
    // test first.
    if (own->handle() != nullptr && own->winId() == window) return true;
  }
  return false;
}

unsigned long X11Desktop::ActiveOtherWindow() {
  TakeEvents();
  NoteActiveWindow();
  return last_other_;
}

std::optional<X11Desktop::WindowPlace> X11Desktop::Place(unsigned long window) {
  if (window == 0) return std::nullopt;
  Display* x = TheDisplay(display_);
  Caught caught(x);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes) || caught.failed() ||
      attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  // Up to the child of the root: the window manager's frame, or the window itself.
  Window top = window;
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, top, &root, &parent, &children, &count) || caught.failed()) {
      return std::nullopt;
    }
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) break;
    top = parent;
  }
  XWindowAttributes frame;
  if (!XGetWindowAttributes(x, top, &frame) || caught.failed()) return std::nullopt;
  // The width excludes the borders: 800 with a border of 1 gives 802. The position is relative to
  // the parent, which here is the root.
  QRect rect(frame.x, frame.y, frame.width + 2 * frame.border_width,
             frame.height + 2 * frame.border_width);
  if (top == window) {
    unsigned long items = 0;
    const std::vector<unsigned char> bytes =
        Property(x, window, "_GTK_FRAME_EXTENTS", XA_CARDINAL, 32, &items);
    if (items == 4) {
      const auto* extents = reinterpret_cast<const unsigned long*>(bytes.data());
      // The extents come as left, right, top, bottom, while adjust takes left, top, right, bottom.
      // With 26, 26, 23, 29, a rectangle of 852 x 652 at (100, 100) becomes 800 x 600 at (126,
      // 123).
      rect.adjust(int(extents[0]), int(extents[2]), -int(extents[1]), -int(extents[3]));
    }
  }
  WindowPlace place{rect, {}};
  unsigned long items = 0;
  const std::vector<unsigned char> name =
      Property(x, window, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False), 8, &items);
  if (items > 0) {
    place.title = QString::fromUtf8(reinterpret_cast<const char*>(name.data()), qsizetype(items));
  } else {
    const std::vector<unsigned char> old = Property(x, window, "WM_NAME", XA_STRING, 8, &items);
    place.title = QString::fromLatin1(reinterpret_cast<const char*>(old.data()), qsizetype(items));
  }
  if (caught.failed()) return std::nullopt;
  return place;
}

bool X11Desktop::CanClick() {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(TheDisplay(display_), &event, &error, &major, &minor);
}

bool X11Desktop::Click(QPoint at, ClickKind kind) {
  Display* x = TheDisplay(display_);
  if (!CanClick()) return false;
  Caught caught(x);
  const unsigned int button = kind == ClickKind::kRightClick ? 3 : 1;
  const int clicks = kind == ClickKind::kDoubleClick ? 2 : 1;
  // The last argument is a delay, and CurrentTime is 0, so the events follow at once; screen -1 is
  // the one the pointer is on.
  XTestFakeMotionEvent(x, -1, at.x(), at.y(), CurrentTime);
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(x, button, True, CurrentTime);
    XTestFakeButtonEvent(x, button, False, CurrentTime);
  }
  return !caught.failed();
}

unsigned long X11Desktop::ServerTime() {
  Display* x = TheDisplay(display_);
  const Atom atom = XInternAtom(x, "_SONIGRAF_TIME", False);
  // Appending no bytes leaves the property's content alone yet still raises a PropertyNotify,
  // which carries the server's time.
  XChangeProperty(x, clock_window_, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(x, False);
  XEvent event;
  unsigned long time = CurrentTime;
  // Takes the clock window's events only, leaving root changes queued for TakeEvents; the newest
  // time wins, and CurrentTime remains if none came.
  while (XCheckWindowEvent(x, clock_window_, PropertyChangeMask, &event)) {
    time = event.xproperty.time;
  }
  return time;
}

void X11Desktop::Activate(QWindow* window) {
  if (window == nullptr) return;
  Display* x = TheDisplay(display_);
  const unsigned long now = ServerTime();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window->winId();
  event.xclient.message_type = active_atom_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the user's own doing
  event.xclient.data.l[1] = long(now);
  XSendEvent(x, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(x);
}
