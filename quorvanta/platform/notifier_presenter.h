#pragma once
// Shows a notification now, through the system: the desktop's notification service
// (org.freedesktop.Notifications on the session bus) on Linux, the notification area's balloons
// and toasts (the tray icon) on Windows. What is due when is decided by LocalNotifications.

#include <QObject>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/notifications.h"

struct PresentedNotification {
  // The text key: showing the same key again replaces what is still on screen.
  QString key;
  QString title;
  QString body;
  // The channel's name as the user reads it ("Task reminders").
  QString channelName;
  // What a click on it opens; handed back by activated().
  QString route;
};

class NotificationPresenter : public QObject {
  Q_OBJECT

 public:
  // Connects to the system's notification service; throws NotificationsUnavailable naming what
  // failed when none answers. Cheap to call again once started.
  virtual QCoro::Task<> start() = 0;
  // Shows a notification; a failure is written to standard error (the reminder is spent anyway).
  virtual void show(const PresentedNotification& notification) = 0;
  // Takes away the notification of a key that is still on screen.
  virtual void withdraw(const QString& key) = 0;

 signals:
  // The user clicked a notification that this run showed.
  void activated(const QString& route);
};

// The system's presenter of this platform.
std::unique_ptr<NotificationPresenter> makeSystemNotificationPresenter();
