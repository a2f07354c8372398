#pragma once
// Light statistics drawn from a meeting's transcript for the end of the minutes: words and pace,
// talking time, the longest uninterrupted stretch of one speaker, the words as typed pages and as
// a line of sticky notes, a closing wink and each speaker's share of the talking.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "api/models/meeting.h"

class AppLocalizations;

// Talking time and words of one speaker, or of one uninterrupted run of a speaker.
struct SpeakerTalk {
  QString speaker;  // the speaker label
  double seconds = 0;
  qint64 words = 0;
};

// The totals of one pass over the transcript's segments.
struct TalkTotals {
  double seconds = 0;
  qint64 words = 0;
  qint64 characters = 0;                  // without white space, in UTF-16 code units
  QList<SpeakerTalk> speakers;            // in the order in which they first speak
  std::optional<SpeakerTalk> longestRun;  // the longest run of consecutive segments of one speaker
};

TalkTotals talkTotals(const QList<qv::Segment>& segments);

// One speaker's row: the display name, "p% · m:ss · N words" and the share of the talking time.
struct SpeakerShare {
  QString name;
  QString line;
  double fraction = 0;
  QString speaker;  // the label, for the speaker's colour
};

// The fun facts' texts, in the order they are shown.
struct FunFacts {
  QString words;  // words · characters · words per minute
  QString talkingTime;
  std::optional<QString> longestMonologue;  // from 20 s
  std::optional<QString> typedPages;
  std::optional<QString> wordScale;
  QString wink;
  QList<SpeakerShare> speakers;  // most talking time first
};

// The fun facts of a transcript, or none when it has no talking time. `l10n` is the screen's
// catalogue (its locale groups the digits); `nameOf` gives a speaker label's display name. The
// typed-pages, sticky-note and wink lines come from the system's catalogue.
std::optional<FunFacts> funFacts(const QList<qv::Segment>& segments, const QString& meetingId,
                                 const AppLocalizations& l10n, const std::function<QString(const QString&)>& nameOf);

// Seconds as a clock: "m:ss" under an hour, else "h:mm:ss" (rounded to whole seconds).
QString fmtClock(double seconds);

// "Typed out, that's ~N typed pages" from 2 pages of 350 words on; none below.
std::optional<QString> typedPagesLine(qint64 words);
std::optional<QString> typedPagesLine(qint64 words, const AppLocalizations& l10n);

// The words as sticky notes laid end to end, against the longest landmark they pass; none
// under 200 words or below the shortest landmark.
std::optional<QString> wordScaleLine(qint64 words);
std::optional<QString> wordScaleLine(qint64 words, const AppLocalizations& l10n);

// The closing wink: always the same one for the same meeting id.
QString worthLine(const QString& meetingId);
QString worthLine(const QString& meetingId, const AppLocalizations& l10n);
