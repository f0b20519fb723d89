// Taking the whole screen as one picture: File, Take screenshot, and `sonigraf --screenshot`.
//
// The program's own window steps aside first (hidden, still running), and the capture waits
// until the desktop has drawn what was under it: from a tenth of a second on, the screen is
// taken every tenth of a second until two takes in a row are the same (a second at most: a
// clock or a film on the screen never stands still). Then the window comes back.
//
// How the screen is taken depends on the desktop:
//  - On X11 (Qt's xcb platform), Qt grabs each screen's part of the root window, and the parts
//    are laid out as the screens are, into one picture of the virtual desktop.
//  - Elsewhere (Wayland, where no program may read the screen), the desktop's screenshot portal
//    is asked over D-Bus (org.freedesktop.portal.Screenshot, not interactive); it answers with
//    a file, which is read and then removed.
//  - Where neither works, the capture fails.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include <ctime>

#include "viewer/image_opening.h"

class QTimer;

// The opening of `screen`, taken at `taken`, as "Screenshot".
OpeningRequest ScreenshotOpening(QImage screen, std::time_t taken);

class ScreenCapture : public QObject {
  Q_OBJECT

 public:
  explicit ScreenCapture(QObject* parent);

  // Takes the screen: `aside(true)` first and `aside(false)` when the screen has been taken
  // (null: nothing steps aside), then `done` with the picture, or with a null image when the
  // screen cannot be taken on this desktop. One capture at a time: a Take while one runs is
  // ignored.
  void Take(std::function<void(bool)> aside, std::function<void(QImage)> done);
  bool taking() const { return bool(done_); }

  // The D-Bus name of the desktop portal asked outside X11; tests name one nobody owns, to
  // stand in for a desktop without one.
  void SetPortalService(const QString& service) { portal_service_ = service; }

 private slots:
  // The portal's answer to the request.
  void PortalResponse(uint response, const QVariantMap& results);

 private:
  bool PortalAvailable() const;
  void TakeFromX11();
  void AskPortal();
  void Finish(QImage image);

  std::function<void(bool)> aside_;
  std::function<void(QImage)> done_;
  QString portal_service_ = QStringLiteral("org.freedesktop.portal.Desktop");
  QString request_path_;
  QImage last_;
  int takes_ = 0;
  bool stepped_aside_ = false;
  QTimer* portal_timeout_;
};
