/*
 * Reads ISO-8601 texts into date-times in two stages: the pattern checks the text's form, then the
 * code checks the ranges of its parts. instantMs passes a missing or unreadable text on as none.
 */
#include "core/instants.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

std::optional<QDateTime> parseInstant(const QString& text) {
  static const QRegularExpression iso(QStringLiteral(
      "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
      "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
  const auto m = iso.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
  // Pads or cuts the fraction to three digits, without rounding: ".5" gives 500 ms, ".1239" gives
  // 123.
  const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
  if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
  QDateTime result;
  const QTime time = hour == 24 ? QTime(0, 0) : QTime(hour, minute, second, ms);
  // QTime has no hour 24, so 2024-02-29T24:00 becomes 2024-03-01 00:00; addDays carries over month
  // and year ends.
  const QDate day = hour == 24 ? date.addDays(1) : date;
  if (hour == 24 && (minute || second || ms)) return std::nullopt;
  if (m.captured(8).isEmpty()) {
    result = QDateTime(day, time);  // local time
  } else {
    int offset = 0;
    // For "Z" this group is empty and the offset stays 0; "-05:30" gives -19800 seconds.
    if (!m.captured(9).isEmpty()) {
      offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
      if (m.captured(9) == QLatin1String("-")) offset = -offset;
    }
    result = QDateTime(day, time, QTimeZone(offset));
  }
  if (!result.isValid()) return std::nullopt;
  return result;
}

std::optional<qint64> instantMs(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const auto instant = parseInstant(*text);
  if (!instant) return std::nullopt;
  return instant->toMSecsSinceEpoch();
}
