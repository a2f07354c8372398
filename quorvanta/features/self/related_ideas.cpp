/*
 * Ranks ideas by the number of keywords they share with one idea. forEachPiece cuts lower-cased
 * text into pieces; ideaKeywords gathers those that are not stop words, and relatedIdeas numbers
 * the wanted keywords, then runs the same cutter over the other ideas and counts the hits. Both
 * sides must be lower-cased and cut alike, or equal words would not meet.
 */
#include "features/self/related_ideas.h"

#include <QHash>
#include <QStringView>

#include <algorithm>

namespace {

constexpr qsizetype keywordMinLength = 3;
constexpr qsizetype maxRelated = 5;

// Combining marks are not among these, so an accent stored as its own code point splits the word
// it stands in.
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

// Calls `visit` with every piece of the lower-cased text that is long enough to be a keyword.
template <typename Visit>
void forEachPiece(const QString& lower, Visit visit) {
  // The start of the word being read, or -1 between words. Lengths are in UTF-16 units: "q3 plan"
  // yields only "plan", as "q3" has 2.
  qsizetype wordStart = -1;
  const auto end = [&](qsizetype at) {
    if (wordStart >= 0 && at - wordStart >= keywordMinLength) visit(QStringView(lower).mid(wordStart, at - wordStart));
    wordStart = -1;
  };
  for (qsizetype at = 0; at < lower.size();) {
    char32_t c = lower[at].unicode();
    qsizetype units = 1;
    // A surrogate pair is classed as one character; a lone half is neither letter nor digit and
    // ends the word.
    if (lower[at].isHighSurrogate() && at + 1 < lower.size() && lower[at + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(lower[at], lower[at + 1]);
      units = 2;
    }
    if (!isWordCharacter(c))
      end(at);
    else if (wordStart < 0)
      wordStart = at;
    at += units;
  }
  // A word that reaches the end of the text has no separator after it to close it.
  end(lower.size());
}

QString lowerText(const qv::SelfItem& idea) { return idea.text.value_or(QString()).toLower(); }

}  // namespace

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
  const QSet<QString>& stopWords = ideaStopWords();
  QSet<QString> keywords;
  forEachPiece(text.toLower(), [&](QStringView piece) {
    QString word = piece.toString();
    if (!stopWords.contains(word)) keywords.insert(std::move(word));
  });
  return keywords;
}

QList<qv::SelfItem> relatedIdeas(const QList<qv::SelfItem>& ideas, const qv::SelfItem& idea) {
  const QSet<QString> wanted = ideaKeywords(idea.text.value_or(QString()));
  if (wanted.isEmpty()) return {};
  // Each wanted keyword gets a number; an idea counts a keyword once (marked with the idea's
  // position). Stop words are never wanted, so the other ideas need no stop-word test.
  QHash<QStringView, qsizetype> number;
  // The keys are views into the strings of `wanted`, which must stay unchanged while the map is in
  // use.
  for (const QString& word : wanted) number.insert(word, number.size());
  // Starts at -1, as 0 is already the position of the first idea.
  QList<qsizetype> countedFor(number.size(), -1);

  struct Match {
    qsizetype shared;
    qsizetype index;
  };
  QList<Match> matches;
  for (qsizetype i = 0; i < ideas.size(); ++i) {
    const qv::SelfItem& other = ideas[i];
    if (other.meetingId == idea.meetingId && other.idx == idea.idx) continue;
    qsizetype shared = 0;
    forEachPiece(lowerText(other), [&](QStringView piece) {
      const auto found = number.constFind(piece);
      // With "plan budget" wanted, the idea "Plan the plan" counts 1: "the" has no number, and the
      // second "plan" is already marked.
      if (found == number.cend() || countedFor[*found] == i) return;
      countedFor[*found] = i;
      ++shared;
    });
    if (shared >= 1) matches << Match{shared, i};
  }
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.shared > b.shared; });

  QList<qv::SelfItem> result;
  for (qsizetype i = 0; i < std::min(maxRelated, matches.size()); ++i) result << ideas[matches[i].index];
  return result;
}
