/*
 * Reads a week of events from the calendar channel, turns them into keyed notifications and
 * records the outcome in the preferences. Everything meets in sync: it checks the switch and both
 * permissions, reads and picks events, asks for briefs, and only then replaces the reminders of
 * the run before. The stored key list links one run to the next, since _cancelAll knows what to
 * cancel only from it. The setters save their preference before calling sync, which reads the
 * switch and the lead time back from there.
 */
#include "features/settings/calendar_reminders.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

#include "api/api.h"
#include "core/async.h"
#include "engine/method_channel.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/notifications.h"
#include "store/pref_keys.h"

// Its time zone counts as much as its instant: sync takes day boundaries and the 08:00 of the
// morning briefs from it.
std::function<QDateTime()> CalendarReminders::clock = [] { return QDateTime::currentDateTime(); };

namespace {

constexpr qint64 kMaxLengthMs = 8LL * 3600 * 1000;
constexpr qint64 kWindowMs = 604800LL * 1000;
constexpr int kMaxPicked = 20;

// Converts recursively. Both integer widths become doubles, the number type of JSON, which hold
// epoch milliseconds exactly; map entries whose key is not a string are dropped, and a value of no
// handled type becomes null.
QJsonValue toJson(const engine::EncodableValue& value) {
  if (const auto* b = value.Get<bool>()) return *b;
  if (value.Is<int32_t>() || value.Is<int64_t>()) return double(value.LongValue());
  if (const auto* d = value.Get<double>()) return *d;
  if (const auto* s = value.Get<std::string>()) return QString::fromStdString(*s);
  if (const auto* list = value.Get<engine::EncodableList>()) {
    QJsonArray out;
    for (const auto& item : *list) out.append(toJson(item));
    return out;
  }
  if (const auto* map = value.Get<engine::EncodableMap>()) {
    QJsonObject out;
    for (const auto& [k, v] : *map)
      if (const auto* key = k.Get<std::string>()) out.insert(QString::fromStdString(*key), toJson(v));
    return out;
  }
  return QJsonValue::Null;
}

// One call on the calendar channel; fails when nothing answers it.
QCoro::Task<QJsonValue> callCalendar(const char* method, engine::EncodableValue arguments = {}) {
  engine::BinaryMessenger* messenger = appMessenger();
  if (!messenger) throw std::runtime_error("No messenger for the calendar channel");
  Completer<engine::MethodResponse> done;
  engine::MethodChannel(messenger, "quorvanta/calendar")
      .InvokeMethod(method, std::move(arguments),
                    [done](engine::MethodResponse response) { done.complete(std::move(response)); });
  const engine::MethodResponse response = co_await done;
  // Anything but success becomes an exception, so callers need only one failure path: askFlag
  // reads it as false, and sync ends its run.
  if (response.kind != engine::MethodResponse::Kind::success)
    throw std::runtime_error("The calendar channel did not answer " + std::string(method));
  co_return toJson(response.result);
}

// A failed call and an answer that is not a boolean both count as false.
QCoro::Task<bool> askFlag(const char* method) {
  try {
    const QJsonValue answer = co_await callCalendar(method);
    co_return answer.toBool(false);
  } catch (const std::runtime_error&) { co_return false; }
}

bool isTrue(const QJsonObject& event, const char* key) { return event.value(QLatin1String(key)).toBool(false); }

std::optional<qint64> startOf(const QJsonObject& event) {
  const QJsonValue start = event.value(QStringLiteral("startMs"));
  // Tested by type, because a missing start would otherwise convert to 0, which is itself a valid
  // instant.
  if (!start.isDouble()) return std::nullopt;
  return qint64(start.toDouble());
}

// Not all-day, not declined, has a start, and lasts at most 8 hours (or has no end).
bool qualifies(const QJsonObject& event) {
  if (isTrue(event, "allDay") || isTrue(event, "declined")) return false;
  const auto start = startOf(event);
  if (!start) return false;
  const QJsonValue end = event.value(QStringLiteral("endMs"));
  // The limit is inclusive: 09:00 to 17:00 is exactly 28,800,000 ms and qualifies, one millisecond
  // more does not.
  return !end.isDouble() || qint64(end.toDouble()) - *start <= kMaxLengthMs;
}

QDateTime inZoneOf(const QDateTime& reference, qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, reference.timeZone());
}

QString titleOf(const QJsonObject& event) { return event.value(QStringLiteral("title")).toString().trimmed(); }

void storeStatus(const QJsonObject& status) {
  prefs::meetingReminderStatus.set(QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact)));
  Prefs::sync();
}

}  // namespace

const QList<int>& CalendarReminders::leadChoices() {
  static const QList<int> choices = {2, 5, 10, 15};
  return choices;
}

QCoro::Task<bool> CalendarReminders::hasPermission() { co_return co_await askFlag("hasPermission"); }
QCoro::Task<bool> CalendarReminders::requestPermission() { co_return co_await askFlag("requestPermission"); }

std::optional<QJsonObject> CalendarReminders::status() {
  const std::optional<QString> stored = prefs::meetingReminderStatus.get();
  // Nothing stored, text that does not parse and JSON that is not an object all give none.
  if (!stored) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

std::optional<ReminderStatus> CalendarReminders::lastRun() {
  const std::optional<QJsonObject> json = status();
  if (!json) return std::nullopt;
  return ReminderStatus::fromJson(*json);
}

ReminderStatus ReminderStatus::fromJson(const QJsonObject& json) {
  static const QHash<QString, State> states{{QStringLiteral("no_calendar"), State::NoCalendar},
                                            {QStringLiteral("no_notif"), State::NoNotif},
                                            {QStringLiteral("no_events"), State::NoEvents},
                                            {QStringLiteral("none_pickable"), State::NonePickable},
                                            {QStringLiteral("scheduled"), State::Scheduled}};
  ReminderStatus out;
  out.state = states.value(json.value(QStringLiteral("state")).toString(), State::Other);
  const QJsonValue found = json.value(QStringLiteral("found"));
  // Copied only when present as a number, so that the defaults declared in the struct survive; for
  // count that default is 1, not 0.
  if (found.isDouble()) out.found = int(found.toDouble());
  out.title = json.value(QStringLiteral("title")).toString();
  out.startMs = qint64(json.value(QStringLiteral("startMs")).toDouble());
  const QJsonValue count = json.value(QStringLiteral("count"));
  if (count.isDouble()) out.count = int(count.toDouble());
  return out;
}

int CalendarReminders::leadMinutes() { return int(prefs::meetingReminderLeadMin.get()); }

QCoro::Task<> CalendarReminders::setEnabled(Api& api, Notifications& notifications, bool on) {
  // Stored before sync runs, which would otherwise still find the switch off and return at its
  // first check.
  prefs::meetingReminders.set(on);
  Prefs::sync();
  if (on) {
    co_await sync(api, notifications);
  } else {
    co_await _cancelAll(notifications);
    prefs::meetingReminderStatus.remove();
    Prefs::sync();
  }
}

QCoro::Task<> CalendarReminders::setLeadMinutes(Api& api, Notifications& notifications, int minutes) {
  prefs::meetingReminderLeadMin.set(minutes);
  Prefs::sync();
  // With reminders switched off this returns without rescheduling, and the new lead time waits for
  // the next run.
  co_await sync(api, notifications);
}

QCoro::Task<> CalendarReminders::_cancelAll(Notifications& notifications) {
  for (const QString& key : prefs::meetingReminderKeys.get()) {
    // Caught for each key, so that one failing cancellation does not keep the remaining ones from
    // being tried.
    try {
      co_await notifications.cancel(key);
    } catch (const std::exception&) {}
  }
  prefs::meetingReminderKeys.remove();
  Prefs::sync();
}

QString CalendarReminders::meetingKey(const QString& trimmedTitle, qint64 startMs) {
  return QStringLiteral("mtg_%1_%2").arg(Notifier::idOf(trimmedTitle)).arg(startMs);
}

QString CalendarReminders::briefKey(const QDateTime& midnight) {
  // Built from midnight alone, so a day has the same key in each run, however many meetings it
  // holds.
  return QStringLiteral("brief_%1").arg(midnight.toMSecsSinceEpoch());
}

QList<QJsonObject> CalendarReminders::pick(const QList<QJsonObject>& events, const QDateTime& now, int leadMinutes) {
  const qint64 nowMs = now.toMSecsSinceEpoch();
  const qint64 leadMs = qint64(leadMinutes) * 60000;
  QList<QJsonObject> kept;
  // qualifies comes first because it guarantees the start that is dereferenced after it. With a
  // lead of 10 minutes at 12:00, a meeting at 12:11 is dropped, as its reminder would fall at
  // 12:01, not later than that; one at 12:12 is kept.
  for (const QJsonObject& event : events)
    if (qualifies(event) && nowMs + 60000 < *startOf(event) - leadMs) kept.append(event);
  // Sorting before the cap makes the 20 kept the earliest ones; being stable, it leaves meetings
  // with equal starts in calendar order.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const QJsonObject& a, const QJsonObject& b) { return *startOf(a) < *startOf(b); });
  QList<QJsonObject> picked;
  QSet<QString> seen;
  for (const QJsonObject& event : kept) {
    // The start is part of the identity, so a recurring meeting keeps each of its occurrences.
    const QString id =
        event.value(QStringLiteral("title")).toString() + QLatin1Char('_') + QString::number(*startOf(event));
    if (seen.contains(id)) continue;
    seen.insert(id);
    picked.append(event);
    if (picked.size() == kMaxPicked) break;
  }
  return picked;
}

QList<QPair<QDateTime, int>> CalendarReminders::briefDays(const QList<QJsonObject>& events,
                                                          const QDateTime& reference) {
  QList<QPair<QDateTime, int>> days;
  for (const QJsonObject& event : events) {
    if (!qualifies(event)) continue;
    // The day depends on the zone: an event at 23:30 UTC belongs to the next day when the
    // reference is one hour ahead.
    const QDate day = inZoneOf(reference, *startOf(event)).date();
    // startOfDay gives the first valid moment of the day, which also works where a clock change
    // skips midnight.
    const QDateTime midnight = day.startOfDay(reference.timeZone());
    auto at = std::find_if(days.begin(), days.end(), [&](const auto& entry) { return entry.first == midnight; });
    if (at == days.end())
      days.append({midnight, 1});
    else
      ++at->second;
  }
  return days;
}

QString CalendarReminders::reminderBody(const std::optional<qv::PrepBrief>& brief, const AppLocalizations& l10n) {
  const int open = brief ? brief->open : 0;
  // No brief and a brief without open items read the same: an invitation to record.
  if (open < 1) return l10n.tapToRecordInvite();
  QString ownerPart;
  if (brief->topOwner && brief->topOwnerCount > 0) ownerPart = l10n.withOwnerCount(brief->topOwnerCount, *brief->topOwner);
  return l10n.lastTimeOpenItems(open, ownerPart);
}

QCoro::Task<> CalendarReminders::sync(Api& api, Notifications& notifications) {
  try {
    if (!prefs::meetingReminders.get()) co_return;
    if (!co_await hasPermission()) {
      storeStatus({{QStringLiteral("state"), QStringLiteral("no_calendar")}});
      co_return;
    }
    if (!co_await notifications.alreadyGranted()) {
      storeStatus({{QStringLiteral("state"), QStringLiteral("no_notif")}});
      co_return;
    }
    const int lead = leadMinutes();
    // Read once, so that the window, the picking and the briefs all measure from the same moment.
    const QDateTime now = clock();
    const qint64 nowMs = now.toMSecsSinceEpoch();

    engine::EncodableMap window;
    window[engine::EncodableValue("fromMs")] = engine::EncodableValue(int64_t(nowMs));
    window[engine::EncodableValue("toMs")] = engine::EncodableValue(int64_t(nowMs + kWindowMs));
    const QJsonValue answer = co_await callCalendar("events", engine::EncodableValue(std::move(window)));
    QList<QJsonObject> events;
    for (const QJsonValue& item : answer.toArray()) {
      // Leaves before anything is cancelled, so the earlier reminders and status remain.
      if (!item.isObject()) co_return;  // every element must be a map
      events.append(item.toObject());
    }

    const QList<QJsonObject> picked = pick(events, now, lead);
    qv::PrepBriefs briefs;
    if (!picked.isEmpty()) {
      QStringList titles;
      for (const QJsonObject& event : picked) {
        const QString title = titleOf(event);
        // Titles are sent trimmed and once each; the lookup below uses the same trimmed form.
        if (!title.isEmpty() && !titles.contains(title)) titles.append(title);
      }
      // Briefs are optional: after an ApiError the map stays empty and reminders carry the plain
      // invitation.
      try {
        briefs = co_await api.search().prepBriefs(titles);
      } catch (const ApiError&) {}
    }

    // Kept until the calendar and the briefs have been read, because a failure up to here must
    // leave the earlier reminders standing.
    co_await _cancelAll(notifications);
    const auto l10n = systemL10n();
    QStringList keys;
    for (const QJsonObject& event : picked) {
      const qint64 start = *startOf(event);
      const QString title = titleOf(event);
      const QString key = meetingKey(title, start);
      const auto brief = briefs.constFind(title);
      NotificationText text{l10n->meetingStartsIn(title.isEmpty() ? l10n->yourMeetingFallback() : isolate(title), lead),
                            reminderBody(brief != briefs.cend() ? std::optional(*brief) : std::nullopt, *l10n),
                            QStringLiteral("record")};
      const QDateTime at = inZoneOf(now, start - qint64(lead) * 60000);
      // Only keys whose reminder was accepted are remembered for later cancelling.
      if (co_await notifications.meetingRemind(key, at, text)) keys.append(key);
    }
    // Counts from all events read, not from the picked ones, so meetings that are too close or
    // beyond the cap of 20 still add to their day.
    for (const auto& [midnight, count] : briefDays(events, now)) {
      // Set as a wall clock time rather than midnight plus eight hours, which would give 09:00 on
      // a day when clocks go forward an hour.
      const QDateTime at(midnight.date(), QTime(8, 0), now.timeZone());
      // Today's brief is left out from 07:59 on, by the same one-minute margin that pick uses.
      if (!(nowMs + 60000 < at.toMSecsSinceEpoch())) continue;
      const QString key = briefKey(midnight);
      NotificationText text{l10n->nMeetingsToday(count),
                            count == 1 ? l10n->morningBriefOne() : l10n->morningBriefMany(), QString()};
      if (co_await notifications.meetingRemind(key, at, text)) keys.append(key);
    }
    // Saved after both loops, so that the list covers meeting reminders and morning briefs alike.
    prefs::meetingReminderKeys.set(keys);
    Prefs::sync();

    if (!picked.isEmpty()) {
      // The earliest meeting, since pick returns them sorted.
      const QJsonObject& first = picked.first();
      storeStatus({{QStringLiteral("state"), QStringLiteral("scheduled")},
                   {QStringLiteral("count"), picked.size()},
                   {QStringLiteral("title"), first.value(QStringLiteral("title")).toString()},
                   {QStringLiteral("startMs"), double(*startOf(first))}});
    } else {
      // Separates an empty calendar from one with nothing suitable: three all-day events give
      // "none_pickable" with found 3.
      storeStatus(
          {{QStringLiteral("state"), events.isEmpty() ? QStringLiteral("no_events") : QStringLiteral("none_pickable")},
           {QStringLiteral("found"), events.size()}});
    }
  } catch (const std::exception&) {
    // Any failure ends the run silently; what was stored stays.
  }
}
