#pragma once
// The app's own notification service: the scheduled reminders live in a ReminderStore file; while
// the app runs a timer wakes at the next one and the presenter shows it. The ones missed while the
// app was closed (or the computer slept) are looked at when it starts (or wakes): reminders the
// user set (and those of the dates the user gave) come once, several of them as one notification
// that lists them; the app's own prompts come only when they are at most kPromptShelfLifeMs late,
// else they are dropped (a daily one then moves on to its next day). A reminder of an account that
// is not signed in waits, untouched, until it is (Notifier::account, Notifier::accountChanged).
//
// The file is written off the UI thread, on the app's workers, one write at a time so that they
// land in the order they were made: a change that leaves the reminders as they are writes nothing,
// and the changes made while a write runs go out together in the next one. A change's caller
// learns whether it was kept; one that could not be written is taken back (the reminders in memory
// are always those of the file plus the changes still on their way). Shown reminders are never
// shown again in this run, even when their removal could not be written.

#include <QFuture>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/async.h"
#include "platform/notifications.h"
#include "platform/notifier_presenter.h"
#include "store/reminder_store.h"

class LocalNotifications : public QObject, public NotificationService {
  Q_OBJECT

 public:
  // `clock` gives the current time (the system's when empty).
  explicit LocalNotifications(std::unique_ptr<NotificationPresenter> presenter, ReminderStore store = {},
                              std::function<QDateTime()> clock = {});
  // Waits for the writes asked for.
  ~LocalNotifications() override;

  // Connects the presenter (throws when no notification service answers), then shows what is due
  // and times the next one.
  QCoro::Task<> initialise() override;
  // There is no permission to ask for: granted once the service answers.
  bool permissionGranted() override { return _started; }
  // Forgets and keeps reminders (each replacing one of the same key), takes the forgotten ones
  // away if they are on screen, and times the next one; works before the service has started too.
  // Completes once the file holds the change; throws ReminderFileError when it cannot be written.
  QCoro::Task<> change(QStringList cancel, QList<ScheduledNotification> schedule) override;
  QList<ScheduledNotification> scheduled() override;

  // The wall clock may have moved (a resumed computer, a test's clock): shows what is due now and
  // times the next one.
  void clockChanged();
  // Whether reminders are waiting in the file.
  bool hasPending();
  // Whether reminders the user asked for are waiting for the account signed in now (not the
  // app's own prompts, nor its reminders of due dates, nor another account's).
  bool userRemindersWaiting();
  QList<StoredReminder> pending();
  // Waits (blocking) until the file holds every change made: the write on its way, then the rest.
  void finishWrites();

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

 signals:
  // A write of the file ended (kept or failed); for tests that wait for the disk.
  void written();

 private:
  // One change not yet in the file.
  struct Change {
    QStringList cancel;
    QList<StoredReminder> put;
    // Reminders that were shown: kept in memory when the write fails (never shown twice), and
    // written with the next change.
    bool shown = false;
    // Whether it asks for a write of its own (a shown one whose write failed waits for the next).
    bool wantsWrite = true;
    // The caller waiting for it: empty when kept, else why not.
    std::optional<Completer<QString>> outcome;
  };

  QDateTime now() const;
  void ensureLoaded();
  void add(Change change);
  static void apply(QList<StoredReminder>& reminders, const Change& change);
  // Starts the next write when none runs and a change asks for one.
  void pump();
  QCoro::Task<> write(quint64 generation, qsizetype count, QList<StoredReminder> snapshot);
  void showDue();
  void show(const StoredReminder& reminder);
  // Reminders the user set whose time passed unseen: one as itself, several as one summary.
  void showMissed(const QList<StoredReminder>& missed);
  void arm();

  std::unique_ptr<NotificationPresenter> _presenter;
  ReminderStore _store;
  std::function<QDateTime()> _clock;
  QTimer _timer;
  // What the file holds, and what it will hold once the changes on their way are written.
  QList<StoredReminder> _disk;
  QList<StoredReminder> _reminders;
  QList<Change> _changes;
  // The write on its way (one at a time): its changes are the first `_writingCount`.
  QFuture<QString> _writing;
  bool _writeRunning = false;
  qsizetype _writingCount = 0;
  QList<StoredReminder> _writingSnapshot;
  // Moves on when the writes are finished from outside the event loop: a late answer is dropped.
  quint64 _generation = 0;
  bool _loaded = false;
  bool _started = false;
};
