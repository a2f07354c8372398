// The people feature's pure helpers: avatar initials, the picker's rows, the participants row's
// chips and the lines of a person's page (English system language, TZ=Europe/Berlin).
#include <gtest/gtest.h>

#include <QJsonArray>

#include "features/people/people_model.h"
#include "l10n/l10n.h"

namespace {

// Helpers that take the strings by reference read them from the object returned here, so a test
// keeps the pointer in a local for as long as it calls them.
std::unique_ptr<AppLocalizations> en() { return lookupAppLocalizations(AppLocale(QStringLiteral("en"))); }

// `extra` goes in after `id` and `name`, and inserting replaces a key that is already there, so a
// test could override either of them.
QJsonObject personJson(const char* id, const char* name, const QJsonObject& extra = {}) {
  QJsonObject p{{"id", id}, {"name", name}};
  for (auto it = extra.begin(); it != extra.end(); ++it) p.insert(it.key(), it.value());
  return p;
}
// People are built through the JSON parser, so fields left out here get the same defaults as
// fields absent from a service answer.
qv::Person person(const char* id, const char* name, const QJsonObject& extra = {}) {
  return qv::Person::fromJson(personJson(id, name, extra));
}

}  // namespace

// The first character is upper-cased, and an empty name gives "?" so that an avatar is never
// blank.
TEST(AvatarInitial, TakesTheFirstWholeCharacter) {
  EXPECT_EQ(avatarInitial("anna"), "A");
  EXPECT_EQ(avatarInitial(""), "?");
  // The literal is split before "bc" because a hex escape swallows the hex digits that follow it:
  // \x9Cbc would be read as one number.
  EXPECT_EQ(avatarInitial(QString::fromUtf8("\xF0\x9D\x92\x9C"
                                            "bc")),
            QString::fromUtf8("\xF0\x9D\x92\x9C"));                                              // 𝒜: two code units
  // Upper-casing changes the base letter; the combining accent after it has to come along, or "é"
  // would turn into a bare "E".
  EXPECT_EQ(avatarInitial(QString::fromUtf8("e\xCC\x81mile")), QString::fromUtf8("E\xCC\x81"));  // e + combining acute
  EXPECT_EQ(avatarInitial(QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok")),
            QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"));  // thumbs up with a skin tone
}

TEST(PickerRows, Table) {
  const auto l10n = en();
  using K = PickerRow::Kind;
  // Anna has both parts of a subtitle. Bob, with zero meetings and no address, has neither, and
  // his subtitle is expected to be empty rather than "met 0×".
  const QList<qv::Person> people = {person("p1", "Anna", {{"meet_count", 3}, {"email", "anna@example.com"}}),
                                    person("p2", "Bob", {{"meet_count", 0}})};
  // The inputs come first, then the expected rows in their order. A missing people list means the
  // search has not answered yet; an empty list means it found nobody.
  struct Case {
    QString field;
    std::optional<QString> suggestion;
    std::optional<QList<qv::Person>> people;
    QList<PickerRow> rows;
  };
  // The last value is the person's index in the people list: 0 for Anna, 1 for Bob. Each part of
  // the subtitle sits in its own pair of isolate marks (U+2068, U+2069), with the separating dot
  // outside them.
  const PickerRow anna{K::Person, "Anna",
                       QString::fromUtf8("\u2068met 3\xC3\x97\u2069 \xC2\xB7 \u2068anna@example.com\u2069"), 0};
  const PickerRow bob{K::Person, "Bob", "", 1};
  const PickerRow suggested{K::Suggestion, "Might be: \u2068Carla\u2069", l10n->mightBeSubtitle()};
  // The field counts without its outer spaces: three blanks behave like an empty field, and " Dora
  // " gives “Dora”.
  const std::vector<Case> cases = {
      // Still loading: nothing, not even the empty text.
      {"", std::nullopt, std::nullopt, {}},
      {"", std::nullopt, QList<qv::Person>{}, {{K::Empty, l10n->peoplePickerEmpty(), ""}}},
      {"   ", std::nullopt, QList<qv::Person>{}, {{K::Empty, l10n->peoplePickerEmpty(), ""}}},
      {"", "Carla", people, {suggested, anna, bob}},
      // A typed text hides the suggestion; a listed name (any case) hides the typed-name row.
      {"anna", "Carla", people, {anna, bob}},
      {" Dora ",
       "Carla",
       people,
       {{K::TypedName,
         QString::fromUtf8("Use \xE2\x80\x9C\u2068"
                           "Dora\u2069\xE2\x80\x9D"),
         l10n->newPersonSubtitle()},
        anna,
        bob}},
      {"Dora",
       std::nullopt,
       QList<qv::Person>{},
       {{K::TypedName,
         QString::fromUtf8("Use \xE2\x80\x9C\u2068"
                           "Dora\u2069\xE2\x80\x9D"),
         l10n->newPersonSubtitle()}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pickerRows(c.field, c.suggestion, c.people, *l10n), c.rows) << c.field.toStdString();
}

TEST(ParticipantChips, Classification) {
  const QStringList speakers{"Speaker 1", "Speaker 2", "Speaker 3", "Speaker 4"};
  // Speaker 3 has an entry with an empty name, which must count as unnamed just like a missing
  // entry.
  const QHash<QString, QString> names{
      {"Speaker 1", "Anna"}, {"Speaker 2", "Bob"}, {"Speaker 3", ""}, {"Speaker 4", "Dora"}};
  const auto nameOf = [&](const QString& l) -> std::optional<QString> {
    return names.contains(l) ? std::optional(names[l]) : std::nullopt;
  };
  // Speaker 3 is reported as matched although it has no name, to show that being unnamed wins over
  // the match.
  const auto isAuto = [](const QString& l) { return l == "Speaker 2" || l == "Speaker 3"; };
  // Eve has no label at all, and Finn's label, Speaker 9, is not in the transcript. Dora is the
  // reverse case: a named speaker without a participant.
  const QList<MeetingParticipant> participants = meetingParticipants({
      qv::Participant::fromJson({{"person", personJson("p1", "Anna")}, {"speaker_label", "Speaker 1"}}),
      qv::Participant::fromJson({{"person", personJson("p2", "Bob")}, {"speaker_label", "Speaker 2"}}),
      qv::Participant::fromJson({{"person", personJson("p5", "Eve")}}),
      qv::Participant::fromJson({{"person", personJson("p6", "Finn")}, {"speaker_label", "Speaker 9"}}),
  });
  using T = ParticipantChip::Tap;
  // Six chips: the four speakers, then Eve and Finn. Anna and Bob get no chip of their own because
  // their labels are in the transcript.
  const QList<ParticipantChip> chips = participantChips(speakers, participants, nameOf, isAuto);
  ASSERT_EQ(chips.size(), 6);
  // Named and bound: the speaker's actions; matched by voice: confirm first; unnamed (even if
  // listed as matched): rename; named but bound to nobody: rename.
  EXPECT_EQ(chips[0].tap, T::SpeakerActions);
  // An index into the participants list, where Anna is 0.
  EXPECT_EQ(chips[0].participant, 0);
  EXPECT_EQ(chips[1].tap, T::Confirm);
  EXPECT_TRUE(chips[1].autoMatched);
  EXPECT_TRUE(chips[2].unnamed);
  EXPECT_FALSE(chips[2].autoMatched);
  EXPECT_EQ(chips[2].text, "Speaker 3");
  EXPECT_EQ(chips[2].tap, T::Rename);
  EXPECT_EQ(chips[3].tap, T::Rename);
  EXPECT_EQ(chips[3].text, "Dora");
  // Then the participants bound to no label of the transcript, a voice icon for a stale label.
  EXPECT_EQ(chips[4].kind, ParticipantChip::Kind::Extra);
  EXPECT_EQ(chips[4].text, "Eve");
  EXPECT_FALSE(chips[4].voice);
  EXPECT_EQ(chips[5].text, "Finn");
  EXPECT_TRUE(chips[5].voice);
  EXPECT_EQ(chips[5].tap, T::PersonSheet);

  // One unnamed label is enough for the hint. Speaker 4 counts as named although no participant is
  // bound to it.
  EXPECT_TRUE(needsSpeakerHint(speakers, nameOf));
  EXPECT_FALSE(needsSpeakerHint({"Speaker 1", "Speaker 4"}, nameOf));
}

TEST(PersonLines, MetTimeTogetherTasksAndMeetings) {
  EXPECT_EQ(personMetLine(0), "Not met yet");
  EXPECT_EQ(personMetLine(1), "Met once");
  EXPECT_EQ(personMetLine(7), "Met 7 times");

  // Builds meetings that differ in their duration alone, the one field the total is made from.
  const auto meetings = [](std::initializer_list<int> seconds) {
    QList<qv::PersonMeeting> list;
    for (int s : seconds) list.append(qv::PersonMeeting::fromJson({{"id", "m"}, {"duration_sec", s}}));
    return list;
  };
  // Seconds are added up and the odd ones dropped: 59 s gives 0 m, 5430 s gives 1 h 30 m, and 1800
  // + 1830 = 3630 s gives 1 h 0 m.
  EXPECT_EQ(personTimeTogether(meetings({59})), "0 m together");
  EXPECT_EQ(personTimeTogether(meetings({3600})), "1 h 0 m together");
  EXPECT_EQ(personTimeTogether(meetings({5430})), "1 h 30 m together");
  EXPECT_EQ(personTimeTogether(meetings({1800, 1830})), "1 h 0 m together");
  // No known duration gives no line at all, which differs from a known total of 0 m.
  EXPECT_EQ(personTimeTogether({qv::PersonMeeting::fromJson({{"id", "m"}})}), std::nullopt);

  // A blank due writes no due; words that write a day read as the task list reads them.
  EXPECT_EQ(personTaskLine(QString(" "), std::nullopt), "");
  EXPECT_EQ(personTaskLine(QDate::currentDate().addDays(1).toString(Qt::ISODate), std::nullopt),
            systemL10n()->dueTomorrow());
  // "Friday" is not a date that can be compared with today, so it stays as written, whereas
  // tomorrow's ISO date above turns into words.
  EXPECT_EQ(personTaskLine(QString("Friday"), QString("Kick-off")),
            QString::fromUtf8("due \u2068Friday\u2069 \xE2\x80\x94 \u2068Kick-off\u2069"));
  EXPECT_EQ(personTaskLine(std::nullopt, QString()), "");

  // 08:30 UTC is 10:30 in Berlin's summer time. The length is rounded up here, 61 s to 2 min,
  // unlike the time together.
  EXPECT_EQ(personMeetingLine(QString("2025-05-01T08:30:00Z"), 61, "en"),
            QString::fromUtf8("\u2068Thu 1 May, 10:30 AM\u2069  \xC2\xB7  \u20682 min\u2069"));
  // An unreadable start is left out and the rest stays. A duration of 0 is shown, a missing one is
  // not.
  EXPECT_EQ(personMeetingLine(QString("garbage"), 0, "en"), "\u20680 min\u2069");
  EXPECT_EQ(personMeetingLine(std::nullopt, std::nullopt, "en"), "");

  const auto l10n = en();
  // Here a count of zero is written out, while the picker's row leaves it away.
  EXPECT_EQ(personActionsLine(person("p", "Anna"), std::nullopt, *l10n),
            QString::fromUtf8("\u2068met 0\xC3\x97\u2069"));
  // The label is isolated inside a part that is isolated itself, hence the two closing marks in a
  // row.
  EXPECT_EQ(
      personActionsLine(person("p", "Anna", {{"email", "a@b.c"}, {"meet_count", 2}}), QString("Speaker 1"), *l10n),
      QString::fromUtf8(
          "\u2068spoke as \u2068Speaker 1\u2069\u2069 \xC2\xB7 \u2068a@b.c\u2069 \xC2\xB7 \u2068met 2\xC3\x97\u2069"));
}
