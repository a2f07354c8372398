#pragma once
// A notification service that starts and records what is scheduled and cancelled, for the tests
// of the code that schedules through Notifier.

#include <QDateTime>
#include <QList>
#include <QMap>

#include "platform/notifications.h"

namespace settingstest {

class RecordingNotifications : public NotificationService {
 public:
  struct Scheduled {
    int id;
    QDateTime at;
    NotificationChannel channel;
    bool inexact;
    NotificationText text;
  };
  bool granted = true;
  bool failSchedules = false;
  QMap<int, Scheduled> scheduled;  // by id: what stands now
  QList<int> cancelled;

  QCoro::Task<> initialise() override { co_return; }
  bool permissionGranted() override { return granted; }
  void schedule(const ScheduledNotification& n) override {
    if (failSchedules) throw std::runtime_error("cannot schedule");
    scheduled.insert(n.id, {n.id, n.at, n.channel, n.inexact, n.text});
  }
  void cancel(const QString& key) override {
    const int id = Notifier::idOf(key);
    cancelled.append(id);
    scheduled.remove(id);
  }
  const Scheduled* find(const QString& key) const {
    auto it = scheduled.find(Notifier::idOf(key));
    return it == scheduled.end() ? nullptr : &*it;
  }
};

// Installs the recording service for the scope of a test.
class NotificationsScope {
 public:
  NotificationsScope() { Notifier::setServiceForTest(&service); }
  ~NotificationsScope() { Notifier::setServiceForTest(nullptr); }
  RecordingNotifications service;
};

}  // namespace settingstest
