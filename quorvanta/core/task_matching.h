#pragma once
// Finding the transcript segment in which an action item was agreed: first by the item's quoted
// source words, then by the longer words that the source and the task share with a segment.

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Lower case, every run of characters other than a-z and 0-9 turned into one blank, trimmed.
QString normalizeForMatch(const QString& text);

// The segments' texts in normalised form and the distinct words of each, made once when several
// items are matched against the same transcript.
class NormalizedSegments {
 public:
  explicit NormalizedSegments(const QJsonArray& segments);
  // From the segments' texts, in order.
  explicit NormalizedSegments(const QStringList& texts);
  NormalizedSegments(const NormalizedSegments&) = delete;
  NormalizedSegments& operator=(const NormalizedSegments&) = delete;

  qsizetype size() const { return _textEnd.size(); }
  // The first segment whose normalised text contains `needle` (a normalised text).
  std::optional<qsizetype> firstContaining(const QString& needle) const;
  // For each segment, how many of the (distinct) keywords are among its words.
  QList<qsizetype> keywordCounts(const QSet<QString>& keywords) const;

 private:
  QString _texts;                          // the normalised texts, each followed by a line break
  QList<qsizetype> _textEnd;               // where each segment's text ends in _texts
  QHash<QStringView, qsizetype> _wordIds;  // views into _texts
  QList<qsizetype> _words;                 // each segment's distinct word ids, segment after segment
  QList<qsizetype> _wordsEnd;              // where each segment's ids end in _words
};

// The index of the segment an action item came from, or none. `quote` is the item's "source",
// `task` its "task" (missing values count as empty).
std::optional<qsizetype> findTaskSegment(const QJsonArray& segments, const QJsonValue& quote, const QJsonValue& task);
std::optional<qsizetype> findTaskSegment(const QStringList& segmentTexts, const QJsonValue& quote,
                                         const QJsonValue& task);
std::optional<qsizetype> findTaskSegment(const NormalizedSegments& segments, const QJsonValue& quote,
                                         const QJsonValue& task);
