#include "notification_server.h"

#include <QDBusConnectionInterface>

namespace qvtest {

bool NotificationServer::serve(QDBusConnection bus, QString* error) {
  const bool ok = bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
  if (!ok && error) *error = bus.lastError().message();
  return ok;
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
