/*
 * Keeps the scheduled reminders in memory and in a file, and shows each when its time comes.
 * _reminders is the wanted state, _disk the last known content of the file and _changes the queue
 * between them. change() and showDue() both go through add(), which edits memory at once and lets
 * pump() start a write when none runs. showDue() ends in arm(), whose timer leads back to
 * showDue().
 */
#include "platform/notifier_local.h"

#include <QPointer>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The key of the one notification that stands for the reminders missed together.
const QString kMissedKey = QStringLiteral("missed_reminders");

QString channelKey(NotificationChannel channel) {
  return channel == NotificationChannel::MeetingReminders ? QStringLiteral("meetings") : QStringLiteral("tasks");
}

// Any key other than "meetings" reads as the task channel, so an unknown value in the file still
// gives a usable reminder.
NotificationChannel channelOf(const QString& key) {
  return key == QLatin1String("meetings") ? NotificationChannel::MeetingReminders : NotificationChannel::TaskReminders;
}

// Whether a reminder may be shown now: it belongs to no account, or to the one signed in.
bool forAccountNow(const StoredReminder& r) { return r.account.isEmpty() || r.account == Notifier::account(); }

// Keeps the local date and time without a zone, so a reminder follows the wall clock: 07:00 UTC in
// a zone two hours ahead is stored as 09:00, and stays due at 09:00 if the local zone changes
// later.
StoredReminder storedOf(const ScheduledNotification& n) {
  const QDateTime local = n.at.toTimeZone(Notifier::localZone());
  return {n.key,
          QDateTime(local.date(), local.time()),
          channelKey(n.channel),
          n.text.title,
          n.text.body,
          n.text.route,
          n.daily,
          n.kind,
          n.account};
}

}  // namespace

LocalNotifications::LocalNotifications(std::unique_ptr<NotificationPresenter> presenter, ReminderStore store,
                                       std::function<QDateTime()> clock)
    : _presenter(std::move(presenter)), _store(std::move(store)), _clock(std::move(clock)) {
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, &LocalNotifications::showDue);
  connect(_presenter.get(), &NotificationPresenter::activated, this,
          [](const QString& route) { Notifier::deliverTap(route); });
}

LocalNotifications::~LocalNotifications() { finishWrites(); }

QDateTime LocalNotifications::now() const {
  const QDateTime t = _clock ? _clock() : QDateTime::currentDateTime();
  return t.toTimeZone(Notifier::localZone());
}

QCoro::Task<> LocalNotifications::initialise() {
  if (_started) co_return;
  co_await _presenter->start();
  // Two starts may overlap: the first one to finish shows what is due.
  if (_started) co_return;
  // Set before showDue(), which does nothing until the service has started.
  _started = true;
  ensureLoaded();
  showDue();
}

void LocalNotifications::ensureLoaded() {
  if (_loaded) return;
  _disk = _store.load();
  _reminders = _disk;
  _loaded = true;
}

// Removal comes before the append, so a key both cancelled and put ends up present with its new
// content. With A and B in the list, putting a new A gives B, then the new A.
void LocalNotifications::apply(QList<StoredReminder>& reminders, const Change& change) {
  reminders.removeIf([&](const StoredReminder& r) {
    if (change.cancel.contains(r.key)) return true;
    for (const StoredReminder& put : change.put)
      if (put.key == r.key) return true;
    return false;
  });
  reminders.append(change.put);
}

void LocalNotifications::add(Change change) {
  apply(_reminders, change);
  _changes.append(std::move(change));
  pump();
}

QCoro::Task<> LocalNotifications::change(QStringList cancel, QList<ScheduledNotification> schedule) {
  ensureLoaded();
  Change next;
  next.cancel = std::move(cancel);
  for (const ScheduledNotification& n : schedule) next.put.append(storedOf(n));
  QList<StoredReminder> after = _reminders;
  apply(after, next);
  // Done before the comparison below: a reminder already shown has left the list, so cancelling it
  // changes nothing there, yet it must still go from the screen.
  if (_started)
    for (const QString& key : next.cancel) _presenter->withdraw(key);
  // Nothing differs: nothing to write.
  if (after == _reminders) co_return;
  Completer<QString> outcome;
  next.outcome = outcome;
  add(std::move(next));
  // Timed before the write is awaited, so a slow disk does not hold up a reminder that is due
  // sooner.
  arm();
  const QString error = co_await outcome;
  if (!error.isEmpty()) throw ReminderFileError(error.toStdString());
}

QList<ScheduledNotification> LocalNotifications::scheduled() {
  ensureLoaded();
  QList<ScheduledNotification> out;
  for (const StoredReminder& r : _reminders) {
    ScheduledNotification n;
    n.key = r.key;
    n.id = Notifier::idOf(r.key);
    n.at = QDateTime(r.at.date(), r.at.time(), Notifier::localZone());
    n.channel = channelOf(r.channel);
    n.daily = r.daily;
    n.kind = r.kind;
    n.account = r.account;
    n.text = {r.title, r.body, r.route};
    out.append(n);
  }
  return out;
}

void LocalNotifications::pump() {
  if (_writeRunning) return;
  // Shown changes left over from a failed write ask for none themselves; otherwise a failing disk
  // would be retried without pause.
  if (std::none_of(_changes.cbegin(), _changes.cend(), [](const Change& c) { return c.wantsWrite; })) return;
  if (_reminders == _disk) {
    // The changes undid one another.
    for (Change& c : _changes)
      if (c.outcome) c.outcome->complete(QString());
    _changes.clear();
    return;
  }
  _writeRunning = true;
  // The snapshot already contains all queued changes, and the count marks them; those added while
  // the write runs queue up behind.
  spawn(write(_generation, _changes.size(), _reminders));
}

QCoro::Task<> LocalNotifications::write(quint64 generation, qsizetype count, QList<StoredReminder> snapshot) {
  // The object may be gone when the write ends, so the worker gets copies only and the pointer is
  // checked before any member is touched.
  QPointer<LocalNotifications> self = this;
  const ReminderStore store = _store;
  _writingCount = count;
  _writingSnapshot = snapshot;
  _writing = QtConcurrent::run(&workers(), [store, snapshot]() -> QString {
    try {
      store.save(snapshot);
      return QString();
    } catch (const ReminderFileError& e) { return QString::fromUtf8(e.what()); }
  });
  const QString error = co_await QFuture<QString>(_writing);
  // Finished from outside meanwhile (the program ends, the service goes): nothing is left to do.
  if (!self || generation != _generation) co_return;
  _writeRunning = false;
  // The queue only grows at its end during a write. If two changes were taken and a third came
  // meanwhile, the first two leave and the third waits for pump() below.
  QList<Change> done = _changes.mid(0, count);
  _changes.remove(0, count);
  if (error.isEmpty()) {
    _disk = snapshot;
  } else {
    std::fprintf(stderr, "Quorvanta: %s.\n", qPrintable(error));
    // Shown reminders stay as shown, and go with the next write; the other changes are taken back.
    QList<Change> kept;
    for (Change& c : done) {
      if (!c.shown) continue;
      c.wantsWrite = false;
      kept.append(c);
    }
    _changes = kept + _changes;
    // Memory is rebuilt from the file's content by replaying the shown changes and the newer ones
    // in order, which drops just the failed requests.
    _reminders = _disk;
    for (const Change& c : _changes) apply(_reminders, c);
    arm();
  }
  // Callers are told only after the lists and the queue are settled.
  for (Change& c : done)
    if (c.outcome) c.outcome->complete(error);
  emit written();
  pump();
}

void LocalNotifications::finishWrites() {
  if (!_loaded) return;
  QList<StoredReminder> onDisk = _disk;
  if (_writeRunning) {
    // A failed write leaves the file counted as holding _disk, so the comparison below saves
    // again.
    const QString error = _writing.result();  // waits
    if (error.isEmpty()) onDisk = _writingSnapshot;
  }
  // Makes the suspended write() return without touching the queue, which is settled here instead.
  ++_generation;
  _writeRunning = false;
  QString error;
  if (_reminders != onDisk) {
    try {
      _store.save(_reminders);
    } catch (const ReminderFileError& e) {
      error = QString::fromUtf8(e.what());
      std::fprintf(stderr, "Quorvanta: %s.\n", e.what());
    }
  }
  if (error.isEmpty()) _disk = _reminders;
  for (Change& c : _changes)
    if (c.outcome) c.outcome->complete(error);
  _changes.clear();
}

void LocalNotifications::clockChanged() {
  if (_started) showDue();
}

bool LocalNotifications::hasPending() {
  ensureLoaded();
  return !_reminders.isEmpty();
}

bool LocalNotifications::userRemindersWaiting() {
  ensureLoaded();
  return std::any_of(_reminders.cbegin(), _reminders.cend(),
                     [](const StoredReminder& r) { return r.kind == ReminderKind::Asked && forAccountNow(r); });
}

QList<StoredReminder> LocalNotifications::pending() {
  ensureLoaded();
  return _reminders;
}

void LocalNotifications::show(const StoredReminder& r) {
  _presenter->show({r.key, r.title, r.body, Notifier::channelName(channelOf(r.channel)), r.route});
}

// Expects at least one reminder, as the first one's route is read unconditionally.
void LocalNotifications::showMissed(const QList<StoredReminder>& missed) {
  if (missed.size() == 1) {
    show(missed[0]);
    return;
  }
  QStringList titles;
  QString route = missed[0].route;
  for (const StoredReminder& r : missed) {
    titles << r.title;
    if (r.route != route) route.clear();  // reminders of several places: a click opens the app only
  }
  // The shared key lets a later summary replace one still on screen.
  _presenter->show({kMissedKey, Notifier::missedTitle(int(missed.size())), titles.join(QLatin1Char('\n')),
                    Notifier::channelName(NotificationChannel::TaskReminders), route});
}

void LocalNotifications::showDue() {
  if (!_started) return;
  const QDateTime current = now();
  const QTimeZone zone = Notifier::localZone();
  Change shown;
  shown.shown = true;
  QList<StoredReminder> missed;
  // Changes are only collected in this loop; applying them here would alter the list while it is
  // being walked.
  for (const StoredReminder& r : _reminders) {
    const qint64 lateMs = QDateTime(r.at.date(), r.at.time(), zone).msecsTo(current);
    // Another account's reminder waits until that account is signed in again.
    if (lateMs < 0 || !forAccountNow(r)) continue;
    const bool prompt = r.kind == ReminderKind::Prompt;
    // A prompt 45 minutes late (2,700,000 ms) is within its 3,600,000 and is shown by itself; a
    // reminder of another kind that late is past the 60,000 of being on time and joins the missed
    // ones.
    if (prompt && lateMs > kPromptShelfLifeMs) {
      // Its moment has gone: not shown.
    } else if (!prompt && lateMs > kOnTimeMs) {
      missed.append(r);
    } else {
      show(r);
    }
    if (r.daily) {
      // At most once, however many days were missed; then its next day at the same local time.
      QDate day = current.date();
      // A daily 09:00 seen at 11:00 moves to tomorrow; yesterday's, seen at 08:00, moves to today.
      // At exactly 09:00 it must move on too, or it would be due again at once.
      if (QDateTime(day, r.at.time(), zone) <= current) day = day.addDays(1);
      StoredReminder next = r;
      next.at = QDateTime(day, r.at.time());
      shown.put.append(next);
    } else {
      shown.cancel.append(r.key);
    }
  }
  if (!missed.isEmpty()) showMissed(missed);
  // Written off the UI thread; should that fail, a later start may show them again.
  if (!shown.cancel.isEmpty() || !shown.put.isEmpty()) add(std::move(shown));
  // By now add() has removed or moved the reminders handled above; arm() would otherwise find them
  // overdue and fire immediately, over and over.
  arm();
}

void LocalNotifications::arm() {
  if (!_started || _reminders.isEmpty()) {
    _timer.stop();
    return;
  }
  const QDateTime current = now();
  const QTimeZone zone = Notifier::localZone();
  qint64 wait = std::numeric_limits<qint64>::max();
  // Another account's overdue reminder is left out, since it would hold the wait at zero while
  // showDue() keeps skipping it.
  for (const StoredReminder& r : _reminders)
    if (forAccountNow(r)) wait = std::min(wait, current.msecsTo(QDateTime(r.at.date(), r.at.time(), zone)));
  // An overdue reminder gives a negative wait, raised to 0. One three hours away is cut to ten
  // minutes, after which showDue() finds nothing due and arms again.
  _timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}
