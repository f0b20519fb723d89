/*
 * Makes one asynchronous call to a portal and hands the outcome to a callback. Ask creates an
 * object for each call, which subscribes to the expected path before sending. The Response signal,
 * a failed call and the timeout all end in Answered, which calls back and schedules the object's
 * deletion, so the caller holds nothing to free.
 */
#include "app/portal_request.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

QString PortalRequest::NewToken() {
  return QStringLiteral("sonigraf%1").arg(QRandomGenerator::global()->generate());
}

PortalRequest::PortalRequest(const QString& service, Answer answer)
    : service_(service), answer_(std::move(answer)) {
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, [this] { Answered(2, {}); });
}

void PortalRequest::Ask(const QString& service, const QString& interface, const QString& method,
                        const QVariantList& arguments, QVariantMap options, Answer answer,
                        int timeout_ms) {
  auto* request = new PortalRequest(service, std::move(answer));
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString token = NewToken();
  // The path takes the unique bus name without its colon and with dots as underscores: ":1.42"
  // becomes "1_42".
  QString sender = bus.baseService().mid(1);
  sender.replace('.', '_');
  request->Listen(
      QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));
  options.insert(QStringLiteral("handle_token"), token);
  QDBusMessage ask = QDBusMessage::createMethodCall(
      service, QStringLiteral("/org/freedesktop/portal/desktop"), interface, method);
  ask.setArguments(QVariantList(arguments) << options);
  request->timeout_.start(timeout_ms);
  // As a child of the request, the watcher goes with it, so its handler cannot run on a deleted
  // request.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), request);
  connect(watcher, &QDBusPendingCallWatcher::finished, request,
          [request](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *call;
            if (reply.isError()) return request->Answered(2, {});
            if (reply.value().path() != request->path_) request->Listen(reply.value().path());
          });
}

void PortalRequest::Listen(const QString& path) {
  StopListening();
  path_ = path;
  QDBusConnection::sessionBus().connect(service_, path_, kRequestInterface,
                                        QStringLiteral("Response"), this,
                                        SLOT(Response(uint, QVariantMap)));
}

void PortalRequest::StopListening() {
  if (path_.isEmpty()) return;
  QDBusConnection::sessionBus().disconnect(service_, path_, kRequestInterface,
                                           QStringLiteral("Response"), this,
                                           SLOT(Response(uint, QVariantMap)));
}

void PortalRequest::Response(uint response, const QVariantMap& results) {
  Answered(response, results);
}

void PortalRequest::Answered(uint response, const QVariantMap& results) {
  // An empty answer_ marks a request already answered: deletion waits for the event loop, so
  // another outcome may still arrive.
  if (!answer_) return;
  StopListening();
  timeout_.stop();
  // Cleared before the call, since a moved-from std::function need not be empty and the callback
  // may run an event loop.
  const Answer answer = std::move(answer_);
  answer_ = nullptr;
  deleteLater();
  answer(response, results);
}
