/*
 * Looks for an action item's segment in two passes over normalised text. The first takes the
 * earliest segment that contains the whole quote; if there is none, the second counts the distinct
 * keywords each segment shares with quote and task. Both sides go through normalizeForMatch, so
 * case and punctuation play no part.
 */
#include "features/meeting/task_matching.h"

#include <QJsonObject>
#include <QSet>

#include "features/meeting/meeting_json.h"

namespace {

constexpr qsizetype keywordMinLength = 4;

// Accented and non-Latin letters are not kept and act as gaps: "Café 12" becomes "caf 12".
bool isMatchCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

}  // namespace

QString normalizeForMatch(const QString& text) {
  const QString lower = text.toLower();
  QString out;
  out.reserve(lower.size());
  bool gap = false;
  for (const QChar c : lower) {
    if (isMatchCharacter(c)) {
      // The blank is written only when another kept character follows, so none ends up at either
      // end: " Ship, v2! " becomes "ship v2".
      if (gap && !out.isEmpty()) out += QLatin1Char(' ');
      out += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return out;
}

NormalizedSegments::NormalizedSegments(const QJsonArray& segments) {
  _texts.reserve(segments.size());
  _words.reserve(segments.size());
  for (const QJsonValue& segment : segments) {
    // Every segment gets an entry, even one with empty text, so an index here is also the index in
    // the caller's array.
    _texts << normalizeForMatch(jsonText(segment.toObject().value(QStringLiteral("text"))));
    _words << _texts.last().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
}

std::optional<qsizetype> findTaskSegment(const QJsonArray& segments, const QJsonValue& quote, const QJsonValue& task) {
  if (segments.isEmpty()) return std::nullopt;
  return findTaskSegment(NormalizedSegments(segments), quote, task);
}

std::optional<qsizetype> findTaskSegment(const NormalizedSegments& segments, const QJsonValue& quote,
                                         const QJsonValue& task) {
  if (segments.size() == 0) return std::nullopt;

  const QString q = normalizeForMatch(jsonText(quote));
  if (!q.isEmpty()) {
    for (qsizetype i = 0; i < segments.size(); ++i) {
      if (segments.text(i).contains(q)) return i;
    }
  }

  QSet<QString> keywords;
  const QString joined = normalizeForMatch(jsonText(quote) + QLatin1Char(' ') + jsonText(task));
  for (const QString& word : joined.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.size() >= keywordMinLength) keywords.insert(word);
  }
  if (keywords.isEmpty()) return std::nullopt;

  // One shared word is enough only if it is the sole keyword. "Send the budget report" gives send,
  // budget and report, so a segment must hold two of them.
  const qsizetype needed = keywords.size() == 1 ? 1 : 2;
  qsizetype bestCount = 0;
  std::optional<qsizetype> best;
  QSet<QString> found;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    found.clear();
    for (const QString& word : segments.words(i)) {
      if (keywords.contains(word)) found.insert(word);
    }
    // Strictly greater, so the earliest segment wins a tie. A word repeated within a segment
    // counts once, because found is a set.
    if (found.size() > bestCount) {
      bestCount = found.size();
      best = i;
    }
  }
  if (best && bestCount >= needed) return best;
  return std::nullopt;
}
