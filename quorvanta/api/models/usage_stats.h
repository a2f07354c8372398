#pragma once
// The user's usage figures as the service counts them (the statistics answer).

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct UsageStats {
  // The counts as shown: whole numbers as plain digits, others in their shortest form; empty
  // unless the value is a number.
  QString meetings;
  QString totalMinutes;
  QString daysActive;
  QString minutesThisMonth;
  QString avgMinutes;
  std::optional<QString> firstMeeting;  // ISO-8601 instant; none unless a text
  int streakWeeks = 0;                  // whole weeks (a fraction truncated); 0 unless a number
  QStringList selfDays;                 // date keys ("2025-03-07") with a note to self; the texts of the list
  int selfStreakWeeks = 0;              // 0 unless a number

  static UsageStats fromJson(const QJsonObject& json);
};

}  // namespace qv
