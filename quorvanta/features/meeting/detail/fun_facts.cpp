/*
 * Turns a transcript's segments into finished sentences and one row per speaker. funFacts drives
 * the work: talkTotals sums time, words and runs in a single pass, counting words through
 * countText, and the texts are then built from those sums. A text whose threshold is not reached
 * is left out. Thresholds are compared with unrounded seconds, and fmtClock rounds only for
 * display. Nothing is kept between calls.
 */
#include "features/meeting/detail/fun_facts.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/json_util.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"

namespace {

using Text = QString (AppLocalizations::*)() const;

constexpr int wordsPerPage = 350;
constexpr double metresPerWord = 0.076;
constexpr qint64 stickyNoteMinWords = 200;
constexpr qint64 typedPagesMinPages = 2;
constexpr double monologueMinSeconds = 20;

struct Landmark {
  double metres;
  // A pointer to the catalogue's method rather than a text, so the name is looked up in whichever
  // catalogue wordScaleLine is given.
  Text name;
};

// Ascending by length.
const Landmark landmarks[] = {
    {20, &AppLocalizations::landmarkCricketPitch}, {30, &AppLocalizations::landmarkBlueWhale},
    {73, &AppLocalizations::landmarkQutubMinar},   {105, &AppLocalizations::landmarkFootballField},
    {330, &AppLocalizations::landmarkEiffelTower}, {828, &AppLocalizations::landmarkBurjKhalifa},
    {8849, &AppLocalizations::landmarkEverest},
};

const Text winks[] = {&AppLocalizations::wink1, &AppLocalizations::wink2, &AppLocalizations::wink3,
                      &AppLocalizations::wink4, &AppLocalizations::wink5};

// A length in metres: whole metres under a kilometre, else kilometres with one decimal.
QString lengthText(double metres) {
  if (metres >= 1000) return QString::number(metres / 1000, 'f', 1) + QStringLiteral(" km");
  return QString::number(std::llround(metres)) + QStringLiteral(" m");
}

// Words (runs of non-space) and non-space characters of a text.
void countText(const QString& text, qint64& words, qint64& characters) {
  bool inWord = false;
  for (const QChar c : text) {
    if (c.isSpace()) {
      inWord = false;
      continue;
    }
    ++characters;
    // A word is counted at its first character, so " hi  you" adds 2 words and 5 characters
    // however wide the gaps are.
    if (!inWord) ++words;
    inWord = true;
  }
}

}  // namespace

TalkTotals talkTotals(const QList<qv::Segment>& segments) {
  TalkTotals totals;
  std::optional<SpeakerTalk> run;
  for (const qv::Segment& segment : segments) {
    const QString& speaker = segment.speaker;
    // A missing start or end counts as 0 and a negative length as no time: start 12 without an end
    // gives -12, clamped to 0. The segment's words still count.
    const double seconds = std::max(0.0, segment.end.value_or(0) - segment.start.value_or(0));
    qint64 words = 0, characters = 0;
    countText(segment.text, words, characters);

    totals.seconds += seconds;
    totals.words += words;
    totals.characters += characters;
    auto talk = std::find_if(totals.speakers.begin(), totals.speakers.end(),
                             [&](const SpeakerTalk& t) { return t.speaker == speaker; });
    if (talk == totals.speakers.end()) talk = totals.speakers.insert(totals.speakers.end(), SpeakerTalk{speaker});
    talk->seconds += seconds;
    talk->words += words;

    // Only a change of speaker ends a run; silence between segments neither ends it nor adds time.
    // A for 10 s, A for 15 s, B for 5 s, then A for 20 s gives runs of 25, 5 and 20 s.
    if (run && run->speaker == speaker) {
      run->words += words;
      run->seconds += seconds;
    } else {
      run = SpeakerTalk{speaker, seconds, words};
    }
    // The strict comparison keeps the earlier of two equally long runs, and a run without any time
    // is never recorded.
    if (run->seconds > (totals.longestRun ? totals.longestRun->seconds : 0.0)) totals.longestRun = run;
  }
  return totals;
}

std::optional<FunFacts> funFacts(const QList<qv::Segment>& segments, const QString& meetingId,
                                 const AppLocalizations& l10n, const std::function<QString(const QString&)>& nameOf) {
  const TalkTotals totals = talkTotals(segments);
  // The pace and each speaker's fraction divide by this total, so it must be above zero from here
  // on.
  if (!(totals.seconds > 0)) return std::nullopt;

  const auto system = systemL10n();
  FunFacts facts;
  // 300 words in 120 s give 300 / 2 = 150 words per minute.
  const int perMinute = int(std::llround(double(totals.words) / (totals.seconds / 60)));
  facts.words = l10n.funFactWords(groupedNumber(totals.words, l10n.localeName),
                                  groupedNumber(totals.characters, l10n.localeName), perMinute);
  facts.talkingTime = l10n.funFactTalkingTime(fmtClock(totals.seconds));
  if (totals.longestRun && totals.longestRun->seconds >= monologueMinSeconds) {
    const SpeakerTalk& run = *totals.longestRun;
    facts.longestMonologue =
        l10n.funFactLongestMonologue(isolate(nameOf(run.speaker)), fmtClock(run.seconds), int(run.words));
  }
  facts.typedPages = typedPagesLine(totals.words, *system);
  facts.wordScale = wordScaleLine(totals.words, *system);
  facts.wink = worthLine(meetingId, *system);

  QList<SpeakerTalk> bySeconds = totals.speakers;
  // Stable, so speakers with equal time stay in the order in which they first spoke.
  std::stable_sort(bySeconds.begin(), bySeconds.end(),
                   [](const SpeakerTalk& a, const SpeakerTalk& b) { return a.seconds > b.seconds; });
  for (const SpeakerTalk& talk : bySeconds) {
    const double fraction = talk.seconds / totals.seconds;
    // With 90 of 120 s and 200 words this reads "75% · 1:30 · 200 words".
    const QString line = QStringLiteral("%1% · %2 · %3 words")
                             .arg(std::llround(fraction * 100))
                             .arg(fmtClock(talk.seconds))
                             .arg(talk.words);
    facts.speakers << SpeakerShare{nameOf(talk.speaker), line, fraction, talk.speaker};
  }
  return facts;
}

QString fmtClock(double seconds) {
  // Rounding comes before the split, so 59.6 s becomes 60 and shows as "1:00", not "0:60"; 3725 s
  // shows as "1:02:05".
  const qint64 s = std::llround(seconds);
  const qint64 h = s / 3600, m = (s % 3600) / 60, ss = s % 60;
  const QString secs = QStringLiteral("%1").arg(ss, 2, 10, QLatin1Char('0'));
  if (h == 0) return QStringLiteral("%1:%2").arg(m).arg(secs);
  return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(secs);
}

std::optional<QString> typedPagesLine(qint64 words) { return typedPagesLine(words, *systemL10n()); }

std::optional<QString> typedPagesLine(qint64 words, const AppLocalizations& l10n) {
  // Rounded to the nearest page, so the line starts at 525 words (1.5 pages, rounded to 2); 524
  // words round to 1 and give none.
  const qint64 pages = std::llround(double(words) / wordsPerPage);
  if (pages < typedPagesMinPages) return std::nullopt;
  return l10n.funFactTypedPages(int(pages));
}

std::optional<QString> wordScaleLine(qint64 words) { return wordScaleLine(words, *systemL10n()); }

std::optional<QString> wordScaleLine(qint64 words, const AppLocalizations& l10n) {
  if (words < stickyNoteMinWords) return std::nullopt;
  const double metres = double(words) * metresPerWord;
  const Landmark* passed = nullptr;
  // The table ascends, so the last match is the longest landmark passed: 1000 words make 76 m,
  // which passes 20, 30 and 73 but not 105.
  for (const Landmark& landmark : landmarks) {
    if (landmark.metres <= metres) passed = &landmark;
  }
  if (!passed) return std::nullopt;
  return l10n.funFactStickyNotes(lengthText(metres), (l10n.*passed->name)(), lengthText(passed->metres));
}

QString worthLine(const QString& meetingId) { return worthLine(meetingId, *systemL10n()); }

QString worthLine(const QString& meetingId, const AppLocalizations& l10n) {
  quint32 hash = 0;
  // The mask keeps 31 bits at each step. For "ab" the hash is 97 * 31 + 98 = 3105, and 3105 % 5 =
  // 0 picks the first wink, as an empty id does. Changing the number of winks changes which one a
  // meeting gets.
  for (const QChar unit : meetingId) hash = (hash * 31 + unit.unicode()) & 0x7fffffffu;
  return (l10n.*winks[hash % std::size(winks)])();
}
