// Renders the statistics and search screens for looking at: light, dark, right-to-left (Arabic)
// and a wide window.
#include <gtest/gtest.h>

#include "features/insights/search_screen.h"
#include "features/insights/stats_screen.h"
#include "l10n/l10n.h"
#include "tests/insights/search_screen_test_peer.h"
#include "tests/insights/stats_screen_test_peer.h"
#include "tests/settings/settings_fixture.h"

using settingstest::ScreensPngTest;
using settingstest::kVariants;

namespace {

TEST_P(ScreensPngTest, Statistics) {
  QStringList days;
  // The days are counted back from today, so the marks fall inside the journal's grid of 15 weeks
  // whenever the test runs. The grid starts 98 days back on a Monday and earlier on other days, so
  // even the offset 70 has a cell.
  for (int i : {0, 1, 3, 8, 9, 15, 22, 23, 40, 41, 42, 70})
    days << '"' + QDate::currentDate().addDays(-i).toString("yyyy-MM-dd") + '"';
  svc().forceResponse("GET", "/api/stats", 200,
                      (R"({"meetings":48,"total_minutes":1312,"days_active":31,"minutes_this_month":204,
                         "avg_minutes":27.3,"first_meeting":"2026-03-07T09:15:00Z","streak_weeks":6,
                         "self_days":[)" +
                       days.join(',') + R"(],"self_streak_weeks":3})")
                          .toStdString());
  auto* page = open(new StatsScreen);
  // The figures arrive asynchronously; rendering sooner could picture the screen without them.
  ASSERT_TRUE(qvtest::waitUntil([&] { return StatsScreenTestPeer::stats(page).has_value(); }));
  render("insights_stats");
}

TEST_P(ScreensPngTest, Search) {
  // The results differ in what they carry: m1 has every field, m2 lacks title and speaker, m3
  // lacks date and place, so the picture shows rows with gaps too.
  svc().forceResponse("GET", "/api/search", 200,
                      R"({"results":[
        {"id":"m1","title":"Roadmap review with the platform team","started_at":"2026-11-03T10:00:00Z",
         "snippet":"…we agreed the roadmap moves the billing work to January, and Dana takes the migration plan…",
         "where":"transcript","speaker":"Dana"},
        {"id":"m2","started_at":"2026-10-21T14:30:00Z","snippet":"Roadmap: ship the export in Q1","where":"summary"},
        {"id":"m3","title":"Weekly sync","snippet":"Update the roadmap slide"}]})");
  auto* page = open(new SearchScreen);
  // The field has to hold the searched text as well, since an answer is dropped when the field
  // says something else by then.
  SearchScreenTestPeer::queryField(page)->setText("roadmap");
  apitest::run(SearchScreenTestPeer::run(page, "roadmap"));
  EXPECT_TRUE(qvtest::shows(page, "Roadmap review with the platform team"));
  render("insights_search");
  SearchScreenTestPeer::queryField(page)->setText("");
  apitest::run(SearchScreenTestPeer::run(page, ""));
  EXPECT_TRUE(qvtest::shows(page, l10n(page)->searchEmptyBody()));
  render("insights_search_empty");
}

// The variant's name becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Variants, ScreensPngTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
