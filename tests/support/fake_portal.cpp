// A desktop portal of the tests' own, on their private session bus: the RemoteDesktop and
// ScreenCast interfaces a Wayland desktop gives for clicking on the screen, and the Screenshot
// one, answering as a desktop does when the user allows everything, and telling what it was
// asked.
//
//   sonigraf-fake-portal NAME [--stream NODE:X,Y,WIDTHxHEIGHT]... [--screenshot PICTURE]
//
// It owns NAME and serves /org/freedesktop/portal/desktop. Each --stream is a monitor's
// screen-cast stream that Start gives; --screenshot the picture Screenshot answers with (a copy
// of it, which the caller removes). It prints "ready" once it owns NAME, then one line for each
// call, in the order they came:
//   CreateSession
//   SelectSources types=1 multiple=true
//   SelectDevices types=2
//   Start
//   NotifyPointerMotionAbsolute stream=52 x=188 y=300
//   NotifyPointerButton button=272 state=1
//   Close                                   (the session closed by its caller)
//   Screenshot
// AvailableDeviceTypes, read as a property of org.freedesktop.portal.RemoteDesktop, is 7.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

// D-Bus "(ii)".
struct IntPair {
  int first = 0, second = 0;
};
// D-Bus "(ua{sv})": a stream's node and its properties.
struct Stream {
  uint node = 0;
  QVariantMap properties;
};

}  // namespace

Q_DECLARE_METATYPE(IntPair)
Q_DECLARE_METATYPE(Stream)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const IntPair& pair) {
  out.beginStructure();
  out << pair.first << pair.second;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, IntPair& pair) {
  in.beginStructure();
  in >> pair.first >> pair.second;
  in.endStructure();
  return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Stream& stream) {
  out.beginStructure();
  out << stream.node << stream.properties;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Stream& stream) {
  in.beginStructure();
  in >> stream.node >> stream.properties;
  in.endStructure();
  return in;
}

void Print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class Portal : public QDBusVirtualObject {
 public:
  Portal(QList<Stream> streams, QString screenshot)
      : streams_(std::move(streams)), screenshot_(std::move(screenshot)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    const auto options = [&](int at) {
      return at < arguments.size() ? qdbus_cast<QVariantMap>(arguments.at(at)) : QVariantMap();
    };
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
      bus.send(message.createReply(QVariant::fromValue(QDBusVariant(7u))));
      return true;
    }
    if (member == QLatin1String("CreateSession")) {
      Print(member);
      const QString session =
          QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
              .arg(Sender(message),
                   options(0).value(QStringLiteral("session_handle_token")).toString());
      return Answer(message, bus, options(0), {{QStringLiteral("session_handle"), session}});
    }
    if (member == QLatin1String("SelectSources")) {
      Print(QStringLiteral("SelectSources types=%1 multiple=%2")
                .arg(options(1).value(QStringLiteral("types")).toUInt())
                .arg(options(1).value(QStringLiteral("multiple")).toBool() ? "true" : "false"));
      return Answer(message, bus, options(1), {});
    }
    if (member == QLatin1String("SelectDevices")) {
      Print(QStringLiteral("SelectDevices types=%1")
                .arg(options(1).value(QStringLiteral("types")).toUInt()));
      return Answer(message, bus, options(1), {});
    }
    if (member == QLatin1String("Start")) {
      Print(member);
      return Answer(message, bus, options(2),
                    {{QStringLiteral("devices"), 2u},
                     {QStringLiteral("streams"), QVariant::fromValue(streams_)}});
    }
    if (member == QLatin1String("NotifyPointerMotionAbsolute") && arguments.size() == 5) {
      Print(QStringLiteral("%1 stream=%2 x=%3 y=%4")
                .arg(member)
                .arg(arguments.at(2).toUInt())
                .arg(arguments.at(3).toDouble())
                .arg(arguments.at(4).toDouble()));
      bus.send(message.createReply());
      return true;
    }
    if (member == QLatin1String("NotifyPointerButton") && arguments.size() == 4) {
      Print(QStringLiteral("%1 button=%2 state=%3")
                .arg(member)
                .arg(arguments.at(2).toInt())
                .arg(arguments.at(3).toUInt()));
      bus.send(message.createReply());
      return true;
    }
    if (member == QLatin1String("Close")) {
      Print(member);
      bus.send(message.createReply());
      return true;
    }
    if (member == QLatin1String("Screenshot")) {
      Print(member);
      QTemporaryFile copy(QStringLiteral("/tmp/sonigraf-portal-XXXXXX.png"));
      copy.setAutoRemove(false);
      QVariantMap results;
      if (!screenshot_.isEmpty() && copy.open()) {
        QFile picture(screenshot_);
        if (picture.open(QIODevice::ReadOnly)) copy.write(picture.readAll());
        copy.close();
        results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(copy.fileName()).toString());
      }
      return Answer(message, bus, options(1), results);
    }
    bus.send(message.createErrorReply(QDBusError::UnknownMethod, member));
    return true;
  }

 private:
  // ":1.23" as a request path writes it.
  static QString Sender(const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    return sender.replace('.', '_');
  }

  // Returns the Request object's path, then answers on it.
  bool Answer(const QDBusMessage& message, const QDBusConnection& bus, const QVariantMap& options,
              const QVariantMap& results) {
    const QString request =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(Sender(message), options.value(QStringLiteral("handle_token")).toString());
    bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response = QDBusMessage::createTargetedSignal(
        message.service(), request, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"));
    response << 0u << results;
    bus.send(response);
    return true;
  }

  QList<Stream> streams_;
  QString screenshot_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  qDBusRegisterMetaType<IntPair>();
  qDBusRegisterMetaType<Stream>();
  qDBusRegisterMetaType<QList<Stream>>();
  const QStringList arguments = application.arguments();
  if (arguments.size() < 2) {
    std::fputs(
        "usage: sonigraf-fake-portal NAME [--stream NODE:X,Y,WIDTHxHEIGHT]... "
        "[--screenshot PICTURE]\n",
        stderr);
    return 2;
  }
  QList<Stream> streams;
  QString screenshot;
  for (int i = 2; i + 1 < arguments.size(); i += 2) {
    if (arguments[i] == QLatin1String("--screenshot")) {
      screenshot = arguments[i + 1];
      continue;
    }
    // NODE:X,Y,WIDTHxHEIGHT
    const QStringList parts = arguments[i + 1].split(QRegularExpression(QStringLiteral("[:,x]")));
    if (arguments[i] != QLatin1String("--stream") || parts.size() != 5) return 2;
    Stream stream;
    stream.node = parts[0].toUInt();
    stream.properties.insert(QStringLiteral("position"),
                             QVariant::fromValue(IntPair{parts[1].toInt(), parts[2].toInt()}));
    stream.properties.insert(QStringLiteral("size"),
                             QVariant::fromValue(IntPair{parts[3].toInt(), parts[4].toInt()}));
    streams << stream;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  Portal portal(streams, screenshot);
  if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                 QDBusConnection::SubPath) ||
      !bus.registerService(arguments[1])) {
    return 1;
  }
  Print(QStringLiteral("ready"));
  return application.exec();
}
