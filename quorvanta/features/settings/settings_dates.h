#pragma once
// Dates and times as the settings, statistics and search screens show them: CLDR patterns in the
// interface's locale, in the time zone of the given moment.

#include <QDateTime>
#include <QString>

// `at` formatted with a CLDR pattern ("d MMM", "d MMM yyyy", "E") for a catalogue locale name
// ("en", "ar", "zh_Hant_TW"); empty when the pattern cannot be used.
QString formatDatePattern(const QDateTime& at, const QString& pattern, const QString& localeName);
// The hour and minute in the locale's short time format ("9:05 AM", "09:05").
QString formatShortTime(const QDateTime& at, const QString& localeName);
