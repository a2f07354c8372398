#pragma once
// A small desktop notification service (org.freedesktop.Notifications) of the tests' own, on a
// bus they name: it keeps every notification it is asked to show and every one it is asked to
// close, and clicks a notification on request.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qvtest {

struct ReceivedNotification {
  uint id = 0;
  QString appName;
  uint replacesId = 0;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
};

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  ~NotificationServer() override;

  // Serves on `bus`; false (with the bus's error in `error`) when the name cannot be taken.
  bool serve(QDBusConnection bus, QString* error = nullptr);
  // Stops serving: no call is handed to this object after it, and those already handed to it are
  // answered now, while the bus is still held. Until then this object keeps its bus alive, so a
  // call that arrives while the bus is being let go cannot outlive the connection it came on.
  void stop();

  QList<ReceivedNotification> received;
  QList<uint> closed;
  // Called with each notification as it arrives.
  std::function<void(const ReceivedNotification&)> onNotify;

  // The user clicks notification `id`.
  void click(uint id);

 public slots:
  QStringList GetCapabilities();
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
  void CloseNotification(uint id);
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
  // For a walk driving the program from outside: clicks notification `id`.
  void ClickForTest(uint id);

 signals:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  std::optional<QDBusConnection> _bus;
  uint _next = 0;
};

}  // namespace qvtest
