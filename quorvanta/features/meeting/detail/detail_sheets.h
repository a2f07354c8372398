#pragma once
// The meeting screen's own sheets: correcting a transcript segment (what to fix, its words, who
// said it), the minutes language picker and the follow-up thread.

#include <QColor>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "api/models/meeting.h"
#include "store/minutes_language.h"
#include "ui/icons.h"

class QWidget;

// ---- correcting a segment ---------------------------------------------------------------------

enum class SegmentFix { Words, Speaker };
// What to correct in a segment whose text (as shown) is quoted at the top; none when dismissed.
QCoro::Task<std::optional<SegmentFix>> showSegmentFixSheet(QWidget* anchor, QString text);
// The segment's words in a multi-line field: the text trimmed when saved, none when cancelled.
QCoro::Task<std::optional<QString>> askSegmentWords(QWidget* anchor, QString text);

struct SpeakerCandidate {
  QString label;
  QString name;
  QColor color;
};
// Who said the segment instead: the chosen label, none when dismissed.
QCoro::Task<std::optional<QString>> pickSegmentSpeaker(QWidget* anchor, QList<SpeakerCandidate> candidates);

// The quoted text at the top of the fix sheet: the whole text up to 80 characters, else its first
// 80 and "…".
QString quotedSegment(const QString& text);

// ---- languages ---------------------------------------------------------------------------------

// The minutes languages, the meeting's own first; `viewLanguage` is the one on display (none for
// the meeting's own). The chosen language, or none when dismissed.
QCoro::Task<std::optional<MinutesLanguage>> showLanguageSheet(QWidget* anchor, std::optional<QString> viewLanguage);

// ---- thread ------------------------------------------------------------------------------------

// The meetings of a follow-up thread, `currentId`'s row marked and not tappable; the tapped
// meeting's id, or none when dismissed.
QCoro::Task<std::optional<QString>> showThreadSheet(QWidget* anchor, QList<qv::MeetingSummary> thread,
                                                    QString currentId);
