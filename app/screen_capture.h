// Taking the screen as one picture: File, Take screenshot, and `sonigraf --screenshot`; or the
// window that was active alone, with its frame (File, Take screenshot of the window, and
// `--screenshot --window`); and the screen taken again before a click (app/clicker.h).
//
// The program's own window steps aside first (hidden, still running), and the capture waits
// until the desktop has drawn what was under it: from a tenth of a second on, the screen is
// taken every tenth of a second until two takes in a row are the same (a second at most: a
// clock or a film on the screen never stands still). Then the window comes back.
//
// How the screen is taken depends on the desktop:
//  - On X11 (Qt's xcb platform), Qt grabs each screen's part of the root window, and the parts
//    are laid out as the screens are, into one picture of the virtual desktop, in the screens'
//    own pixels (a screen Qt scales for its windows is not scaled back): the picture's pixel
//    (x, y) is the root window's point (x, y) from the desktop's top-left. The window alone is
//    cut from that picture: the window app/x11_desktop.h finds active, with its frame, its pixels
//    keeping their place on the screen for a click.
//  - Elsewhere (Wayland, where no program may read the screen), the desktop's screenshot portal
//    is asked over D-Bus (org.freedesktop.portal.Screenshot, not interactive); it answers with
//    a file, which is read and then removed. It gives the whole screen only, also when the
//    window alone was asked for.
//  - Where neither works, the capture fails.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <ctime>
#include <functional>
#include <string>

#include "viewer/image_opening.h"
#include "viewer/sonigraf.h"

// What a capture took.
struct Screenshot {
  QImage image;                    // null when the screen could not be taken
  ScreenPlace place;               // where its top-left pixel lay on the screen
  bool window_alone = false;       // cut to the active window, titled `title`
  bool whole_screen_only = false;  // the window alone was asked for, the whole screen taken
  std::string title;
};

// The opening of `shot`, taken at `taken`, as "Screenshot" or "Screenshot of TITLE", its place
// on the screen kept; a screenshot that was to be of a window alone adds to its facts that only
// the whole screen could be taken.
OpeningRequest ScreenshotOpening(Screenshot shot, std::time_t taken);

class ScreenCapture : public QObject {
  Q_OBJECT

 public:
  explicit ScreenCapture(QObject* parent);

  enum class What { kWholeScreen, kWindowAlone };

  // Takes the screen: `aside(true)` first and `aside(false)` when the screen has been taken
  // (null: nothing steps aside), then `done` with the picture, whose image is null when the
  // screen cannot be taken on this desktop. The window alone is the one that was active before
  // this program's came to the front, asked before anything steps aside. One capture at a time:
  // a Take while one runs is ignored.
  void Take(std::function<void(bool)> aside, std::function<void(Screenshot)> done,
            What what = What::kWholeScreen);
  bool taking() const { return bool(done_); }

  // The D-Bus name of the desktop portal asked outside X11; tests name one nobody owns, to
  // stand in for a desktop without one, or a portal of their own, which `always` has asked on
  // X11 too.
  void SetPortalService(const QString& service, bool always = false) {
    portal_service_ = service;
    portal_always_ = always;
  }

 private:
  bool UsePortal() const;
  bool PortalAvailable() const;
  void TakeFromX11();
  void AskPortal();
  void Finish(Screenshot shot);

  std::function<void(bool)> aside_;
  std::function<void(Screenshot)> done_;
  QString portal_service_ = QStringLiteral("org.freedesktop.portal.Desktop");
  bool portal_always_ = false;
  What what_ = What::kWholeScreen;
  unsigned long window_ = 0;  // the X11 window to cut out
  Screenshot last_;
  int takes_ = 0;
  bool stepped_aside_ = false;
};
