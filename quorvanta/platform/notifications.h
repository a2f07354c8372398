#pragma once
// Local notifications: reminders at a local time named by a text key, the daily reminder,
// cancelling, the permission and the launch payload. The notification service has no settings
// for this platform and does not start, so scheduling fails and the rest answers "no".

#include <QDateTime>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class Notifier {
 public:
  // Whether notifications may be shown; fails while the service cannot start.
  static QCoro::Task<bool> _init();
  static QCoro::Task<> _initPlugin();
  static QCoro::Task<bool> alreadyGranted();
  static QCoro::Task<std::optional<QString>> launchPayload();
  static QCoro::Task<bool> remind(QString key, QDateTime at);
  static QCoro::Task<bool> meetingRemind(QString key, QDateTime at);
  static QCoro::Task<bool> scheduleDaily(int hour, int minute);
  static QCoro::Task<> cancel(QString key);

  // The service's numeric id of a key: the same in every run.
  static int idOf(const QString& key);
  // The next time of a daily reminder at hour:minute, strictly after `now`.
  static QDateTime nextDaily(const QDateTime& now, int hour, int minute);
};
