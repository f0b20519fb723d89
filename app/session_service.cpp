/*
 * Lets a later start pass its command line to the window already running, over the session bus. On
 * the sending side, PlatformData collects the desktop's tokens and HandToRunningWindow makes one
 * blocking call. On the receiving side, Register has to succeed before calls can arrive;
 * CommandLine then checks a call and answers it, and CarryOut does the work afterwards from the
 * event loop.
 */
#include "app/session_service.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_menu.h"
#include "app/main_window.h"
#include "app/picture_opener.h"
#include "viewer/commands.h"
#include "viewer/sonigraf.h"

namespace {

QString Name() {
  return QString::fromUtf8(kDesktopId);
}

QString ObjectPath() {
  return QString::fromUtf8(kSessionObjectPath);
}

constexpr int kHandOverTimeoutMs = 10000;

}  // namespace

QVariantMap PlatformData() {
  QVariantMap data;
  const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
  if (!token.isEmpty()) data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
  const QByteArray startup = qgetenv("DESKTOP_STARTUP_ID");
  if (!startup.isEmpty())
    data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startup));
  return data;
}

// False covers no bus, no owner of the name, an error reply and a timeout alike, so a refused line
// looks to the caller the same as no running window.
bool HandToRunningWindow(const ViewerCommandLine& line, const QVariantMap& platform_data) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(Name()).value()) {
    return false;
  }
  std::error_code failed;
  const std::filesystem::path folder = std::filesystem::current_path(failed);
  if (failed && line.picture) return false;  // a relative path could not be made whole
  QStringList arguments;
  for (const std::string& argument : ForwardedArguments(line, folder.string())) {
    arguments << QFile::decodeName(QByteArray::fromStdString(argument));
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(Name(), ObjectPath(), Name(), QStringLiteral("CommandLine"));
  call << arguments << platform_data;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

SessionService::SessionService(MainWindow& window, QObject* parent)
    : QObject(parent), window_(window) {}

SessionService::~SessionService() {
  // Register leaves registered_ false when it fails, possibly for want of a bus, and then
  // interface() could be null here.
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.interface()->unregisterService(Name());
  bus.unregisterObject(ObjectPath());
}

bool SessionService::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  // The object is there before the name is taken, so a start that finds the name also finds
  // CommandLine. Only slots are exported: CarryOut and Refuse are plain methods and cannot be
  // called over the bus.
  if (!bus.registerObject(ObjectPath(), Name(), this, QDBusConnection::ExportAllSlots)) {
    return false;
  }
  // Without queueing, a name that is already owned fails at once, instead of being granted later
  // when the object has been withdrawn.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.interface()->registerService(Name(), QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    bus.unregisterObject(ObjectPath());
    return false;
  }
  registered_ = true;
  return true;
}

void SessionService::Refuse(const QString& why) {
  ++refused_;
  sendErrorReply(QDBusError::InvalidArgs, why);
}

void SessionService::CommandLine(const QStringList& arguments, const QVariantMap& platform_data) {
  // A direct C++ call has no message to check or answer, so it is dropped without being counted.
  if (!calledFromDBus()) return;
  // Another user's process may reach this bus (a bus opened to others); only the user's own
  // are heard.
  const QDBusReply<uint> caller = connection().interface()->serviceUid(message().service());
  if (!caller.isValid() || caller.value() != uint(getuid())) {
    ++refused_;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not this user's process"));
    return;
  }
  std::vector<std::string> list;
  for (const QString& argument : arguments)
    list.push_back(QFile::encodeName(argument).toStdString());
  const ViewerCommandLine line = ParseViewerCommandLine(list);
  if (line.action != ViewerCommandLine::Action::kRun || line.new_window) {
    return Refuse(QStringLiteral("not a command line a window takes"));
  }
  // The empty test has to come before the index. A path such as "a.png" is refused, since it would
  // be looked up from this process's folder; "/tmp/a.png" passes.
  if (line.picture && (line.picture->empty() || (*line.picture)[0] != '/')) {
    return Refuse(QStringLiteral("a picture is named by its whole path"));
  }
  // Counts lines accepted, before CarryOut has run and whatever comes of it.
  ++taken_;
  // Answered at once: the start that sent it ends, and the window goes on from its own loop.
  QTimer::singleShot(0, this, [this, line, platform_data] { CarryOut(line, platform_data); });
}

void SessionService::CarryOut(const ViewerCommandLine& line, const QVariantMap& platform_data) {
  window_.CloseDialogs([this, line, platform_data] {
    // Wayland lets a window come to the front with the token the desktop gave the start that
    // asked for it; Qt hands it over from here.
    const QString token = platform_data.value(QStringLiteral("activation-token")).toString();
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    // A screenshot takes the place of the steps below: a picture or paste in the same line is not
    // acted on, and reading text is asked for only in the callback.
    if (line.screenshot) {
      // The window steps aside, and comes back with the picture.
      const bool read_text = line.read_text;
      window_.File()->TakeScreenshot(line.window_alone, [this, read_text] {
        if (read_text) window_.Opener()->ReadTextOnceOpened();
      });
      return;
    }
    window_.ComeToFront();
    if (line.picture) window_.OpenPicture(*line.picture, WindowState::Facts::kSaid);
    if (line.paste) window_.Command(kPasteCommand);
    if (line.read_text) window_.Opener()->ReadTextOnceOpened();
  });
}
