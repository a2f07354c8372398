/*
 * Checks the text, grouping and lookup functions of the teams model on values built from JSON
 * literals, with no window and no service. The JSON goes through the same fromJson calls that read
 * a reply, so missing keys, numbers in place of texts and stray spaces are tested together with
 * the function that uses the result. Texts are compared whole, including the isolation marks
 * around inserted values.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "features/teams/teams_model.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {

QList<qv::TeamTask> teamTasks(std::initializer_list<QJsonObject> tasks) {
  QList<qv::TeamTask> out;
  for (const QJsonObject& task : tasks) out << qv::TeamTask::fromJson(task);
  return out;
}

qv::ActionItem item(const QJsonObject& json) { return qv::ActionItem::fromJson(json); }

// Flattens the groups to "key:count", so that one comparison checks order, headings and sizes. A
// group marked as the user's own prints "Your tasks" whatever its key, which is why two such
// groups look alike.
QStringList headings(const QList<TeamTaskGroup>& groups) {
  QStringList out;
  for (const TeamTaskGroup& g : groups) out << (g.mine ? "Your tasks" : g.key) + ":" + QString::number(g.tasks.size());
  return out;
}

}  // namespace

TEST(TeamsModel, GroupsPutTheUsersOwnFirstAndTheOwnerlessLast) {
  const QList<qv::TeamTask> tasks = teamTasks({{{"task", "a"}, {"owner", "Ann"}},
                                               {{"task", "b"}, {"owner", ""}},
                                               {{"task", "c"}, {"owner", "Bob"}},
                                               {{"task", "d"}, {"owner", "Unassigned"}},
                                               {{"task", "e"}, {"owner", " ann "}},
                                               {{"task", "f"}, {"owner", "Bob"}, {"done", true}}});
  // "Ann" and " ann " both match the account "ANN", since case and outer spaces are ignored, yet
  // they stay two groups of one task because their owner texts differ. Task b, with an empty
  // owner, joins d under "Unassigned", which makes 2, and f is done, so Bob keeps 1.
  EXPECT_EQ(headings(groupTeamTasks(tasks, QString("ANN"))),
            (QStringList{"Your tasks:1", "Your tasks:1", "Bob:1", "Unassigned:2"}));
  // Without the account: first-seen order, no group of the user's own.
  EXPECT_EQ(headings(groupTeamTasks(tasks, std::nullopt)), (QStringList{"Ann:1", "Bob:1", "ann:1", "Unassigned:2"}));
  // "unassigned" in other letters is an ordinary owner.
  EXPECT_EQ(headings(groupTeamTasks(teamTasks({{{"owner", "unassigned"}}}), std::nullopt)),
            (QStringList{"unassigned:1"}));
  // A group whose tasks are all done is left out altogether, not returned empty.
  EXPECT_TRUE(groupTeamTasks(teamTasks({{{"task", "x"}, {"done", true}}}), std::nullopt).isEmpty());
}

TEST(TeamsModel, CardsMembersAndTaskTexts) {
  const auto l10n = systemL10n();
  // A fractional count is cut, not rounded, so 3.9 reads as 3; a missing count reads as 0. The
  // role is added for an owner only, as the next check shows.
  EXPECT_EQ(teamCardSubtitle(*l10n, qv::Team::fromJson({{"member_count", 3.9}, {"role", "owner"}})),
            "3 members · 0 meetings · owner");
  EXPECT_EQ(teamCardSubtitle(*l10n, qv::Team::fromJson({{"meeting_count", 2}, {"role", "member"}})),
            "0 members · 2 meetings");
  struct Case {
    QJsonValue name;
    QString initial;
  };
  // Leading spaces are skipped before the letter is taken and upper-cased; a blank name and a null
  // one both fall back to "?".
  const Case cases[] = {{"  émile", "É"},
                        {QString::fromUtf8("𝒜bc"), QString(QString::fromUtf8("𝒜").at(0))},
                        {"   ", "?"},
                        {QJsonValue(), "?"}};
  for (const Case& c : cases)
    EXPECT_EQ(
        memberInitial(qv::Team::fromJson({{"members", QJsonArray{QJsonObject{{"name", c.name}}}}}).members[0].name),
        c.initial);

  const qv::TeamTask task = qv::TeamTask::fromJson({{"task", "Ship it"},
                                                    {"owner", "Unassigned"},
                                                    {"due", 5},
                                                    {"meeting_title", "Sync"},
                                                    {"meeting_id", "m1"},
                                                    {"idx", 2}});
  // Values from the service are isolated inside the sentences, and each part of the meta line too.
  EXPECT_EQ(teamTaskShareText(*l10n, task), "Ship it\nOwner: " + isolate(u"Unassigned") + "\nDue: " + isolate(u"5") +
                                                "\nFrom: " + isolate(u"Sync") + " (Quorvanta)");
  // The owner appears in the shared text but not in this line. The number 5 given as due reads as
  // the text "5" in both.
  EXPECT_EQ(teamTaskSubtitle(*l10n, task), joinIsolated({"due " + isolate(u"5"), "from " + isolate(u"Sync")}, u" · "));
  EXPECT_EQ(task.reminderKey(), "m1-2");

  // A due date wins over the words beside it, and reads as the task list reads it.
  const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
  // The date is counted from today, so the expected words hold on whatever day the test runs;
  // "Thursday" must not appear.
  const qv::TeamTask dated = qv::TeamTask::fromJson({{"task", "Ship it"}, {"due", "Thursday"}, {"due_date", tomorrow}});
  EXPECT_EQ(teamTaskSubtitle(*l10n, dated), joinIsolated({l10n->dueTomorrow()}, u" · "));
}

TEST(TeamsModel, AFocusedTaskFindsItsSegment) {
  QJsonArray segments;
  for (int i = 0; i < 14; ++i) segments.append(QJsonObject{{"speaker", "S1"}, {"text", QString("filler %1").arg(i)}});
  // Only segment 12 holds the words that the action item quotes as its source, so a match on a
  // filler would give another index.
  segments[12] = QJsonObject{{"speaker", "S2"}, {"text", "OK, I will send the budget on Friday."}};
  const qv::Meeting meeting = qv::Meeting::fromJson(QJsonObject{
      {"transcript_json", QJsonObject{{"segments", segments}}},
      {"summary_json",
       QJsonObject{{"action_items",
                    QJsonArray{QJsonObject{{"task", "Send budget"}, {"source", "send the budget on Friday"}}}}}}});
  // Index 0 names the only action item, whose source text leads to segment 12. Index 5 is beyond
  // the list and its words match nothing, so there is no segment. An index of 0.5 or the string
  // "0" throws; it is neither rounded nor parsed.
  EXPECT_EQ(focusedSegment(meeting, {0, "Send budget"}), 12);
  EXPECT_EQ(focusedSegment(meeting, {5, "nothing like it"}), std::nullopt);
  EXPECT_THROW(focusedSegment(meeting, {0.5, "x"}), std::exception);
  EXPECT_THROW(focusedSegment(meeting, {"0", "x"}), std::exception);

  const auto l10n = systemL10n();
  // The owner "S2" is a speaker label and is replaced through the name map; "Bo" has no entry
  // there and is shown as it stands.
  EXPECT_EQ(
      teamActionItemLine(*l10n, item({{"task", "Send budget"}, {"owner", "S2"}, {"due", "Friday"}}), {{"S2", "Dana"}}),
      "Send budget — Dana (due " + isolate(u"Friday") + ")");
  EXPECT_EQ(teamActionItemLine(*l10n, item({{"task", "Call"}, {"owner", "Bo"}}), {{"S2", "Dana"}}), "Call — Bo");
  // An owner or a due of another kind is shown in its text form; an owner number can be a label.
  EXPECT_EQ(teamActionItemLine(*l10n, item({{"task", "Call"}, {"owner", 2}, {"due", 5}}), {{"2", "Dana"}}),
            "Call — Dana (due " + isolate(u"5") + ")");
}
