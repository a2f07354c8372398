#pragma once
// The app's own notification service: the scheduled reminders live in a ReminderStore file; while
// the app runs a timer wakes at the next one and the presenter shows it; at start the ones missed
// while the app was closed are shown once (a daily one once, then it moves to its next day).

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

 private:
  QDateTime now() const;
  void ensureLoaded();
  void save();
  void showDue();
  void arm();

  std::unique_ptr<NotificationPresenter> _presenter;
  ReminderStore _store;
  std::function<QDateTime()> _clock;
  QTimer _timer;
  QList<StoredReminder> _reminders;
  bool _loaded = false;
  bool _started = false;
};
