/*
 * Clicks the screen at a point. On X11 the click is made at once; elsewhere it joins a queue and
 * goes through a desktop portal session. CreateSession, SelectSources, SelectDevices and Start
 * follow one another, each begun by the answer to the one before, and a success or failure along
 * the way ends in ClickWaiting, which empties the queue. A started session serves later clicks
 * until it is closed.
 */
#include "app/screen_pointer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

#include "app/portal_request.h"
#include "app/x11_desktop.h"

namespace {

const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint kMonitors = 1;                         // ScreenCast's source type
constexpr uint kPointer = 2;                          // RemoteDesktop's device type
constexpr int kLeftButton = 272, kRightButton = 273;  // BTN_LEFT, BTN_RIGHT
// The desktop's dialog waits for the user.
constexpr int kStartTimeoutMs = 5 * 60 * 1000;

// A pair of whole numbers (D-Bus "(ii)"), as the streams' position and size are given.
QPoint Pair(const QVariant& value) {
  // Qt leaves a structure inside a variant undecoded, as a QDBusArgument. A missing property is no
  // such thing and gives (0, 0), so a stream without a position counts as lying at the origin.
  if (!value.canConvert<QDBusArgument>()) return {};
  const QDBusArgument argument = value.value<QDBusArgument>();
  int a = 0, b = 0;
  argument.beginStructure();
  argument >> a >> b;
  argument.endStructure();
  return {a, b};
}

// The streams of Start's results: "streams", a(ua{sv}) of each node and its properties.
std::vector<ScreenStream> Streams(const QVariant& value) {
  std::vector<ScreenStream> streams;
  if (!value.canConvert<QDBusArgument>()) return streams;
  const QDBusArgument argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    uint node = 0;
    QVariantMap properties;
    // The reads must follow the D-Bus signature exactly: the node number, then the property map,
    // inside one structure for each array element.
    argument.beginStructure();
    argument >> node >> properties;
    argument.endStructure();
    const QPoint position = Pair(properties.value(QStringLiteral("position")));
    const QPoint size = Pair(properties.value(QStringLiteral("size")));
    // A stream without a usable size is left out. If none remains, Start counts the session as
    // failed.
    if (size.x() > 0 && size.y() > 0)
      streams.push_back({node, position.x(), position.y(), size.x(), size.y()});
  }
  argument.endArray();
  return streams;
}

}  // namespace

ScreenPointer::ScreenPointer(QObject* parent) : QObject(parent) {}

bool ScreenPointer::UsePortal() const {
  return portal_always_ || QGuiApplication::platformName() != QLatin1String("xcb");
}

bool ScreenPointer::Available() const {
  if (!UsePortal()) {
    X11Desktop* x11 = X11Desktop::Get();
    return x11 != nullptr && x11->CanClick();
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(portal_service_).value()) {
    return false;
  }
  // A portal without a remote-desktop backend has no such interface.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      portal_service_, kDesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  ask << kRemoteDesktop << QStringLiteral("AvailableDeviceTypes");
  // Blocks the calling thread until the portal answers, five seconds at most.
  const QDBusMessage reply = bus.call(ask, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  // Properties.Get wraps the value in a variant of its own, hence the two steps of unwrapping.
  const uint types = reply.arguments().front().value<QDBusVariant>().variant().toUInt();
  // The types are a bit mask: 3 contains the pointer's bit 2, while 1 or 4 does not.
  return (types & kPointer) != 0;
}

// On X11 `done` has run before this returns. Through the portal it usually runs later, from the
// event loop, so a caller must be ready for both.
void ScreenPointer::Click(QPoint at, QSize screen, ClickKind kind, std::function<void(bool)> done) {
  if (!UsePortal()) {
    X11Desktop* x11 = X11Desktop::Get();
    done(x11 != nullptr && x11->Click(at, kind));
    return;
  }
  waiting_.push_back({at, screen, kind, std::move(done)});
  // session_ is filled early in the start, so a session id alone does not mean ready; starting_
  // must be off as well. A click that comes during the start just waits in the queue.
  if (!session_.isEmpty() && !starting_) return ClickWaiting(true);
  if (!starting_) CreateSession();
}

void ScreenPointer::CreateSession() {
  // Set before the request goes out, so that a second click does not create a second session.
  starting_ = true;
  // The answer may come after this object is gone; the QPointer is then null and the answer is
  // dropped. The later steps do the same.
  QPointer<ScreenPointer> self(this);
  PortalRequest::Ask(portal_service_, kRemoteDesktop, QStringLiteral("CreateSession"), {},
                     {{QStringLiteral("session_handle_token"), PortalRequest::NewToken()}},
                     [self](uint response, const QVariantMap& results) {
                       if (!self) return;
                       // Given as a string by the portals in use, as an object path by the
                       // interface's text.
                       const QVariant handle = results.value(QStringLiteral("session_handle"));
                       // Kept before the response is tested, so that ClickWaiting can close a
                       // session whose handle came with a failure.
                       self->session_ = handle.canConvert<QDBusObjectPath>()
                                            ? handle.value<QDBusObjectPath>().path()
                                            : handle.toString();
                       if (response != 0 || self->session_.isEmpty())
                         return self->ClickWaiting(false);
                       // Connected before the next step, so that a session closed halfway through
                       // the start fails the waiting clicks and does not leave them in the queue.
                       QDBusConnection::sessionBus().connect(self->portal_service_, self->session_,
                                                             kSession, QStringLiteral("Closed"),
                                                             self.data(), SLOT(SessionClosed()));
                       self->SelectSources();
                     });
}

void ScreenPointer::SelectSources() {
  QPointer<ScreenPointer> self(this);
  PortalRequest::Ask(portal_service_, kScreenCast, QStringLiteral("SelectSources"),
                     {QVariant::fromValue(QDBusObjectPath(session_))},
                     {{QStringLiteral("types"), kMonitors}, {QStringLiteral("multiple"), true}},
                     [self](uint response, const QVariantMap&) {
                       if (!self) return;
                       if (response != 0) return self->ClickWaiting(false);
                       self->SelectDevices();
                     });
}

void ScreenPointer::SelectDevices() {
  QPointer<ScreenPointer> self(this);
  PortalRequest::Ask(portal_service_, kRemoteDesktop, QStringLiteral("SelectDevices"),
                     {QVariant::fromValue(QDBusObjectPath(session_))},
                     {{QStringLiteral("types"), kPointer}},
                     [self](uint response, const QVariantMap&) {
                       if (!self) return;
                       if (response != 0) return self->ClickWaiting(false);
                       self->Start();
                     });
}

void ScreenPointer::Start() {
  QPointer<ScreenPointer> self(this);
  PortalRequest::Ask(
      portal_service_, kRemoteDesktop, QStringLiteral("Start"),
      {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {},
      [self](uint response, const QVariantMap& results) {
        if (!self) return;
        self->streams_ = Streams(results.value(QStringLiteral("streams")));
        // The answer names the devices really granted. Success alone is not enough: without the
        // pointer, or without a stream to place a point on, no click could be sent.
        const bool pointer = (results.value(QStringLiteral("devices")).toUInt() & kPointer) != 0;
        self->ClickWaiting(response == 0 && pointer && !self->streams_.empty());
      },
      kStartTimeoutMs);
}

void ScreenPointer::SessionClosed() {
  // Reached from the portal's signal and from ClickWaiting; once the id is cleared, a second call
  // does nothing.
  if (session_.isEmpty()) return;
  // Needs the session's path, so it comes before the clear.
  QDBusConnection::sessionBus().disconnect(portal_service_, session_, kSession,
                                           QStringLiteral("Closed"), this, SLOT(SessionClosed()));
  session_.clear();
  streams_.clear();
  // Closed during the start: the waiting clicks fail now. The id is already empty, so ClickWaiting
  // does not try to close the session again.
  if (starting_) ClickWaiting(false);
}

void ScreenPointer::ClickWaiting(bool ready) {
  // Cleared first, because SessionClosed below calls back into this method while starting_ is set.
  starting_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!ready && !session_.isEmpty()) {
    // A session that could not be started is closed, and the next click makes another.
    bus.send(QDBusMessage::createMethodCall(portal_service_, session_, kSession,
                                            QStringLiteral("Close")));
    SessionClosed();
  }
  // The queue is moved out before any callback runs: a `done` that calls Click again adds to
  // waiting_, which would upset a loop over that same vector.
  std::vector<Waiting> waiting = std::move(waiting_);
  waiting_.clear();
  for (Waiting& click : waiting) {
    const std::optional<StreamPoint> point =
        ready ? StreamPointOf(streams_, click.screen.width(), click.screen.height(), click.at.x(),
                              click.at.y())
              : std::nullopt;
    // A point that lies on none of the streams fails its own click only; the others in the queue
    // still go out.
    if (!point) {
      click.done(false);
      continue;
    }
    const QDBusObjectPath session(session_);
    const auto call = [&](const QString& method, const QVariantList& arguments) {
      QDBusMessage message =
          QDBusMessage::createMethodCall(portal_service_, kDesktopPath, kRemoteDesktop, method);
      // These portal methods take the session and an options map, empty here, ahead of their own
      // arguments.
      message.setArguments(QVariantList{QVariant::fromValue(session), QVariantMap()} + arguments);
      return message;
    };
    // Messages from one sender to one receiver arrive in the order sent; the last one's answer
    // tells whether they were taken.
    bus.send(
        call(QStringLiteral("NotifyPointerMotionAbsolute"), {point->node, point->x, point->y}));
    const int button = click.kind == ClickKind::kRightClick ? kRightButton : kLeftButton;
    const int presses = click.kind == ClickKind::kDoubleClick ? 2 : 1;
    // Sends everything but the last release. A double click goes out as press, release, press
    // here, a single click as one press, and the release below completes either.
    for (int i = 0; i < presses; ++i) {
      bus.send(call(QStringLiteral("NotifyPointerButton"), {button, 1u}));
      if (i + 1 < presses) bus.send(call(QStringLiteral("NotifyPointerButton"), {button, 0u}));
    }
    // Owned by this object: if it is destroyed before the answer, the watcher goes with it and
    // `done` is not called.
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(call(QStringLiteral("NotifyPointerButton"), {button, 0u})), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(click.done)](QDBusPendingCallWatcher* answer) {
              // Deleted later, since the watcher is still emitting the signal that runs this.
              answer->deleteLater();
              done(!answer->isError());
            });
  }
}
