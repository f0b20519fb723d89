// One Sonigraf a desktop session: the running window takes the starts that come after it.
//
// The first Sonigraf of a session owns a name on the user's session bus, the program's own
// reverse-DNS id (kDesktopId, the name of its desktop entry and AppStream metainfo), and serves
// the object kSessionObjectPath there, whose interface of the same name has one method:
//
//   CommandLine(as arguments, a{sv} platform_data)
//
// A later start (HandToRunningWindow) sends it its command line as ForwardedArguments writes it
// (viewer/command_line.h), with what the desktop gave it to bring a window to the front
// (platform_data: "activation-token", from XDG_ACTIVATION_TOKEN, on Wayland; "desktop-startup-id",
// from DESKTOP_STARTUP_ID, on X11), and ends with status 0 once the call is answered. The
// running window then closes what is open over it (menus, dialogs, message boxes) and does what
// was asked as a start would: a picture opens as Open opens it, with the same errors; --paste
// pastes; --screenshot, with --window or not, takes the screen, stepping aside first so that the
// picture is of the program the user was in; --read-text then reads it. The window comes to the
// front with it (with nothing asked, it only comes to the front).
//
// What the call may carry is checked before anything is done: it must come from a process of
// the same user (the bus's own word on the caller's user id), its arguments must be ones the
// command line takes, none of those that answer without a window, and a picture must be named
// by its whole path. Anything else is refused with a D-Bus error, and nothing happens. The
// session bus is the only one asked or served: the bus the desktop session gives its user.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "viewer/command_line.h"

class MainWindow;

constexpr const char* kSessionObjectPath = "/org/sonigraf/Sonigraf";

// Hands `line` to the Sonigraf window running in this desktop session, if there is one; true
// when it took it. `platform_data` as above.
bool HandToRunningWindow(const ViewerCommandLine& line, const QVariantMap& platform_data);

// What the desktop gave this start to bring a window to the front, read from the environment
// (before Qt reads and clears it).
QVariantMap PlatformData();

class SessionService : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  SessionService(MainWindow& window, QObject* parent);
  ~SessionService() override;

  // Serves the object and takes the program's name on the session bus; false when there is no
  // bus, or another process has the name.
  bool Register();

  // How many command lines were taken and refused, for the tests.
  int taken() const { return taken_; }
  int refused() const { return refused_; }

 public slots:
  void CommandLine(const QStringList& arguments, const QVariantMap& platform_data);

 private:
  void CarryOut(const ViewerCommandLine& line, const QVariantMap& platform_data);
  // Refuses the call with `why`.
  void Refuse(const QString& why);

  MainWindow& window_;
  bool registered_ = false;
  int taken_ = 0;
  int refused_ = 0;
};
