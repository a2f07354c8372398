#pragma once
// Pure helpers of the people screens, the person picker and the participants row: the shared
// person record, avatar initials, the picker's rows, the classification of the participants
// row's chips and the lines of a person's page. No widgets, no service.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "api/models/person.h"

class AppLocalizations;

// One person, shared by every row, sheet and callback that shows it, so that a change made in one
// place (a saved e-mail address) shows in all of them.
using PersonRef = std::shared_ptr<qv::Person>;
PersonRef makePerson(const qv::Person& person);

// The first user-perceived character of the name, upper-cased; "?" for an empty name.
QString avatarInitial(const QString& name);

// ---- person picker ----

// One row of the picker's list, in display order.
struct PickerRow {
  enum class Kind { Suggestion, TypedName, Person, Empty };
  Kind kind;
  QString title;
  QString subtitle;
  int person = -1;  // Person: index into the people list
  friend bool operator==(const PickerRow&, const PickerRow&) = default;
};

// The rows for the field's text, the voice suggestion and the people loaded so far (none before
// the first answer).
QList<PickerRow> pickerRows(const QString& fieldText, const std::optional<QString>& suggestion,
                            const std::optional<QList<qv::Person>>& people, const AppLocalizations& l10n);

// "met 3× · anna@example.com": the parts that apply, "" when none.
QString pickerSubtitle(const qv::Person& person, const AppLocalizations& l10n);

// ---- participants row ----

// One participant of a meeting: the person (shared with the sheets that edit them) and the speaker
// label they are bound to.
struct MeetingParticipant {
  PersonRef person;
  std::optional<QString> speakerLabel;
};
QList<MeetingParticipant> meetingParticipants(const QList<qv::Participant>& participants);

// One chip of the participants row and what tapping it does.
struct ParticipantChip {
  enum class Kind { Speaker, Extra };
  enum class Tap { Confirm, SpeakerActions, Rename, PersonSheet };
  Kind kind;
  QString label;             // Speaker: the speaker label
  QString text;              // what the chip shows
  bool unnamed = false;      // Speaker: no name yet (the label is shown)
  bool autoMatched = false;  // Speaker: named by voice, not yet confirmed
  bool voice = false;        // Extra: bound to a speaker label no longer in the transcript
  int participant = -1;      // the bound participant (Speaker) or the chip's own (Extra)
  Tap tap = Tap::Rename;
  friend bool operator==(const ParticipantChip&, const ParticipantChip&) = default;
};

QList<ParticipantChip> participantChips(const QStringList& speakers, const QList<MeetingParticipant>& participants,
                                        const std::function<std::optional<QString>(const QString&)>& nameOf,
                                        const std::function<bool(const QString&)>& isAutoLabel);

// Whether some speaker label has no name yet (the row then shows how to name them).
bool needsSpeakerHint(const QStringList& speakers, const std::function<std::optional<QString>(const QString&)>& nameOf);

// ---- person page lines (texts of the system's languages unless a locale is given) ----

QString personMetLine(int count);
std::optional<QString> personTimeTogether(const QList<qv::PersonMeeting>& meetings);
QString personTaskLine(const std::optional<QString>& due, const std::optional<QString>& meetingTitle);
QString personMeetingLine(const std::optional<QString>& startedAt, std::optional<qint64> durationSec,
                          const QString& localeName);

// The line under the name in a person's action sheet: "spoke as Speaker 1 · a@b.c · met 0×".
QString personActionsLine(const qv::Person& person, const std::optional<QString>& speakerLabel,
                          const AppLocalizations& l10n);
