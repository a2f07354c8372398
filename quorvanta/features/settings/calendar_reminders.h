#pragma once
// Meeting reminders from the computer's calendar: the next seven days are read through the
// channel "quorvanta/calendar", each suitable meeting gets a reminder a chosen number of minutes
// before it, and each day with meetings a morning brief at 08:00. The outcome of the last run is
// kept as a status record that settings show.
//
// The channel has no native side on this platform: the permission answers false, and a sync with
// reminders on stores the status "no_calendar".

#include "api/models/meeting_answers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class Api;
class AppLocalizations;
class Notifications;

// A run's stored status as settings read it: what happened and, for a scheduled run, the next
// meeting reminded of.
struct ReminderStatus {
  enum class State { Other, NoCalendar, NoNotif, NoEvents, NonePickable, Scheduled };
  State state = State::Other;
  int found = 0;       // events read when none could be picked
  QString title;       // the next meeting's title, "" when it has none
  qint64 startMs = 0;  // its start
  int count = 1;       // reminders scheduled
  // Reads a stored record; an unknown or missing state is Other.
  static ReminderStatus fromJson(const QJsonObject& json);
};

class CalendarReminders {
 public:
  // The minutes before a meeting that settings offer.
  static const QList<int>& leadChoices();

  // Re-reads the calendar and reschedules everything through `notifications`, with the briefs
  // `api` prepares; never fails.
  static QCoro::Task<> sync(Api& api, Notifications& notifications);
  static QCoro::Task<bool> hasPermission();
  static QCoro::Task<bool> requestPermission();
  // The last run's status ({"state": …}), or none when none is stored or it does not decode.
  static std::optional<QJsonObject> status();
  // The same, read into its typed form.
  static std::optional<ReminderStatus> lastRun();
  // On: stores the switch and syncs. Off: cancels every stored key and forgets the status.
  static QCoro::Task<> setEnabled(Api& api, Notifications& notifications, bool on);
  static int leadMinutes();
  static QCoro::Task<> setLeadMinutes(Api& api, Notifications& notifications, int minutes);

  // The events to remind of: not all-day, not declined, with a start, at most 8 hours long, the
  // reminder more than a minute after `now`; earliest first, repeats of title and start dropped,
  // at most 20.
  static QList<QJsonObject> pick(const QList<QJsonObject>& events, const QDateTime& now, int leadMinutes);
  // The number of qualifying events per local day (midnight in the zone of `reference`), in order
  // of first appearance; repeats and events too close to now count.
  static QList<QPair<QDateTime, int>> briefDays(const QList<QJsonObject>& events, const QDateTime& reference);
  // The body prepared for a reminder from the service's brief of that title.
  static QString reminderBody(const std::optional<qv::PrepBrief>& brief, const AppLocalizations& l10n);
  // The notification key of a meeting reminder and of a morning brief.
  static QString meetingKey(const QString& trimmedTitle, qint64 startMs);
  static QString briefKey(const QDateTime& midnight);

  // The current local time (replaceable in tests, with a time zone of their choice).
  static std::function<QDateTime()> clock;

 private:
  // Cancels every reminder a run scheduled and forgets their keys.
  static QCoro::Task<> _cancelAll(Notifications& notifications);
};
