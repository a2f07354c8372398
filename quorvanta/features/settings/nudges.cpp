/*
 * Plans reminders from a count of existing items and hands them to the notification service as a
 * replacement for the earlier plan. plan() is a pure calculation from count, time and texts;
 * sync() settles the permission first and then supplies the clock and language. Without permission
 * nothing is changed.
 */
#include "features/settings/nudges.h"

#include <QTimer>

#include "core/async.h"
#include "l10n/l10n.h"
#include "store/pref_keys.h"

std::function<QDateTime()> Nudges::clock = [] { return QDateTime::currentDateTime(); };
std::chrono::milliseconds Nudges::permissionDelay{4000};

namespace {

constexpr qint64 kThreeDays = 259200;
constexpr qint64 kSevenDays = 604800;
// A click on a nudge opens the recorder.
const QString kRecord = QStringLiteral("record");

// The remainder keeps any day of the month within the four texts.
NotificationText startPair(const AppLocalizations& l10n, int index) {
  switch (index % 4) {
    case 0: return {l10n.nudgeStartTitle1(), l10n.nudgeStartBody1(), kRecord};
    case 1: return {l10n.nudgeStartTitle2(), l10n.nudgeStartBody2(), kRecord};
    case 2: return {l10n.nudgeStartTitle3(), l10n.nudgeStartBody3(), kRecord};
    default: return {l10n.nudgeStartTitle4(), l10n.nudgeStartBody4(), kRecord};
  }
}

NotificationText comebackPair(const AppLocalizations& l10n, int index) {
  if (index % 2 == 0) return {l10n.nudgeComebackTitle1(), l10n.nudgeComebackBody1(), kRecord};
  return {l10n.nudgeComebackTitle2(), l10n.nudgeComebackBody2(), kRecord};
}

}  // namespace

const QStringList& Nudges::keys() {
  static const QStringList all = {QStringLiteral("nudge_a"), QStringLiteral("nudge_b"), QStringLiteral("nudge_c")};
  return all;
}

QDateTime Nudges::at2pm(const QDate& date, const QDateTime& reference) {
  return QDateTime(date, QTime(14, 0), reference.timeZone());
}

QList<PlannedNudge> Nudges::plan(int count, const QDateTime& now, const AppLocalizations& l10n) {
  // The day of the month picks the texts, so they vary between days without stored state. On the
  // 17th the three reminders use indexes 17, 18 and 19, which are texts 2, 3 and 4.
  const int day = now.date().day();
  if (count != 0) {
    // Only the first key is used here; sync() still names all keys in its change, so the other two
    // reminders of an earlier plan are covered.
    const QDate date = now.addSecs(kThreeDays).date();
    return {{keys()[0], at2pm(date, now), comebackPair(l10n, day)}};
  }
  // At 11:59 the first reminder is today at 14:00; from 12:00 on it is tomorrow, which leaves
  // about two hours or more before it.
  const QDateTime base = at2pm(now.time().hour() <= 11 ? now.date() : now.date().addDays(1), now);
  // Durations, not calendar days: a change of daylight-saving time in between shifts the hour.
  const QList<QDateTime> times = {base, base.addSecs(kThreeDays), base.addSecs(kSevenDays)};
  QList<PlannedNudge> planned;
  for (int i = 0; i < 3; ++i) planned.append({keys()[i], times[i], startPair(l10n, day + i)});
  return planned;
}

QCoro::Task<> Nudges::sync(Notifications& notifications, int count) {
  try {
    bool granted = co_await notifications.alreadyGranted();
    if (!granted && !prefs::nudgePermAsked.get()) {
      co_await sleepFor(permissionDelay);
      granted = co_await notifications.ensurePermission();
      // Recorded whatever the answer was, so a refusal is not followed by another request. If
      // asking throws, the flag stays unset and a later sync asks again.
      prefs::nudgePermAsked.set(true);
      Prefs::sync();
    }
    if (!granted) co_return;
    const auto l10n = systemL10n();
    QList<ScheduledNotification> planned;
    for (const PlannedNudge& nudge : plan(count, clock(), *l10n))
      planned.append(Notifier::reminder(nudge.key, nudge.at, nudge.text, ReminderKind::Prompt));
    // The old plan goes and the new one comes in one change, written only when it differs.
    co_await notifications.change(keys(), planned);
  } catch (const std::exception&) {
    // Any failure ends the plan silently; the earlier plan stands.
  }
}
