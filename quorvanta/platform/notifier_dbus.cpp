/*
 * Sends reminders to the desktop's notification service over D-Bus and turns clicks back into
 * routes. start() comes first: it learns whether the service reads markup in bodies and subscribes
 * to its two signals. The service answers each Notify later with an id; two hashes then tie that
 * id to the key, for withdraw(), and to the route, for a click.
 */
#include "platform/notifier_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <QCoro/QCoroSignal>

#include <cstdio>
#include <stdexcept>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }

}  // namespace

DbusNotificationPresenter::DbusNotificationPresenter(QDBusConnection bus) : _bus(std::move(bus)) {}

QCoro::Task<> DbusNotificationPresenter::start() {
  if (_started) co_return;
  if (!_bus.isConnected()) {
    throw NotificationsUnavailable("there is no session bus to reach the desktop's notification service (" +
                             _bus.lastError().message().toStdString() + ")");
  }
  // The question doubles as a check that the service answers at all; awaiting the watcher keeps
  // the event loop running meanwhile.
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
  co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
  watcher->deleteLater();
  const QDBusPendingReply<QStringList> reply = *watcher;
  if (reply.isError()) {
    throw NotificationsUnavailable("the desktop's notification service (org.freedesktop.Notifications) does not answer: " +
                             reply.error().message().toStdString());
  }
  // Overlapping starts can both pass the first check and wait for an answer; only the first to
  // resume subscribes.
  if (_started) co_return;
  _markup = reply.value().contains(QStringLiteral("body-markup"));
  _bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  _bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
  _started = true;
}

void DbusNotificationPresenter::show(const PresentedNotification& n) {
  QDBusMessage message = call(QStringLiteral("Notify"));
  // The texts are shown as they are: where the service reads markup, it is escaped.
  const QString body = _markup ? n.body.toHtmlEscaped() : n.body;
  const QVariantMap hints;
  // The id slot carries the one this key already has, so the service replaces that notification; 0
  // asks for a new one. Actions go in pairs, identifier then label, and -1 leaves the display time
  // to the service.
  message << QStringLiteral("Quorvanta") << _idOfKey.value(n.key, 0u) << QString() << n.title << body
          << QStringList{QStringLiteral("default"), n.channelName} << hints << qint32(-1);
  _inFlight.insert(n.key);
  // Showing a key again drops an earlier request to take it away, which would otherwise close the
  // new notification on arrival.
  _withdrawOnArrival.remove(n.key);
  auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, n](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    _inFlight.remove(n.key);
    // Withdrawn while on its way: the id is known only now, so it is closed at once and never
    // enters the hashes.
    if (!reply.isError() && _withdrawOnArrival.remove(n.key)) {
      closeNotification(reply.value());
      return;
    }
    if (reply.isError()) {
      std::fprintf(stderr, "Quorvanta: the desktop's notification service did not show a reminder: %s.\n",
                   qPrintable(reply.error().message()));
      return;
    }
    _idOfKey.insert(n.key, reply.value());
    _routeOfId.insert(reply.value(), n.route);
  });
}

void DbusNotificationPresenter::withdraw(const QString& key) {
  // Taken away before the service said which notification it is: closed once it says.
  if (_inFlight.contains(key)) _withdrawOnArrival.insert(key);
  // take() gives 0 for a key without a known id, a value the service never hands out.
  const uint id = _idOfKey.take(key);
  if (id == 0) return;
  _routeOfId.remove(id);
  closeNotification(id);
}

void DbusNotificationPresenter::closeNotification(uint id) {
  QDBusMessage message = call(QStringLiteral("CloseNotification"));
  message << id;
  _bus.asyncCall(message);
}

void DbusNotificationPresenter::onActionInvoked(uint id, const QString& action) {
  // The service may also report on other programs' notifications, so an id without a recorded
  // route is ignored.
  if (action != QLatin1String("default") || !_routeOfId.contains(id)) return;
  emit activated(_routeOfId.value(id));
}

void DbusNotificationPresenter::onClosed(uint id, uint) {
  // A click is reported before the notification closes: its route is read by then.
  const QString key = _idOfKey.key(id);
  // The lookup by value finds no key when withdraw() has already forgotten the id.
  if (!key.isEmpty()) _idOfKey.remove(key);
  _routeOfId.remove(id);
}

std::unique_ptr<NotificationPresenter> makeSystemNotificationPresenter() {
  return std::make_unique<DbusNotificationPresenter>();
}
