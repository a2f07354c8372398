#pragma once
// The app's own notification service: the scheduled reminders live in a ReminderStore file; while
// the app runs a timer wakes at the next one and the presenter shows it. The ones missed while the
// app was closed (or the computer slept) are looked at when it starts (or wakes): reminders the
// user set come once, several of them as one notification that lists them; the app's own prompts
// come only when they are at most kPromptShelfLifeMs late, else they are dropped (a daily one then
// moves on to its next day).

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/notifications.h"
#include "platform/notifier_presenter.h"
#include "store/reminder_store.h"

class LocalNotifications : public QObject, public NotificationService {
  Q_OBJECT

 public:
  // `clock` gives the current time (the system's when empty).
  explicit LocalNotifications(std::unique_ptr<NotificationPresenter> presenter, ReminderStore store = {},
                              std::function<QDateTime()> clock = {});

  // Connects the presenter (throws when no notification service answers), then shows what is due
  // and times the next one.
  QCoro::Task<> initialise() override;
  // There is no permission to ask for: granted once the service answers.
  bool permissionGranted() override { return _started; }
  // Keeps the reminder in the file (replacing one of the same key) and times the next one;
  // throws when the file cannot be written.
  void schedule(const ScheduledNotification& notification) override;
  // Forgets the reminder of the key, and takes it away if it is on screen; works before the
  // service has started too.
  void cancel(const QString& key) override;

  // The wall clock may have moved (a resumed computer, a test's clock): shows what is due now and
  // times the next one.
  void clockChanged();
  // Whether reminders are waiting in the file.
  bool hasPending();
  QList<StoredReminder> pending();

  // The longest the timer waits before it looks at the wall clock again, so that a computer that
  // slept or a changed clock does not delay a reminder by long.
  static constexpr int kLongestWaitMs = 10 * 60 * 1000;
  // A reminder shown at most this late was shown on time (the timer's own delay).
  static constexpr qint64 kOnTimeMs = 60 * 1000;
  // How late the app's own prompts may still come. Each belongs to its moment: a meeting reminder
  // comes 2 to 15 minutes before the meeting and the morning brief at 08:00 of its day, so an hour
  // on the meeting has begun and the morning is under way; nudges are planned anew at every visit
  // to the home screen and the daily prompt comes again the next day, so a late one adds nothing.
  static constexpr qint64 kPromptShelfLifeMs = 60 * 60 * 1000;

 private:
  QDateTime now() const;
  void ensureLoaded();
  void save();
  void showDue();
  void show(const StoredReminder& reminder);
  // Reminders the user set whose time passed unseen: one as itself, several as one summary.
  void showMissed(const QList<StoredReminder>& missed);
  void arm();

  std::unique_ptr<NotificationPresenter> _presenter;
  ReminderStore _store;
  std::function<QDateTime()> _clock;
  QTimer _timer;
  QList<StoredReminder> _reminders;
  bool _loaded = false;
  bool _started = false;
};
