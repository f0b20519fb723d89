#include "app/screen_capture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "app/qt_image.h"

namespace {

// The capture waits this long after the window stepped aside, then takes the screen every
// kRetakeMs until two takes agree, at most kMostTakes times.
constexpr int kFirstTakeMs = 100;
constexpr int kRetakeMs = 100;
constexpr int kMostTakes = 10;
// A portal that has not answered by then will not.
constexpr int kPortalTimeoutMs = 30000;

// Every screen's part of the root window, laid out as the screens are.
QImage GrabVirtualDesktop() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return {};
  QRect desktop;
  for (QScreen* screen : screens) desktop |= screen->geometry();
  QImage whole(desktop.size(), QImage::Format_RGB32);
  if (whole.isNull()) return {};
  whole.fill(Qt::black);  // what no screen shows
  QPainter painter(&whole);
  for (QScreen* screen : screens) {
    const QImage part = screen->grabWindow(0).toImage();
    if (part.isNull()) return {};
    painter.drawImage(
        QRect(screen->geometry().topLeft() - desktop.topLeft(), screen->geometry().size()), part);
  }
  return whole;
}

}  // namespace

OpeningRequest ScreenshotOpening(QImage screen, std::time_t taken) {
  return DataOpening(kScreenshotName, ScreenshotSaveName(taken), QImageLoader(std::move(screen)));
}

ScreenCapture::ScreenCapture(QObject* parent) : QObject(parent), portal_timeout_(new QTimer(this)) {
  portal_timeout_->setSingleShot(true);
  portal_timeout_->setInterval(kPortalTimeoutMs);
  connect(portal_timeout_, &QTimer::timeout, this, [this] { Finish({}); });
}

void ScreenCapture::Take(std::function<void(bool)> aside, std::function<void(QImage)> done) {
  if (taking()) return;
  aside_ = std::move(aside);
  done_ = std::move(done);
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  if (!x11 && !PortalAvailable()) return Finish({});
  if (aside_) aside_(true);
  stepped_aside_ = true;
  if (x11) {
    last_ = QImage();
    takes_ = 0;
    QTimer::singleShot(kFirstTakeMs, this, &ScreenCapture::TakeFromX11);
  } else {
    AskPortal();
  }
}

bool ScreenCapture::PortalAvailable() const {
  QDBusConnection bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() != nullptr &&
         bus.interface()->isServiceRegistered(portal_service_).value();
}

void ScreenCapture::TakeFromX11() {
  QImage taken = GrabVirtualDesktop();
  ++takes_;
  if (taken.isNull()) return Finish({});
  // The desktop has drawn what was under the window once two takes agree.
  const bool settled = !last_.isNull() && taken == last_;
  last_ = std::move(taken);
  if (settled || takes_ >= kMostTakes) return Finish(std::move(last_));
  QTimer::singleShot(kRetakeMs, this, &ScreenCapture::TakeFromX11);
}

void ScreenCapture::AskPortal() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The portal answers on a request object whose path it makes from our name on the bus and
  // a token of ours; listening there before asking, no answer can come too early.
  const QString token = QStringLiteral("sonigraf%1").arg(QRandomGenerator::global()->generate());
  QString sender = bus.baseService().mid(1);
  sender.replace('.', '_');
  request_path_ =
      QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  bus.connect(portal_service_, request_path_, QStringLiteral("org.freedesktop.portal.Request"),
              QStringLiteral("Response"), this, SLOT(PortalResponse(uint, QVariantMap)));
  QDBusMessage ask = QDBusMessage::createMethodCall(
      portal_service_, QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
  ask << QString()
      << QVariantMap{{QStringLiteral("handle_token"), token},
                     {QStringLiteral("interactive"), false},
                     {QStringLiteral("modal"), false}};
  const QDBusReply<QDBusObjectPath> reply = bus.call(ask);
  if (!reply.isValid()) return Finish({});
  // An older portal makes its own path; the answer comes there.
  if (reply.value().path() != request_path_) {
    bus.disconnect(portal_service_, request_path_, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), this, SLOT(PortalResponse(uint, QVariantMap)));
    request_path_ = reply.value().path();
    bus.connect(portal_service_, request_path_, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), this, SLOT(PortalResponse(uint, QVariantMap)));
  }
  portal_timeout_->start();
}

void ScreenCapture::PortalResponse(uint response, const QVariantMap& results) {
  if (!taking()) return;
  QDBusConnection::sessionBus().disconnect(
      portal_service_, request_path_, QStringLiteral("org.freedesktop.portal.Request"),
      QStringLiteral("Response"), this, SLOT(PortalResponse(uint, QVariantMap)));
  const QString file = QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
  QImage image;
  if (response == 0 && !file.isEmpty()) {
    image.load(file);
    QFile::remove(file);  // the portal's file was for us alone
  }
  Finish(std::move(image));
}

void ScreenCapture::Finish(QImage image) {
  portal_timeout_->stop();
  const std::function<void(bool)> aside = std::move(aside_);
  const std::function<void(QImage)> done = std::move(done_);
  aside_ = nullptr;
  done_ = nullptr;
  // What was taken is handed on before the window comes back, so that it can come back with
  // it; a failure's error box stands over the window come back.
  const bool back = aside && std::exchange(stepped_aside_, false);
  const bool taken = !image.isNull();
  if (back && !taken) aside(false);
  if (done) done(std::move(image));
  if (back && taken) aside(false);
}
