#include "app/screen_capture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "app/portal_request.h"
#include "app/qt_image.h"
#include "app/x11_desktop.h"
#include "viewer/screen_click.h"

namespace {

// The capture waits this long after the window stepped aside, then takes the screen every
// kRetakeMs until two takes agree, at most kMostTakes times.
constexpr int kFirstTakeMs = 100;
constexpr int kRetakeMs = 100;
constexpr int kMostTakes = 10;

// Every screen's part of the root window, laid out as the screens are, in the screens' own
// pixels. Qt keeps a screen's top-left in those pixels and scales only its size, so each part
// goes where its screen's geometry begins, at the size its grab has.
Screenshot GrabVirtualDesktop() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return {};
  std::vector<std::pair<QPoint, QImage>> parts;
  QRect desktop;
  for (QScreen* screen : screens) {
    QImage part = screen->grabWindow(0).toImage();
    if (part.isNull()) return {};
    part.setDevicePixelRatio(1);
    const QPoint at = screen->geometry().topLeft();
    desktop |= QRect(at, part.size());
    parts.emplace_back(at, std::move(part));
  }
  QImage whole(desktop.size(), QImage::Format_RGB32);
  if (whole.isNull()) return {};
  whole.fill(Qt::black);  // what no screen shows
  QPainter painter(&whole);
  for (const auto& [at, part] : parts) painter.drawImage(at - desktop.topLeft(), part);
  painter.end();
  Screenshot shot;
  shot.image = std::move(whole);
  shot.place = {desktop.left(), desktop.top()};
  return shot;
}

}  // namespace

OpeningRequest ScreenshotOpening(Screenshot shot, std::time_t taken) {
  OpeningRequest request = shot.window_alone
                               ? DataOpening(WindowScreenshotName(shot.title),
                                             WindowScreenshotSaveName(shot.title, taken),
                                             QImageLoader(std::move(shot.image)))
                               : DataOpening(kScreenshotName, ScreenshotSaveName(taken),
                                             QImageLoader(std::move(shot.image)));
  request.screen = shot.place;
  if (shot.whole_screen_only) request.note = kWholeScreenOnlyText;
  return request;
}

ScreenCapture::ScreenCapture(QObject* parent) : QObject(parent) {}

bool ScreenCapture::UsePortal() const {
  return portal_always_ || QGuiApplication::platformName() != QLatin1String("xcb");
}

void ScreenCapture::Take(std::function<void(bool)> aside, std::function<void(Screenshot)> done,
                         What what) {
  if (taking()) return;
  aside_ = std::move(aside);
  done_ = std::move(done);
  what_ = what;
  const bool portal = UsePortal();
  if (portal && !PortalAvailable()) return Finish({});
  // Asked before this program's window steps aside and another becomes active.
  X11Desktop* x11 = portal ? nullptr : X11Desktop::Get();
  window_ = what == What::kWindowAlone && x11 != nullptr ? x11->ActiveOtherWindow() : 0;
  if (aside_) aside_(true);
  stepped_aside_ = true;
  if (portal) return AskPortal();
  last_ = {};
  takes_ = 0;
  QTimer::singleShot(kFirstTakeMs, this, &ScreenCapture::TakeFromX11);
}

bool ScreenCapture::PortalAvailable() const {
  QDBusConnection bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() != nullptr &&
         bus.interface()->isServiceRegistered(portal_service_).value();
}

void ScreenCapture::TakeFromX11() {
  Screenshot taken = GrabVirtualDesktop();
  ++takes_;
  if (taken.image.isNull()) return Finish({});
  // The desktop has drawn what was under the window once two takes agree.
  const bool settled = !last_.image.isNull() && taken.image == last_.image;
  last_ = std::move(taken);
  if (!settled && takes_ < kMostTakes) {
    QTimer::singleShot(kRetakeMs, this, &ScreenCapture::TakeFromX11);
    return;
  }
  Screenshot shot = std::move(last_);
  last_ = {};
  if (what_ == What::kWindowAlone) {
    X11Desktop* x11 = X11Desktop::Get();
    const std::optional<X11Desktop::WindowPlace> window =
        x11 != nullptr ? x11->Place(window_) : std::nullopt;
    const QRect desktop(QPoint(shot.place.left, shot.place.top), shot.image.size());
    const QRect frame = window ? window->frame.intersected(desktop) : QRect();
    if (frame.isEmpty()) {
      shot.whole_screen_only = true;
    } else {
      shot.image = shot.image.copy(frame.translated(-desktop.topLeft()));
      shot.place = {frame.left(), frame.top()};
      shot.window_alone = true;
      shot.title = window->title.toStdString();
    }
  }
  Finish(std::move(shot));
}

void ScreenCapture::AskPortal() {
  QPointer<ScreenCapture> self(this);
  PortalRequest::Ask(portal_service_, QStringLiteral("org.freedesktop.portal.Screenshot"),
                     QStringLiteral("Screenshot"), {QString()},
                     {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
                     [self](uint response, const QVariantMap& results) {
                       if (!self || !self->taking()) return;
                       const QString file =
                           QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
                       Screenshot shot;
                       if (response == 0 && !file.isEmpty()) {
                         shot.image.load(file);
                         QFile::remove(file);  // the portal's file was for us alone
                       }
                       shot.whole_screen_only = self->what_ == What::kWindowAlone;
                       self->Finish(std::move(shot));
                     });
}

void ScreenCapture::Finish(Screenshot shot) {
  const std::function<void(bool)> aside = std::move(aside_);
  const std::function<void(Screenshot)> done = std::move(done_);
  aside_ = nullptr;
  done_ = nullptr;
  // What was taken is handed on before the window comes back, so that it can come back with
  // it; a failure's error box stands over the window come back.
  const bool back = aside && std::exchange(stepped_aside_, false);
  const bool taken = !shot.image.isNull();
  if (back && !taken) aside(false);
  if (done) done(std::move(shot));
  if (back && taken) aside(false);
}
