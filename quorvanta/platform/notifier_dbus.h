#pragma once
// Notifications through the desktop's notification service, org.freedesktop.Notifications on
// the session bus (Linux). A click on a notification (its "default" action) is handed back as the
// route it carries.

#include <QDBusConnection>
#include <QHash>
#include <QSet>

#include "platform/notifier_presenter.h"

class DbusNotificationPresenter : public NotificationPresenter {
  Q_OBJECT

 public:
  explicit DbusNotificationPresenter(QDBusConnection bus = QDBusConnection::sessionBus());

  QCoro::Task<> start() override;
  void show(const PresentedNotification& notification) override;
  void withdraw(const QString& key) override;

 private slots:
  void onActionInvoked(uint id, const QString& action);
  void onClosed(uint id, uint reason);

 private:
  void closeNotification(uint id);

  QDBusConnection _bus;
  bool _started = false;
  bool _markup = false;
  QHash<QString, uint> _idOfKey;
  // Keys whose notification is on its way, and those of them taken away meanwhile.
  QSet<QString> _inFlight;
  QSet<QString> _withdrawOnArrival;
  QHash<uint, QString> _routeOfId;
};
