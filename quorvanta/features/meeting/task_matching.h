#pragma once
// Finding the transcript segment in which an action item was agreed: first by the item's quoted
// source words, then by the longer words that the source and the task share with a segment.

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Lower case, every run of characters other than a-z and 0-9 turned into one blank, trimmed.
QString normalizeForMatch(const QString& text);

// The segments' texts in normalised form, made once when several items are matched against the
// same transcript.
class NormalizedSegments {
 public:
  explicit NormalizedSegments(const QJsonArray& segments);
  qsizetype size() const { return _texts.size(); }
  const QString& text(qsizetype i) const { return _texts[i]; }
  const QStringList& words(qsizetype i) const { return _words[i]; }

 private:
  QStringList _texts;
  QList<QStringList> _words;
};

// The index of the segment an action item came from, or none. `quote` is the item's "source",
// `task` its "task" (missing values count as empty).
std::optional<qsizetype> findTaskSegment(const QJsonArray& segments, const QJsonValue& quote, const QJsonValue& task);
std::optional<qsizetype> findTaskSegment(const NormalizedSegments& segments, const QJsonValue& quote,
                                         const QJsonValue& task);
