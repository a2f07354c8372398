#pragma once
// Local notifications: reminders at a local time named by a text key, the daily reminder,
// cancelling, the permission and the launch payload. The system's service (LocalNotifications)
// keeps the scheduled reminders in a file of their own, shows each when it is due while the app
// runs, shows the ones missed while it was closed once at the next start, and hands a click on
// one to the handler that the home screen installs. Where the system has a notification area, the
// program stays there when its window closes while reminders the user asked for are waiting
// (BackgroundReminders), so that they come at their time. Where no notification service answers,
// it does not start and scheduling fails.
//
// A reminder the user asked for, or one the app keeps for a date the user gave, belongs to the
// account signed in when it was set: it is shown only while that account is signed in, and waits
// for it otherwise (a reminder set while no account was signed in goes to the next that is).
//
// A key always maps to the same numeric id (idOf), in this run and the next, so a key stored in a
// preference can be cancelled by a later run. Callers hand the texts they prepared (a title, a
// body and the route a click opens).

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "store/reminder_store.h"

// No notification service answers on this computer (none on the session bus, no notification
// area): nothing can be shown.
class NotificationsUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The channel a notification is posted on.
enum class NotificationChannel { TaskReminders, MeetingReminders };

// The texts a caller prepared for a notification, and what a click on it opens: a route of the
// home screen ("tasks", "self", "record"), or nothing when empty.
struct NotificationText {
  QString title;
  QString body;
  QString route;
};

// One notification to schedule.
struct ScheduledNotification {
  QString key;
  int id = 0;
  // In the local zone.
  QDateTime at;
  NotificationChannel channel = NotificationChannel::TaskReminders;
  // Delivery may come a little late while the device idles.
  bool inexact = false;
  // Shown again every day at the same local time.
  bool daily = false;
  NotificationText text;
  // Asked for by the user, kept by the app for a date the user gave, or the app's own prompt.
  ReminderKind kind = ReminderKind::Asked;
  // The user id of the account it belongs to; empty for the app's own prompts. Notifier gives a
  // reminder that names none the account signed in when it is scheduled.
  QString account;
};

// The platform's notification service behind Notifier. This base class is a service that cannot
// start: initialise() fails and nothing else is reached. The system's is LocalNotifications; tests
// install one that records.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // Starts the service; throws NotificationsUnavailable when it cannot.
  virtual QCoro::Task<> initialise();
  // Whether the platform has a permission request, and its answer (asks the user).
  virtual bool hasPermissionRequest() const { return false; }
  virtual QCoro::Task<bool> requestPermission();
  // The permission state without asking; throws when the platform has none to report.
  virtual bool permissionGranted();
  // One change: forgets the notifications of the keys in `cancel`, then schedules those of
  // `schedule` (each replacing the one of its key). Completes once the change is kept; throws when
  // it cannot be (nothing of the change then stands).
  virtual QCoro::Task<> change(QStringList cancel, QList<ScheduledNotification> schedule);
  // The notifications waiting to be shown.
  virtual QList<ScheduledNotification> scheduled() { return {}; }
};

class BackgroundReminders;

class Notifier {
 public:
  // Ensures the service is started and the user was asked once: whether notifications may be
  // shown; fails while the service cannot start (nothing cached).
  static QCoro::Task<bool> ensurePermission();
  static QCoro::Task<> _initPlugin();
  // Whether notifications may be shown, without asking the user: the service is started when it
  // can be; false on any failure.
  static QCoro::Task<bool> alreadyGranted();
  // The route of a notification clicked before a handler was installed (the start's), once.
  static QCoro::Task<std::optional<QString>> launchPayload();
  // `kind`: asked for by the user ("Remind me"), kept for a date the user gave, or the app's own
  // invitation (a nudge).
  static QCoro::Task<bool> remind(QString key, QDateTime at, NotificationText text = {},
                                  ReminderKind kind = ReminderKind::Asked);
  static QCoro::Task<bool> meetingRemind(QString key, QDateTime at, NotificationText text = {});
  static QCoro::Task<bool> scheduleDaily(int hour, int minute, NotificationText text = {});
  // Cancels the notification of a key. The service is started first when it can be; fails only
  // when the service fails to cancel.
  static QCoro::Task<> cancel(QString key);
  // Several cancels and reminders as one change, kept (written) once and only when something
  // differs from what stands: the reminders of `cancel` go, then those of `schedule` are timed
  // (each replacing the one of its key). Cancelling alone works as cancel() does; with reminders
  // to time, false when notifications are not allowed. Throws when the change cannot be kept.
  static QCoro::Task<bool> change(QStringList cancel, QList<ScheduledNotification> schedule);
  // A reminder on the task-reminders channel, for change().
  static ScheduledNotification reminder(const QString& key, const QDateTime& at, const NotificationText& text,
                                        ReminderKind kind = ReminderKind::Asked);
  // The notifications waiting to be shown; none where the service cannot start.
  static QCoro::Task<QList<ScheduledNotification>> scheduled();
  // Waits (blocking) until every change asked for is kept: the program is ending.
  static void finishWrites();

  // Whether a reminder the user sets reaches them at its time even when the window has been closed
  // by then: the program then stays in the notification area (BackgroundReminders). Where it
  // cannot, a reminder comes while the program runs, else at its next start.
  static bool remindersOutliveWindow();
  // Whether reminders the user asked for are waiting for the account signed in now (neither the
  // app's own prompts nor the reminders it keeps for due dates, nor another account's).
  static bool userRemindersWaiting();

  // The user id of the account signed in now, empty while none is (the device's anonymous
  // identity, the sign-in gate); the app sets it from its session.
  static std::function<QString()> account;
  // The account signed in changed: its reminders that are due come now, another's wait.
  static void accountChanged();
  // The app's handling of its window for reminders; null where there is none (tests, a program
  // without a window).
  static void setBackground(BackgroundReminders* background);

  // Starts the service at the app's start, so that reminders missed while the app was closed
  // are shown and the next one is timed; never fails (a service that cannot start is reported on
  // standard error when reminders are waiting).
  static QCoro::Task<> startAtLaunch();

  // The handler of a click on a notification, given its route; installed by the home screen for as
  // long as `owner` lives (the handler goes with it). A click while none is installed (before the
  // home screen, or while the sign-in gate shows) is kept for launchPayload, which the next home
  // screen asks for.
  static void setTapHandler(QObject* owner, std::function<void(const QString& route)> handler);
  static void setTapHandler(std::function<void(const QString& route)> handler);
  // Called by the service when the user clicked a notification: the window comes forward (shown
  // again when it waits in the notification area), and the route goes to the handler.
  static void deliverTap(const QString& route);

  // The channels' names as the user reads them; the app sets them from its catalogue.
  static std::function<QString(NotificationChannel)> channelName;
  // The title of the one notification that stands for `count` reminders missed together; the app
  // sets it from its catalogue.
  static std::function<QString(int count)> missedTitle;

  // The service's numeric id of a key: a fixed 31-multiplier hash over the key's UTF-16 units,
  // the same in every run and build.
  static int idOf(const QString& key);
  // The next time of a daily reminder at hour:minute, strictly after `now`, in the zone of `now`.
  static QDateTime nextDaily(const QDateTime& now, int hour, int minute);
  // The zone the service schedules in: the computer's IANA zone once the service started, else
  // the system's zone.
  static QTimeZone localZone();

  // The service in use; tests install their own (null restores the system's) and every flag
  // returns to its start, as in a new run of the app.
  static void setServiceForTest(NotificationService* service);
  // Replaces the system's service for the whole test program, so that no test reaches the
  // desktop's notification service or the user's reminders file unless it installs one.
  static void setSystemServiceForTest(NotificationService* service);
  // The clock of the daily reminder (the system's when empty).
  static std::function<QDateTime()> clock;
};

// The notifications as a feature reaches them, handed out by the application context
// (AppContext::notifications): the process's Notifier, or what a test installs in its place.
class Notifications {
 public:
  virtual ~Notifications() = default;
  // The one that goes to Notifier.
  static Notifications& system();

  virtual QCoro::Task<bool> ensurePermission() { return Notifier::ensurePermission(); }
  virtual QCoro::Task<bool> alreadyGranted() { return Notifier::alreadyGranted(); }
  virtual QCoro::Task<std::optional<QString>> launchPayload() { return Notifier::launchPayload(); }
  virtual QCoro::Task<bool> remind(QString key, QDateTime at, NotificationText text = {},
                                   ReminderKind kind = ReminderKind::Asked) {
    return Notifier::remind(std::move(key), std::move(at), std::move(text), kind);
  }
  virtual QCoro::Task<bool> meetingRemind(QString key, QDateTime at, NotificationText text = {}) {
    return Notifier::meetingRemind(std::move(key), std::move(at), std::move(text));
  }
  virtual QCoro::Task<bool> scheduleDaily(int hour, int minute, NotificationText text = {}) {
    return Notifier::scheduleDaily(hour, minute, std::move(text));
  }
  virtual QCoro::Task<> cancel(QString key) { return Notifier::cancel(std::move(key)); }
  virtual QCoro::Task<bool> change(QStringList cancel, QList<ScheduledNotification> schedule) {
    return Notifier::change(std::move(cancel), std::move(schedule));
  }
  virtual QCoro::Task<QList<ScheduledNotification>> scheduled() { return Notifier::scheduled(); }
  virtual bool remindersOutliveWindow() { return Notifier::remindersOutliveWindow(); }
  virtual QString account() { return Notifier::account(); }
  // The account signed in changed (Notifier::accountChanged).
  virtual void accountChanged() { Notifier::accountChanged(); }
  virtual void setTapHandler(QObject* owner, std::function<void(const QString& route)> handler) {
    Notifier::setTapHandler(owner, std::move(handler));
  }
};
