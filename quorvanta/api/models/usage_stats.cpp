/*
 * Reads the statistics answer into display-ready values. Counts that are only shown become texts
 * through json::numberText, while the streaks stay integers.
 */
#include "api/models/usage_stats.h"

#include <QJsonArray>
#include <QJsonValue>

#include "core/json_util.h"

namespace qv {

namespace {

// A streak of 3.9 reads as 3, and the text "3" as 0, since only a JSON number counts.
int wholeOr0(const QJsonValue& value) { return value.isDouble() ? int(value.toDouble()) : 0; }

}  // namespace

UsageStats UsageStats::fromJson(const QJsonObject& json) {
  UsageStats stats;
  stats.meetings = json::numberText(json.value(QStringLiteral("meetings")));
  stats.totalMinutes = json::numberText(json.value(QStringLiteral("total_minutes")));
  stats.daysActive = json::numberText(json.value(QStringLiteral("days_active")));
  stats.minutesThisMonth = json::numberText(json.value(QStringLiteral("minutes_this_month")));
  stats.avgMinutes = json::numberText(json.value(QStringLiteral("avg_minutes")));
  const QJsonValue first = json.value(QStringLiteral("first_meeting"));
  // Assigned only for a text, so that none stays distinct from an empty text.
  if (first.isString()) stats.firstMeeting = first.toString();
  stats.streakWeeks = wholeOr0(json.value(QStringLiteral("streak_weeks")));
  // Entries of another kind are dropped, not kept as empty keys: ["2025-03-07", 5] gives one day.
  for (const QJsonValue& day : json.value(QStringLiteral("self_days")).toArray())
    if (day.isString()) stats.selfDays << day.toString();
  stats.selfStreakWeeks = wholeOr0(json.value(QStringLiteral("self_streak_weeks")));
  return stats;
}

}  // namespace qv
