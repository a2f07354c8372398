#pragma once
// Local notifications: reminders at a local time named by a text key, the daily reminder,
// cancelling, the permission and the launch payload. The notification service has no settings
// for this platform and does not start, so scheduling fails and the rest answers "no".
//
// A key always maps to the same numeric id (idOf), in this run and the next, so a key stored in a
// preference can be cancelled by a later run. Callers may hand the texts they prepared (a title
// and a body); the service shows them where it can.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

#include <qcoro/qcorotask.h>

// The channel a notification is posted on.
enum class NotificationChannel { TaskReminders, MeetingReminders };

// The texts a caller prepared for a notification.
struct NotificationText {
  QString title;
  QString body;
};

// The platform's notification service behind Notifier. The system's one cannot start on this
// platform: initialise() fails and nothing else is reached. Tests install one that records.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // Starts the service; throws when it cannot.
  virtual void initialise();
  // Whether the platform has a permission request, and its answer (asks the user).
  virtual bool hasPermissionRequest() const { return false; }
  virtual QCoro::Task<bool> requestPermission();
  // The permission state without asking; throws when the platform has none to report.
  virtual bool permissionGranted();
  // Schedules one notification at an instant; throws when it cannot. `inexact` allows delivery a
  // little late while the device idles.
  virtual void schedule(int id, const QDateTime& at, NotificationChannel channel, bool inexact,
                        const NotificationText& text);
  // Cancels the notification of an id; throws when the service never started.
  virtual void cancel(int id);
};

class Notifier {
 public:
  // Whether notifications may be shown; fails while the service cannot start (nothing cached).
  static QCoro::Task<bool> _init();
  static QCoro::Task<> _initPlugin();
  static QCoro::Task<bool> alreadyGranted();
  static QCoro::Task<std::optional<QString>> launchPayload();
  static QCoro::Task<bool> remind(QString key, QDateTime at, NotificationText text = {});
  static QCoro::Task<bool> meetingRemind(QString key, QDateTime at, NotificationText text = {});
  static QCoro::Task<bool> scheduleDaily(int hour, int minute, NotificationText text = {});
  static QCoro::Task<> cancel(QString key);

  // The service's numeric id of a key: a fixed 31-multiplier hash over the key's UTF-16 units,
  // the same in every run and build.
  static int idOf(const QString& key);
  // The next time of a daily reminder at hour:minute, strictly after `now`, in the zone of `now`.
  static QDateTime nextDaily(const QDateTime& now, int hour, int minute);
  // The zone the service schedules in: the computer's IANA zone once the service started, else
  // the system's zone.
  static QTimeZone localZone();

  // The service in use; tests install their own (null restores the system's) and every flag
  // returns to its start.
  static void setServiceForTest(NotificationService* service);
};
