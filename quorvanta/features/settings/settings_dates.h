#pragma once
// Times as the settings screen shows them.

#include <QDateTime>
#include <QString>

// The hour and minute of `at` (in its own time zone) in the locale's short time format
// ("9:05 AM", "09:05").
QString formatShortTime(const QDateTime& at, const QString& localeName);
