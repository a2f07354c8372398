#pragma once
// What the meeting screen derives from its records, with no widget: the processing estimate, the
// texts on display while a translation is shown, speaker labels and colours, recording marks, the
// minutes' header and line texts, and the task focus.

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "api/models/meeting.h"
#include "store/minutes_language.h"

class AppLocalizations;

// ---- processing view ------------------------------------------------------------------------

struct ProcessingState {
  enum class Headline { Short, Long, Later };
  Headline headline = Headline::Short;
  int minutes = 0;                 // the recording's length, rounded up
  std::optional<double> fraction;  // none: an indeterminate bar
  std::optional<double> liveEta;   // the estimate counted down; none without one
  int workedMinutes = 0;           // since processing started; 0 when unknown
};

// The processing view of `meeting` at `now`. `etaSeconds`/`etaAt` are the last load's estimate and
// when it arrived; `openedAt` stands in for the start of processing when the meeting has none.
ProcessingState processingState(const qv::Meeting& meeting, std::optional<double> etaSeconds,
                                std::optional<QDateTime> etaAt, const QDateTime& openedAt, const QDateTime& now);
// A whole number of minutes as a phrase: "45-minute", "1 h 15 min", "2-hour".
QString fmtDuration(const AppLocalizations& l10n, int minutes);

// ---- what is on display -------------------------------------------------------------------------

// The minutes shown: the translation's while one is set, else the meeting's own (or empty).
qv::Minutes minutesOnDisplay(const qv::Meeting& meeting, const std::optional<qv::MeetingTranslation>& translation);
// The segments shown: copies of the meeting's with the translated texts of the first
// segment texts while a translation is set. The meeting itself is never changed.
QList<qv::Segment> segmentsOnDisplay(const qv::Meeting& meeting,
                                     const std::optional<qv::MeetingTranslation>& translation);

// The shown name of a built-in template, and of the kind of meeting the minutes name; none for
// no template and for any other kind.
std::optional<QString> templateLabel(const AppLocalizations& l10n, std::optional<qv::StandardTemplate> id);
std::optional<QString> kindLabel(const AppLocalizations& l10n, qv::MeetingKind kind);

// ---- speakers -----------------------------------------------------------------------------------

// The distinct speaker labels of the meeting's segments in order of first appearance.
QStringList speakerLabels(const qv::Meeting& meeting);
// Who else may have said a segment: the labels of the meeting's own segments but `own`.
QStringList speakerCandidates(const qv::Meeting& meeting, const QString& own);
// The colour of a label, chosen by the number in it.
QColor speakerColor(const QString& label);

// ---- transcript ---------------------------------------------------------------------------------

// The segments that hold a recording mark: each mark goes to the nearest segment with a start.
QSet<int> markedSegments(const QList<double>& marks, const QList<qv::Segment>& segments);
// A segment's start as "m:ss" (no hours).
QString startClock(const qv::Segment& segment);

// ---- languages ----------------------------------------------------------------------------------

// Whether a meeting whose minutes are in `minutesLanguage` opens translated into `wanted`.
bool needsTranslation(const QJsonValue& minutesLanguage, const MinutesLanguage& wanted);

// ---- minutes tab --------------------------------------------------------------------------------

// The header line (start, length, kind, detected template); none without a start time.
std::optional<QString> minutesHeaderLine(const AppLocalizations& l10n, const QString& localeName,
                                         const qv::Meeting& meeting, const qv::Minutes& minutes);
// A previous meeting's item: its line and the state it is in.
struct PreviousItemLine {
  QString text;
  qv::PreviousItemStatus state = qv::PreviousItemStatus::Open;
};
PreviousItemLine previousItemLine(const qv::PreviousActionItem& item);
// An action item's subtitle at the local time `now`: the owner's name, then its due as the task
// list tells it (the day it names, else its words).
QString actionItemSubtitle(const AppLocalizations& l10n, const qv::Meeting& meeting, const qv::ActionItem& item,
                           const QDateTime& now);
// A talk share's figures: "  13% · 2m".
QString talkShareText(const qv::TalkShare& share);

// ---- task focus ---------------------------------------------------------------------------------

// The segment an action item came from: by the item's "source" when `idx` names an item, and
// the task's words.
std::optional<int> focusSegment(const qv::Meeting& meeting, std::optional<int> idx, const QString& task);
