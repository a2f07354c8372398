#include "platform/notifier_local.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The key of the one notification that stands for the reminders missed together.
const QString kMissedKey = QStringLiteral("missed_reminders");

QString channelKey(NotificationChannel channel) {
  return channel == NotificationChannel::MeetingReminders ? QStringLiteral("meetings") : QStringLiteral("tasks");
}

NotificationChannel channelOf(const QString& key) {
  return key == QLatin1String("meetings") ? NotificationChannel::MeetingReminders : NotificationChannel::TaskReminders;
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

QDateTime LocalNotifications::now() const {
  const QDateTime t = _clock ? _clock() : QDateTime::currentDateTime();
  return t.toTimeZone(Notifier::localZone());
}

QCoro::Task<> LocalNotifications::initialise() {
  if (_started) co_return;
  co_await _presenter->start();
  // Two starts may overlap: the first one to finish shows what is due.
  if (_started) co_return;
  _started = true;
  ensureLoaded();
  showDue();
}

void LocalNotifications::ensureLoaded() {
  if (_loaded) return;
  _reminders = _store.load();
  _loaded = true;
}

void LocalNotifications::save() { _store.save(_reminders); }

void LocalNotifications::schedule(const ScheduledNotification& n) {
  ensureLoaded();
  const QDateTime local = n.at.toTimeZone(Notifier::localZone());
  StoredReminder r{n.key,
                   QDateTime(local.date(), local.time()),
                   channelKey(n.channel),
                   n.text.title,
                   n.text.body,
                   n.text.route,
                   n.daily,
                   n.prompt};
  QList<StoredReminder> next = _reminders;
  next.removeIf([&](const StoredReminder& old) { return old.key == n.key; });
  next.append(r);
  _store.save(next);
  _reminders = next;
  arm();
}

void LocalNotifications::cancel(const QString& key) {
  ensureLoaded();
  const qsizetype removed = _reminders.removeIf([&](const StoredReminder& r) { return r.key == key; });
  if (removed > 0) save();
  if (_started) _presenter->withdraw(key);
  arm();
}

void LocalNotifications::clockChanged() {
  if (_started) showDue();
}

bool LocalNotifications::hasPending() {
  ensureLoaded();
  return !_reminders.isEmpty();
}

QList<StoredReminder> LocalNotifications::pending() {
  ensureLoaded();
  return _reminders;
}

void LocalNotifications::show(const StoredReminder& r) {
  _presenter->show({r.key, r.title, r.body, Notifier::channelName(channelOf(r.channel)), r.route});
}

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
  _presenter->show({kMissedKey, Notifier::missedTitle(int(missed.size())), titles.join(QLatin1Char('\n')),
                    Notifier::channelName(NotificationChannel::TaskReminders), route});
}

void LocalNotifications::showDue() {
  if (!_started) return;
  const QDateTime current = now();
  const QTimeZone zone = Notifier::localZone();
  bool changed = false;
  QList<StoredReminder> missed;
  for (qsizetype i = 0; i < _reminders.size();) {
    StoredReminder& r = _reminders[i];
    const qint64 lateMs = QDateTime(r.at.date(), r.at.time(), zone).msecsTo(current);
    if (lateMs < 0) {
      ++i;
      continue;
    }
    changed = true;
    if (r.prompt && lateMs > kPromptShelfLifeMs) {
      // Its moment has gone: not shown.
    } else if (!r.prompt && lateMs > kOnTimeMs) {
      missed.append(r);
    } else {
      show(r);
    }
    if (r.daily) {
      // At most once, however many days were missed; then its next day at the same local time.
      QDate day = current.date();
      if (QDateTime(day, r.at.time(), zone) <= current) day = day.addDays(1);
      r.at = QDateTime(day, r.at.time());
      ++i;
    } else {
      _reminders.removeAt(i);
    }
  }
  if (!missed.isEmpty()) showMissed(missed);
  if (changed) {
    try {
      save();
    } catch (const std::exception& e) {
      // Shown all the same; a later start may show it again.
      std::fprintf(stderr, "Quorvanta: %s.\n", e.what());
    }
  }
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
  for (const StoredReminder& r : _reminders) wait = std::min(wait, current.msecsTo(QDateTime(r.at.date(), r.at.time(), zone)));
  _timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}
