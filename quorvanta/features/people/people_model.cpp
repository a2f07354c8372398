/*
 * Turns people, participants and meetings from the service into what the people feature shows:
 * picker rows, speaker chips and one-line texts. The functions keep no state of their own. Person
 * rows and chips refer to people by index into the list they were made from, so they are valid
 * just as long as that list is unchanged. Where a line joins several parts, a missing one is not
 * added, so no stray separator appears.
 */
#include "features/people/people_model.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>

#include <cmath>

#include "core/json_util.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"

PersonRef makePerson(const qv::Person& person) { return std::make_shared<qv::Person>(person); }

QString avatarInitial(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("?");
  // A grapheme is taken rather than one QChar, so a letter followed by a combining accent, or an
  // emoji stored as two surrogates, stays whole. Should no boundary be found, the position is -1
  // and the whole name is used.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = graphemes.toNextBoundary();
  return name.left(end > 0 ? end : name.size()).toUpper();
}

QString pickerSubtitle(const qv::Person& person, const AppLocalizations& l10n) {
  QStringList parts;
  // A count of 0 is left out here, whereas personActionsLine() states it.
  if (person.meetCount > 0) parts << l10n.metTimes(person.meetCount);
  if (!person.email.isEmpty()) parts << person.email;
  return joinIsolated(parts, u" · ");
}

QList<PickerRow> pickerRows(const QString& fieldText, const std::optional<QString>& suggestion,
                            const std::optional<QList<qv::Person>>& people, const AppLocalizations& l10n) {
  const QString typed = fieldText.trimmed();
  const QList<qv::Person> listed = people.value_or(QList<qv::Person>{});
  // The comparison ignores case and the spaces around the typed text: typing " ann " while Ann is
  // listed adds no typed-name row.
  bool known = false;
  for (const auto& person : listed)
    if (person.name.toLower() == typed.toLower()) known = true;
  QList<PickerRow> rows;
  if (suggestion && typed.isEmpty())
    rows.append({PickerRow::Kind::Suggestion, l10n.mightBe(isolate(*suggestion)), l10n.mightBeSubtitle()});
  if (!typed.isEmpty() && !known)
    rows.append({PickerRow::Kind::TypedName, l10n.useTypedName(isolate(typed)), l10n.newPersonSubtitle()});
  for (int i = 0; i < listed.size(); ++i)
    rows.append({PickerRow::Kind::Person, listed[i].name, pickerSubtitle(listed[i], l10n), i});
  // An unset list is told apart from an empty one: this notice needs a list that is there and
  // holds nobody, and an empty field.
  if (people && listed.isEmpty() && typed.isEmpty())
    rows.append({PickerRow::Kind::Empty, l10n.peoplePickerEmpty(), QString()});
  return rows;
}

QList<MeetingParticipant> meetingParticipants(const QList<qv::Participant>& participants) {
  QList<MeetingParticipant> shared;
  for (const qv::Participant& participant : participants)
    shared.append({makePerson(participant.person), participant.speakerLabel});
  return shared;
}

namespace {

bool isUnnamed(const std::optional<QString>& name) { return !name || name->isEmpty(); }

}  // namespace

// Speaker chips come first in label order, then participants whose label is missing or not among
// the speakers. Example: speakers S1 and S2, participants Ann on S1 and Bob without a label, and
// just S1 named, with no match to confirm. The chips are S1 shown as Ann with SpeakerActions, S2
// under its own label with Rename, and Bob with PersonSheet.
QList<ParticipantChip> participantChips(const QStringList& speakers, const QList<MeetingParticipant>& participants,
                                        const std::function<std::optional<QString>(const QString&)>& nameOf,
                                        const std::function<bool(const QString&)>& isAutoLabel) {
  QList<ParticipantChip> chips;
  for (const QString& label : speakers) {
    const std::optional<QString> name = nameOf(label);
    ParticipantChip chip{ParticipantChip::Kind::Speaker, label, label, isUnnamed(name)};
    if (!chip.unnamed) chip.text = *name;
    chip.autoMatched = !chip.unnamed && isAutoLabel(label);
    for (int i = 0; i < participants.size(); ++i) {
      if (participants[i].speakerLabel == label) {
        chip.participant = i;
        break;
      }
    }
    // An unconfirmed match wins over a bound participant, so the name is confirmed first. A named
    // speaker without a participant has no person to act on, so its tap falls to Rename.
    if (chip.autoMatched)
      chip.tap = ParticipantChip::Tap::Confirm;
    else if (!chip.unnamed && chip.participant >= 0)
      chip.tap = ParticipantChip::Tap::SpeakerActions;
    else
      chip.tap = ParticipantChip::Tap::Rename;
    chips.append(chip);
  }
  for (int i = 0; i < participants.size(); ++i) {
    const auto& label = participants[i].speakerLabel;
    if (label && speakers.contains(*label)) continue;
    ParticipantChip chip{ParticipantChip::Kind::Extra, label.value_or(QString()), participants[i].person->name};
    chip.voice = label.has_value();
    chip.participant = i;
    chip.tap = ParticipantChip::Tap::PersonSheet;
    chips.append(chip);
  }
  return chips;
}

bool needsSpeakerHint(const QStringList& speakers,
                      const std::function<std::optional<QString>(const QString&)>& nameOf) {
  for (const QString& label : speakers)
    if (isUnnamed(nameOf(label))) return true;
  return false;
}

QString personActionsLine(const qv::Person& person, const std::optional<QString>& speakerLabel,
                          const AppLocalizations& l10n) {
  QStringList parts;
  if (speakerLabel) parts << l10n.spokeAs(isolate(*speakerLabel));
  if (!person.email.isEmpty()) parts << person.email;
  parts << l10n.metTimes(person.meetCount);
  return joinIsolated(parts, u" · ");
}

QString personMetLine(int count) {
  const auto l10n = systemL10n();
  if (count == 0) return l10n->notMetYet();
  if (count == 1) return l10n->metOnce();
  return l10n->metNTimes(count);
}

std::optional<QString> personTimeTogether(const QList<qv::PersonMeeting>& meetings) {
  qint64 total = 0;
  // Meetings without a duration add nothing, and a total below one second gives no line at all.
  for (const auto& meeting : meetings) total += meeting.durationSec.value_or(0);
  if (total < 1) return std::nullopt;
  // Leftover seconds are dropped: 3725 gives 1 hour and 2 minutes, written as 1 h 2 m.
  const qint64 hours = total / 3600, minutes = (total % 3600) / 60;
  const QString amount =
      hours < 1 ? QString::number(minutes) + QStringLiteral(" m")
                : QString::number(hours) + QStringLiteral(" h ") + QString::number(minutes) + QStringLiteral(" m");
  return systemL10n()->timeTogether(amount);
}

QString personTaskLine(const std::optional<QString>& due, const std::optional<QString>& meetingTitle) {
  QStringList parts;
  // Read as the task list reads a due: the day its words write, else the words.
  if (const auto label = taskDue(std::nullopt, due, false, QDateTime::currentDateTime()).label) parts << *label;
  // The title is isolated here because the parts go through a plain join() rather than
  // joinIsolated().
  if (meetingTitle && !meetingTitle->isEmpty()) parts << isolate(*meetingTitle);
  return parts.join(QStringLiteral(" — "));
}

QString personMeetingLine(const std::optional<QString>& startedAt, std::optional<qint64> durationSec,
                          const QString& localeName) {
  QStringList parts;
  if (const auto instant = startedAt ? parseInstant(*startedAt) : std::nullopt)
    parts << formatDatePattern(QStringLiteral("EEE d MMM, h:mm a"), instant->toLocalTime(), localeName);
  if (durationSec) {
    // Rounds up, so a started minute counts: 61 seconds give (61 + 59) / 60 = 2, and 60 give 1.
    // Zero or less gives 0.
    const qint64 minutes = *durationSec <= 0 ? 0 : (*durationSec + 59) / 60;
    parts << systemL10n()->minutesShort(int(minutes));
  }
  return joinIsolated(parts, u"  ·  ");
}
