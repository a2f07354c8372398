/*
 * Matches an action item to a transcript segment by comparing normalised texts. NormalizedSegments
 * joins all segment texts into one string and gives each distinct word a number, so that one
 * search covers the whole transcript and keywords are counted by number. findTaskSegment looks for
 * the whole quote first, and falls back to counting shared keywords when the quote is empty or not
 * found.
 */
#include "core/task_matching.h"

#include <QJsonObject>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>

#include "core/json_util.h"

namespace {

// Shorter words never become keywords, as words like "the" occur in too many segments to tell them
// apart.
constexpr qsizetype keywordMinLength = 4;

bool isMatchCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

// Appends the normalised form of `text` to `out`.
void appendNormalized(QString& out, const QString& text) {
  // Lower-casing maps a few characters outside ASCII onto a-z (the Kelvin sign, the dotted
  // capital I): only texts that have such characters pay for the full mapping.
  const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
  const QString lower = ascii ? text : text.toLower();
  const qsizetype start = out.size();
  // The result is never longer than the input, because each blank written stands for at least one
  // skipped character. The buffer is thus large enough, and the pointers into it stay valid
  // through the loop.
  out.resize(start + lower.size());
  QChar* const begin = out.data() + start;
  QChar* end = begin;
  bool gap = false;
  for (QChar c : lower) {
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    if (isMatchCharacter(c)) {
      // The blank is written only once a further word follows, so none appears at either end: "
      // Hello, World!" becomes "hello world".
      if (gap && end != begin) *end++ = QLatin1Char(' ');
      *end++ = c;
      gap = false;
    } else {
      gap = true;
    }
  }
  out.truncate(start + (end - begin));
}

}  // namespace

QString normalizeForMatch(const QString& text) {
  QString out;
  appendNormalized(out, text);
  return out;
}

namespace {

QStringList segmentTexts(const QJsonArray& segments) {
  QStringList texts;
  texts.reserve(segments.size());
  // A segment that is not an object, or has no text, gives an empty text instead of being skipped,
  // so positions in the list remain segment indexes.
  for (const QJsonValue& segment : segments) texts << jsonText(segment.toObject().value(QStringLiteral("text")));
  return texts;
}

}  // namespace

NormalizedSegments::NormalizedSegments(const QJsonArray& segments) : NormalizedSegments(segmentTexts(segments)) {}

NormalizedSegments::NormalizedSegments(const QStringList& texts) {
  _textEnd.reserve(texts.size());
  _wordsEnd.reserve(texts.size());
  for (const QString& text : texts) {
    appendNormalized(_texts, text);
    // For "Call Bob" and "Bob", _texts is "call bob\nbob\n" and the ends are 8 and 12.
    _textEnd << _texts.size();
    _texts += QLatin1Char('\n');  // never part of a normalised needle, so no match spans two segments
  }
  // The words are the runs between single blanks; a segment lists each word once.
  QList<qsizetype> lastSegmentOf;  // by word id: the last segment that listed it
  // This pass starts only when _texts is complete: the keys of _wordIds are views into it, and
  // appending later could move its buffer and leave them dangling.
  qsizetype wordStart = 0;
  for (qsizetype i = 0; i < size(); ++i) {
    // Runs up to and including the end position, so that the last word is closed as well;
    // wordStart then steps over the line break into the next segment.
    for (qsizetype at = wordStart; at <= _textEnd[i]; ++at) {
      if (at < _textEnd[i] && _texts.at(at) != QLatin1Char(' ')) continue;
      const QStringView word = QStringView(_texts).mid(wordStart, at - wordStart);
      wordStart = at + 1;
      if (word.isEmpty()) continue;
      const auto found = _wordIds.constFind(word);
      const qsizetype id = found != _wordIds.cend() ? *found : _wordIds.insert(word, _wordIds.size()).value();
      // Ids are handed out as 0, 1, 2 and so on, so an id equal to the list's size belongs to a
      // new word and needs its own entry.
      if (id == lastSegmentOf.size()) lastSegmentOf << -1;
      if (lastSegmentOf[id] == i) continue;
      lastSegmentOf[id] = i;
      _words << id;
    }
    _wordsEnd << _words.size();
  }
}

// The search is by characters, not whole words, so "art" is also found in "start". An empty needle
// would match at once; findTaskSegment rules that out.
std::optional<qsizetype> NormalizedSegments::firstContaining(const QString& needle) const {
  const qsizetype at = QStringMatcher(needle).indexIn(_texts);
  if (at < 0) return std::nullopt;
  // The segment is the first one whose end is not before the end of the match. With ends 8 and 12,
  // a match ending at 8 gives index 0.
  return std::lower_bound(_textEnd.cbegin(), _textEnd.cend(), at + needle.size()) - _textEnd.cbegin();
}

QList<qsizetype> NormalizedSegments::keywordCounts(const QSet<QString>& keywords) const {
  // Marking the keywords by id first leaves only list lookups for the counting loop. Keywords that
  // occur in no segment are ignored.
  QList<bool> isKeyword(_wordIds.size(), false);
  for (const QString& keyword : keywords) {
    const auto found = _wordIds.constFind(keyword);
    if (found != _wordIds.cend()) isKeyword[*found] = true;
  }
  QList<qsizetype> counts(size(), 0);
  qsizetype from = 0;
  for (qsizetype i = 0; i < size(); ++i) {
    for (qsizetype w = from; w < _wordsEnd[i]; ++w) counts[i] += isKeyword[_words[w]];
    from = _wordsEnd[i];
  }
  return counts;
}

std::optional<qsizetype> findTaskSegment(const QJsonArray& segments, const QJsonValue& quote, const QJsonValue& task) {
  if (segments.isEmpty()) return std::nullopt;
  return findTaskSegment(NormalizedSegments(segments), quote, task);
}

std::optional<qsizetype> findTaskSegment(const QStringList& segmentTexts, const QJsonValue& quote,
                                         const QJsonValue& task) {
  if (segmentTexts.isEmpty()) return std::nullopt;
  return findTaskSegment(NormalizedSegments(segmentTexts), quote, task);
}

std::optional<qsizetype> findTaskSegment(const NormalizedSegments& segments, const QJsonValue& quote,
                                         const QJsonValue& task) {
  if (segments.size() == 0) return std::nullopt;

  const QString q = normalizeForMatch(jsonText(quote));
  if (!q.isEmpty()) {
    if (const auto first = segments.firstContaining(q)) return first;
  }

  QSet<QString> keywords;
  // The quote's words count here too, so a quote that differs slightly from the transcript can
  // still lead to its segment.
  const QString joined = normalizeForMatch(jsonText(quote) + QLatin1Char(' ') + jsonText(task));
  for (const QString& word : joined.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.size() >= keywordMinLength) keywords.insert(word);
  }
  if (keywords.isEmpty()) return std::nullopt;

  // How many distinct keywords each segment holds; the first segment with the highest count wins.
  const qsizetype needed = keywords.size() == 1 ? 1 : 2;
  const QList<qsizetype> counts = segments.keywordCounts(keywords);
  qsizetype bestCount = 0;
  std::optional<qsizetype> best;
  for (qsizetype i = 0; i < counts.size(); ++i) {
    if (counts[i] > bestCount) {
      bestCount = counts[i];
      best = i;
    }
  }
  if (best && bestCount >= needed) return best;
  return std::nullopt;
}
