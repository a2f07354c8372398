#pragma once
// Dates and numbers as the meeting screen and its shared texts show them: ISO-8601 instants from
// the service, formatted in local time with a CLDR pattern, and whole numbers with the locale's
// digit grouping.

#include <QDateTime>
#include <QString>

#include <optional>

// The instant of an ISO-8601 text ("2025-03-07T23:30:00Z", "…+02:00", a fraction of a second
// of any length, or a local time without an offset); none when it does not parse.
std::optional<QDateTime> parseIsoInstant(const QString& text);

// The instant converted to this computer's local time and written with a CLDR pattern
// ("d MMM", "EEE d MMM, h:mm a") in the locale ("en", "zh_Hant_TW", …).
QString formatLocalDate(const QDateTime& instant, const QString& pattern, const QString& localeName);

// The same for an ISO-8601 text; none when the text does not parse.
std::optional<QString> formatLocalDate(const QString& isoText, const QString& pattern, const QString& localeName);

// A whole number with the locale's digit grouping ("13,157" in English).
QString groupedNumber(qint64 value, const QString& localeName);
