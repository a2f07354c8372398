#pragma once
// Re-engagement reminders: a user who has recorded nothing yet gets three reminders over the
// coming week at 14:00; a user with meetings or drafts gets one comeback reminder three days
// later. Every home load plans them anew, as one change that is written only when the plan differs
// from what stands. The first time notifications are not allowed yet, the plan asks for the
// permission once, four seconds after the load.

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

#include "platform/notifications.h"

class AppLocalizations;

// One planned nudge: its key, when, and the texts prepared for it.
struct PlannedNudge {
  QString key;
  QDateTime at;
  NotificationText text;
};

class Nudges {
 public:
  // Plans the nudges for `count` meetings plus drafts through `notifications`; never fails.
  static QCoro::Task<> sync(Notifications& notifications, int count);
  // The nudges a sync at `now` schedules, in order.
  static QList<PlannedNudge> plan(int count, const QDateTime& now, const AppLocalizations& l10n);
  // That date at 14:00 in the zone of `reference`.
  static QDateTime at2pm(const QDate& date, const QDateTime& reference);
  static const QStringList& keys();

  // The current local time and the wait before asking for the permission (tests replace them).
  static std::function<QDateTime()> clock;
  static std::chrono::milliseconds permissionDelay;
};
