// The messaging-app texts of minutes and of one owner's tasks (English system catalogue).
#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "l10n/whatsapp_text.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

// Includes follow_ups although the minutes below have none, so an empty section must leave no
// heading behind.
const QSet<QString> everySection{"summary", "key_points", "decisions", "action_items", "follow_ups"};

// The blanks are deliberate test input: a padded summary is trimmed, a blank key point vanishes,
// and a missing or blank due date adds no due text. The owner Unassigned is not printed, and notes
// never appear in the output.
const QJsonObject minutes = object(R"({
    "summary": "  We agreed to ship in May.  ",
    "key_points": ["Budget approved for Dana's team", "   ", "Launch tomorrow"],
    "decisions": ["Dana owns the launch", "Scully reviews copy", "Ship v2"],
    "action_items": [
      {"task": "Send the deck", "owner": "SPEAKER_1", "due": "Friday"},
      {"task": "Book the room", "owner": "Unassigned"},
      {"task": "Ask Al about legal", "due": ""},
      {"task": "Call the venue", "owner": "Bob", "due": "  "}],
    "follow_ups": [],
    "notes": [{"theme": "Never shared", "points": ["x"]}]})");
// Maps the speaker label used as an owner to the name that is printed and compared with the chosen
// person.
const QJsonObject speakerNames = object(R"({"SPEAKER_1": "Dana Scully"})");

// With a person chosen, the list sections keep only matching items, while the summary stays whole.
// For " dana SCULLY " the first word is sought without regard to case, so "Scully reviews copy"
// drops out. "Al" also finds "Call the venue", and "Tom Baker" finds "Launch tomorrow" through
// tom. A section left without items loses its heading, as Decisions does for Bob.
TEST(WhatsappText, MinutesForEveryoneAndForOnePerson) {
  const struct {
    const char* what;
    // No value and an empty string give the same title line, without the dash and date.
    std::optional<QString> date;
    // Chooses sections but not their order, which the formatter fixes; unknown keys such as
    // transcript are ignored.
    QSet<QString> sections;
    // No value and an empty string both mean no filter and no "For" line. A given name is printed
    // as passed, spaces included, between the Unicode isolates U+2068 and U+2069, which keep its
    // writing direction from disturbing the text around it.
    std::optional<QString> person;
    QString expected;
  } cases[] = {
      {"everything", "7 Mar", everySection, std::nullopt,
       "*Weekly sync* — 7 Mar\n"
       "\nWe agreed to ship in May.\n"
       "\n*Key points*\n• Budget approved for Dana's team\n• Launch tomorrow\n"
       "\n*Decisions*\n• Dana owns the launch\n• Scully reviews copy\n• Ship v2\n"
       "\n*Action items*\n• Send the deck — _Dana Scully_ (due \u2068Friday\u2069)\n"
       "• Book the room\n• Ask Al about legal\n"
       "• Call the venue — _Bob_\n"
       "\n_Minutes by Quorvanta_"},
      {"no date, nothing chosen", std::nullopt, {}, std::nullopt, "*Weekly sync*\n\n_Minutes by Quorvanta_"},
      {"empty date, unknown keys",
       QString(),
       {"notes", "transcript"},
       QString(),
       "*Weekly sync*\n\n_Minutes by Quorvanta_"},
      {"first name through the first word, not the last name", "7 Mar", everySection, " dana SCULLY ",
       "*Weekly sync* — 7 Mar\n_For \u2068 dana SCULLY \u2069_\n"
       "\nWe agreed to ship in May.\n"
       "\n*Key points*\n• Budget approved for Dana's team\n"
       "\n*Decisions*\n• Dana owns the launch\n"
       "\n*Action items*\n• Send the deck — _Dana Scully_ (due \u2068Friday\u2069)\n"
       "\n_Minutes by Quorvanta_"},
      {"a two-letter name is sought as a plain substring",
       std::nullopt,
       {"key_points", "action_items"},
       "Al",
       "*Weekly sync*\n_For \u2068Al\u2069_\n"
       "\n*Action items*\n• Ask Al about legal\n• Call the venue — _Bob_\n"
       "\n_Minutes by Quorvanta_"},
      {"a three-letter first name matches inside words",
       std::nullopt,
       {"key_points"},
       "Tom Baker",
       "*Weekly sync*\n_For \u2068Tom Baker\u2069_\n\n*Key points*\n• Launch tomorrow\n\n_Minutes by Quorvanta_"},
      {"an owner through the speaker names",
       std::nullopt,
       {"action_items", "decisions"},
       "Bob",
       "*Weekly sync*\n_For \u2068Bob\u2069_\n\n*Action items*\n• Call the venue — _Bob_\n"
       "\n_Minutes by Quorvanta_"},
  };
  for (const auto& c : cases) {
    // Adds the case's description to a failure, since all cases share the one assertion below.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(formatMinutesWhatsapp(c.date, minutes, c.sections, speakerNames, "Weekly sync", c.person), c.expected);
  }
}

TEST(WhatsappText, BlankSummaryAndBlankItemsAddNothing) {
  const QJsonObject blank = object(R"({"summary": "   ", "key_points": ["", "  "], "decisions": [" ", "Go"]})");
  // Summary and key points hold only blanks, so neither leaves a heading or an empty line; of the
  // decisions only "Go" remains.
  EXPECT_EQ(formatMinutesWhatsapp("1 Apr", blank, everySection, {}, "T"),
            "*T* — 1 Apr\n\n*Decisions*\n• Go\n\n_Minutes by Quorvanta_");
  // Minutes without any keys still give the title and the closing line.
  EXPECT_EQ(formatMinutesWhatsapp(std::nullopt, {}, everySection, {}, "T"), "*T*\n\n_Minutes by Quorvanta_");
}

TEST(WhatsappText, SectionLabels) {
  const auto l10n = systemL10n();
  const struct {
    const char* key;
    const char* label;
  } cases[] = {{"summary", "Summary"},           {"key_points", "Key points"}, {"decisions", "Decisions"},
               {"action_items", "Action items"}, {"follow_ups", "Follow-ups"}, {"transcript", "transcript"}};
  // A key without a label comes back unchanged, as transcript does.
  for (const auto& c : cases) EXPECT_EQ(whatsappSectionLabel(*l10n, c.key), c.label) << c.key;
}

TEST(WhatsappText, OwnerTasks) {
  // In each line the second value marks a finished task, which is left out of the text. The last
  // two are the meeting title and its date.
  const QList<OwnerTaskLine> tasks{{"Send the deck", false, "Fri", "Weekly", "7 Mar"},
                                   {"Old one", true, "", "Weekly", ""},
                                   {"Call Bob", false, "", "", ""},
                                   {"Plan", false, "  ", "", "9 Mar"},
                                   {"Draft", false, "", "Kick-off", ""}};
  // Title and date share an indented line under the task, joined by a comma when both are present.
  // Either may stand alone, as for Plan and Draft, and with neither, as for "Call Bob", the line
  // is left out.
  EXPECT_EQ(formatOwnerTasksWhatsapp("Dana", tasks),
            "*Action items — \u2068Dana\u2069*\n"
            "• Send the deck (due \u2068Fri\u2069)\n  _Weekly, 7 Mar_\n"
            "• Call Bob\n"
            "• Plan (due \u2068  \u2069)\n  _9 Mar_\n"
            "• Draft\n  _Kick-off_\n"
            "\n_From Quorvanta_");
  const QString caughtUp = "*Action items — \u2068Dana\u2069*\nNothing open — all caught up. ✅\n\n_From Quorvanta_";
  EXPECT_EQ(formatOwnerTasksWhatsapp("Dana", {}), caughtUp);
  // tasks[1] is the finished one, so a list with nothing open reads the same as an empty list.
  EXPECT_EQ(formatOwnerTasksWhatsapp("Dana", {tasks[1]}), caughtUp);
}

}  // namespace
