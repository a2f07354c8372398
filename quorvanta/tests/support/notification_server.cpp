#include "notification_server.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QEvent>

namespace qvtest {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

NotificationServer::~NotificationServer() { stop(); }

bool NotificationServer::serve(QDBusConnection bus, QString* error) {
  _bus = bus;
  const bool ok =
      bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
      bus.registerService(kService);
  if (!ok && error) *error = bus.lastError().message();
  return ok;
}

void NotificationServer::stop() {
  if (!_bus) return;
  // Unregistering takes the lock the bus's own thread holds while it hands a call over, so after
  // it the bus answers calls for this path itself. Those handed over before wait in this object's
  // queue and are answered now, on the bus still held here: one dropped unanswered would answer
  // with an error on its connection as it is destroyed, when that connection may be gone.
  _bus->unregisterService(kService);
  _bus->unregisterObject(kPath);
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  _bus.reset();
}

void NotificationServer::click(uint id) {
  emit ActionInvoked(id, QStringLiteral("default"));
  emit NotificationClosed(id, 2);
}

QStringList NotificationServer::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
  const uint id = replacesId != 0 ? replacesId : ++_next;
  received.append({id, appName, replacesId, summary, body, actions, hints});
  if (onNotify) onNotify(received.last());
  return id;
}

void NotificationServer::CloseNotification(uint id) {
  closed.append(id);
  emit NotificationClosed(id, 3);
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
  vendor = QStringLiteral("Quorvanta tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("notification-server");
}

void NotificationServer::ClickForTest(uint id) { click(id); }

}  // namespace qvtest
