// Asking one of the desktop's portals (org.freedesktop.portal.*, over the session bus) for
// something it answers later: a screenshot, a remote-desktop session and its steps.
//
// The portal answers on a Request object whose path it makes from the caller's name on the bus
// and a token the caller gives (handle_token); listening there before asking, no answer can
// come too early. An older portal makes a path of its own and returns it from the call; the
// answer is then listened for there.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class PortalRequest : public QObject {
  Q_OBJECT

 public:
  // The portal's response: 0 done, 1 cancelled by the user, 2 anything else.
  using Answer = std::function<void(uint response, const QVariantMap& results)>;

  // Calls `method` of `interface` on the portal `service` (at /org/freedesktop/portal/desktop)
  // with `arguments`, then `options` with a handle_token of its own added, and calls `answer`
  // once, on the window's thread, with the portal's response and results. A call the portal
  // refuses, or no answer within `timeout_ms`, answers 2 without results.
  static void Ask(const QString& service, const QString& interface, const QString& method,
                  const QVariantList& arguments, QVariantMap options, Answer answer,
                  int timeout_ms = 30000);

  // A token for a portal's handle_token or session_handle_token: "sonigraf" and a random number.
  static QString NewToken();

 private slots:
  void Response(uint response, const QVariantMap& results);

 private:
  PortalRequest(const QString& service, Answer answer);
  void Listen(const QString& path);
  void StopListening();
  void Answered(uint response, const QVariantMap& results);

  QString service_;
  QString path_;
  Answer answer_;
  QTimer timeout_;
};
