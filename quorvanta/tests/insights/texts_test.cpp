// What the statistics and search screens derive from the service's records: the journal's grid
// of days and the line under each search result.
#include <gtest/gtest.h>

#include "features/insights/search_screen.h"
#include "features/insights/stats_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {

std::unique_ptr<AppLocalizations> english() { return lookupAppLocalizations(AppLocale(u"en")); }

}  // namespace

TEST(SelfJournal, TheGridEndsWithTodaysWeek) {
  const QSet<QString> days = {"2026-12-14", "2026-09-07", "2026-09-06", "2026-12-15"};
  // Monday 14 December 2026: the last column holds only today.
  const QDate monday(2026, 12, 14);
  EXPECT_EQ(selfGridFirstDay(monday), QDate(2026, 9, 7));
  auto cells = selfJournalCells(monday, days);
  ASSERT_EQ(cells.size(), 105);
  EXPECT_EQ(cells[0], JournalCell::Marked) << "the first day, 7 September";
  EXPECT_EQ(cells[1], JournalCell::Empty);
  EXPECT_EQ(cells[98], JournalCell::Marked) << "today";
  for (int d = 1; d < 7; ++d) EXPECT_EQ(cells[98 + d], JournalCell::Future);

  // Sunday 20 December: the last column is complete; the 15th is now in the past.
  const QDate sunday(2026, 12, 20);
  EXPECT_EQ(selfGridFirstDay(sunday), QDate(2026, 9, 7));
  cells = selfJournalCells(sunday, days);
  EXPECT_EQ(cells[99], JournalCell::Marked);
  EXPECT_EQ(cells[104], JournalCell::Empty);
  EXPECT_EQ(cells.count(JournalCell::Future), 0);
  EXPECT_EQ(cells.count(JournalCell::Marked), 3) << "6 September is before the grid";
}

TEST(SearchResults, TheLineUnderEachResult) {
  const auto t = english();
  const QString at = QDateTime(QDate(2026, 3, 7), QTime(12, 0)).toUTC().toString(Qt::ISODate);
  EXPECT_EQ(searchResultMeta(
                qv::SearchHit::fromJson({{"started_at", at}, {"where", "transcript"}, {"speaker", "SPEAKER_1"}}), "en"),
            isolate("7 Mar 2026") + "  ·  " + isolate(t->inTranscriptBy(isolate("SPEAKER_1"))));
  EXPECT_EQ(searchResultMeta(qv::SearchHit::fromJson({{"where", "transcript"}}), "en"), isolate(t->inTranscriptBy("")));
  EXPECT_EQ(searchResultMeta(qv::SearchHit::fromJson({{"started_at", "yesterday"}}), "en"),
            isolate(t->inWhere(t->minutesWord())));
  EXPECT_EQ(searchResultMeta(qv::SearchHit::fromJson({{"where", "summary"}}), "en"),
            isolate(t->inWhere(isolate("summary"))));
}
