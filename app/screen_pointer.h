// The pointer on the real screen: moving it to a point and pressing a button there, as the user
// would with the mouse.
//
//  - On X11, through the XTEST extension (app/x11_desktop.h): the point is the root window's.
//  - Elsewhere (Wayland), through the desktop's RemoteDesktop portal
//    (org.freedesktop.portal.RemoteDesktop over D-Bus, as GNOME and KDE give it): a session is
//    made (CreateSession), with the monitors' screen-cast streams to place the pointer by
//    (ScreenCast.SelectSources, monitors, several) and the pointer as its device
//    (SelectDevices, type 2), and started (Start), which shows the desktop's own dialog asking
//    the user's leave, once a session. The session then serves every click until the desktop
//    closes it. A click is an absolute motion in a stream's logical coordinates
//    (NotifyPointerMotionAbsolute; viewer/screen_click.h says how a screenshot's pixel becomes
//    one), then the button pressed and released (NotifyPointerButton, the Linux input codes 272
//    left and 273 right, state 1 pressed and 0 released), twice for a double click.
//  - Where neither is there, nothing can be clicked.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "viewer/screen_click.h"

class ScreenPointer : public QObject {
  Q_OBJECT

 public:
  explicit ScreenPointer(QObject* parent);

  // True when clicks can be made on this desktop.
  bool Available() const;

  // Clicks as `kind` says at the screen's point `at` of a screen `screen` pixels in size (the
  // whole screen as it was just taken), then calls `done` with true once the presses are made,
  // or false when they could not be (the user refused the desktop's leave, the portal failed).
  void Click(QPoint at, QSize screen, ClickKind kind, std::function<void(bool)> done);

  // The D-Bus name of the portal asked outside X11; tests name a portal of their own, which
  // `always` has asked on X11 too.
  void SetPortalService(const QString& service, bool always = false) {
    portal_service_ = service;
    portal_always_ = always;
  }

 private slots:
  // The desktop ended the remote-desktop session.
  void SessionClosed();

 private:
  bool UsePortal() const;
  // The steps of starting a session, each when the one before has been answered.
  void CreateSession();
  void SelectSources();
  void SelectDevices();
  void Start();
  // The click waiting for the session, made now (`ready`) or given up.
  void ClickWaiting(bool ready);

  QString portal_service_ = QStringLiteral("org.freedesktop.portal.Desktop");
  bool portal_always_ = false;
  QString session_;  // the started session's handle, empty while there is none
  bool starting_ = false;
  std::vector<ScreenStream> streams_;
  struct Waiting {
    QPoint at;
    QSize screen;
    ClickKind kind;
    std::function<void(bool)> done;
  };
  std::vector<Waiting> waiting_;
};
