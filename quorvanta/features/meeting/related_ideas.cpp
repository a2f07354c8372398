/*
 * Finds ideas that resemble a given one by counting shared keywords. relatedIdeas() takes the
 * keywords of both texts through ideaKeywords(), which lowers the case, splits into words and
 * drops short ones and those in ideaStopWords(). At least one shared word makes a match, and the
 * best matches come first.
 */
#include "features/meeting/related_ideas.h"

#include <algorithm>

#include "features/meeting/meeting_json.h"

namespace {

constexpr qsizetype keywordMinLength = 3;
constexpr qsizetype maxRelated = 5;

// Letters and numbers of any script make up words; everything else separates them, so "follow-up"
// gives "follow" and "up", and "up" is then too short to keep.
bool isWordCharacter(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
  }
}

QSet<QString> keywordsOf(const QJsonObject& idea) { return ideaKeywords(jsonText(idea.value(QStringLiteral("text")))); }

}  // namespace

// Entries must be lower case, because ideaKeywords() looks words up after lowering the text.
const QSet<QString>& ideaStopWords() {
  static const QSet<QString> words{
      "a",     "an",     "the",   "and",  "or",    "but",   "if",    "then", "so",   "to",    "of",   "in",
      "on",    "at",     "for",   "with", "by",    "from",  "as",    "is",   "are",  "was",   "were", "be",
      "been",  "it",     "its",   "this", "that",  "these", "those", "i",    "we",   "you",   "they", "them",
      "he",    "she",    "my",    "our",  "your",  "their", "me",    "us",   "do",   "does",  "did",  "can",
      "could", "should", "would", "will", "shall", "may",   "might", "must", "have", "has",   "had",  "not",
      "no",    "yes",    "more",  "some", "any",   "all",   "also",  "just", "like", "about", "into", "over",
      "up",    "out",    "try",   "make", "get",   "thing", "things"};
  return words;
}

QSet<QString> ideaKeywords(const QString& text) {
  const QString lower = text.toLower();
  const QSet<QString>& stopWords = ideaStopWords();
  QSet<QString> keywords;
  const auto take = [&](qsizetype from, qsizetype to) {
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (to - from < keywordMinLength) return;
    QString word = lower.mid(from, to - from);
    if (!stopWords.contains(word)) keywords.insert(std::move(word));
  };
  qsizetype wordStart = -1;
  for (qsizetype at = 0; at < lower.size();) {
    char32_t c = lower[at].unicode();
    qsizetype units = 1;
    // A surrogate pair is joined before its category is asked for; a half on its own is no letter
    // and ends the word.
    if (lower[at].isHighSurrogate() && at + 1 < lower.size() && lower[at + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(lower[at], lower[at + 1]);
      units = 2;
    }
    if (isWordCharacter(c)) {
      if (wordStart < 0) wordStart = at;
    } else if (wordStart >= 0) {
      take(wordStart, at);
      wordStart = -1;
    }
    at += units;
  }
  // A word that runs to the end of the text has no separator after it to trigger take().
  if (wordStart >= 0) take(wordStart, lower.size());
  return keywords;
}

QList<QJsonObject> relatedIdeas(const QList<QJsonObject>& ideas, const QJsonObject& idea) {
  const QSet<QString> wanted = keywordsOf(idea);
  if (wanted.isEmpty()) return {};
  const QString meetingKey = QStringLiteral("meeting_id"), idxKey = QStringLiteral("idx");

  struct Match {
    qsizetype shared;
    const QJsonObject* idea;
  };
  QList<Match> matches;
  for (const QJsonObject& other : ideas) {
    // The idea itself is left out, known by meeting and index together, as the index alone may
    // repeat between meetings.
    if (other.value(meetingKey) == idea.value(meetingKey) && other.value(idxKey) == idea.value(idxKey)) continue;
    qsizetype shared = 0;
    // Each distinct shared word adds 1, however often it occurs in either text.
    for (const QString& word : keywordsOf(other)) shared += wanted.contains(word);
    // Points into the caller's list, which stays unchanged during this call; only the chosen ideas
    // are copied.
    if (shared >= 1) matches << Match{shared, &other};
  }
  // Stable, so equal counts keep the order of the input: counts 1, 3, 1, 2, 1, 1 come out as 3, 2,
  // 1, 1, 1, and the last one is dropped by the limit of five.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.shared > b.shared; });

  QList<QJsonObject> result;
  for (qsizetype i = 0; i < std::min(maxRelated, matches.size()); ++i) result << *matches[i].idea;
  return result;
}
