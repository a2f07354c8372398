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
  QMap<int, Scheduled> standing;  // by id: what stands now
  QList<int> cancelled;

  QCoro::Task<> initialise() override { co_return; }
  bool permissionGranted() override { return granted; }
  QCoro::Task<> change(QStringList cancel, QList<ScheduledNotification> schedule) override {
    if (failSchedules && !schedule.isEmpty()) throw std::runtime_error("cannot schedule");
    for (const QString& key : cancel) {
      const int id = Notifier::idOf(key);
      cancelled.append(id);
      standing.remove(id);
    }
    for (const ScheduledNotification& n : schedule) standing.insert(n.id, {n.id, n.at, n.channel, n.inexact, n.text});
    co_return;
  }
  const Scheduled* find(const QString& key) const {
    auto it = standing.find(Notifier::idOf(key));
    return it == standing.end() ? nullptr : &*it;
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
