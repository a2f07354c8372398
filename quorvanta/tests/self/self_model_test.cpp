/*
 * Checks the plain functions behind the self screen, without a window. JSON goes through the same
 * parser as an answer of the service, becomes a SelfSpaceCopy, and is then filtered, sorted or
 * turned into keys.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "features/self/self_model.h"

namespace {

// To-dos carry their words in task, the other kinds in text; a missing one becomes an empty
// string.
QStringList texts(const QList<SelfRef>& rows, bool todos = false) {
  QStringList out;
  for (const SelfRef& row : rows) out << (todos ? row->task : row->text).value_or(QString());
  return out;
}

}  // namespace

TEST(SelfModel, RowsArePinnedFirstThenSortedAndMatchTheTrimmedQuery) {
  const QJsonArray reminders{QJsonObject{{"text", "r1"}, {"started_at", "2026-01-01T10:00:00Z"}},
                             QJsonObject{{"text", "p2"}, {"pinned", true}, {"started_at", "2026-02-02T10:00:00Z"}},
                             QJsonObject{{"text", "r3"}, {"started_at", "2026-03-03T10:00:00Z"}},
                             QJsonObject{{"text", "p1"}, {"pinned", true}, {"started_at", "2026-01-05T10:00:00Z"}},
                             QJsonObject{{"text", "r2"}, {"started_at", "2026-02-01T10:00:00Z"}}};
  const SelfSpaceCopy space(qv::SelfSpace::fromJson(
      {{"processing", 1.9},
       {"reminders", reminders},
       {"todos", QJsonArray{QJsonObject{{"task", "Call the Bank"}}, QJsonObject{{"task", "walk"}}}},
       {"talks", QJsonArray{QJsonObject{{"id", "n1"}, {"title", "Morning"}, {"summary", "about the bank"}}}}}));
  // A fractional count is cut, not rounded: 1.9 gives 1.
  EXPECT_EQ(space.processing, 1);
  // The sort works within the two groups: p1 of January before p2 of February, then r1, r2, r3,
  // although r1 is older than both pinned rows.
  EXPECT_EQ(texts(selfFiltered(space, SelfKind::Reminders, "", ListSort::oldest)),
            (QStringList{"p1", "p2", "r1", "r2", "r3"}));
  EXPECT_EQ(texts(selfFiltered(space, SelfKind::Todos, "bank", ListSort::newest), true), QStringList{"Call the Bank"});
  // The title is Morning, so the match comes from the summary, whatever the case.
  EXPECT_EQ(talksFiltered(space, "BANK", ListSort::newest).size(), 1);
  EXPECT_TRUE(selfFiltered(space, SelfKind::Ideas, "", ListSort::newest).isEmpty());
}

TEST(SelfModel, EmptyStateKindsAndKeys) {
  // A to-do alone still counts as an empty space, while one note in the works does not.
  EXPECT_TRUE(
      selfShowsEmptyState(SelfSpaceCopy(qv::SelfSpace::fromJson({{"todos", QJsonArray{QJsonObject{{"task", "a"}}}}}))));
  EXPECT_FALSE(selfShowsEmptyState(SelfSpaceCopy(qv::SelfSpace::fromJson({{"processing", 1}}))));
  EXPECT_EQ(selfChips().value(3), SelfSection(SelfKind::Ideas));
  EXPECT_EQ(selfChips().value(0), SelfSection()) << "the first chip shows every section";
  EXPECT_EQ(selfKindToMinutesList(SelfKind::Reminders), "follow_ups");

  EXPECT_EQ(textHash(""), 1u);
  EXPECT_LT(textHash("Buy milk"), 1u << 30);
  EXPECT_EQ(textHash("Buy milk"), textHash("Buy milk"));
  EXPECT_NE(textHash("Buy milk"), textHash("Buy milk "));
  const qv::SelfItem noText = qv::SelfItem::fromJson({{"meeting_id", "m1"}, {"idx", 4}});
  // The last part is the hash of the text, and a missing text hashes like an empty one, to 1. The
  // reminder's key below leaves the index out, and the to-do's leaves the hash out.
  EXPECT_EQ(selfRowKey(SelfKind::Reminders, noText), "reminders-m1-4-1");
  EXPECT_EQ(selfReminderKey(noText), "self-rem-m1-1");
  EXPECT_EQ(selfTodoReminderKey(noText), "self-m1-4");
}
