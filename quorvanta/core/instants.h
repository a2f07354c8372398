#pragma once
// Instants as the service writes them (ISO-8601 texts), read into date-times and milliseconds.

#include <QDateTime>
#include <QString>

#include <optional>

// An ISO-8601 instant read leniently: a date alone, "T" or a blank before the time, seconds and
// fractions optional, "Z" or an offset; no zone means local time. None when it does not parse.
std::optional<QDateTime> parseInstant(const QString& text);
// The instant as whole milliseconds since the epoch.
std::optional<qint64> instantMs(const std::optional<QString>& text);
