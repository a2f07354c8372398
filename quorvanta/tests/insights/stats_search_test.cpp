/*
 * Opens the statistics and search screens against a test service with scripted answers, then
 * compares the state and texts they end up with to the localized strings. Answers arrive
 * asynchronously, so a test either waits until the state changes or runs the load or search itself
 * to its end. The request log shows what was sent, which is how the search tests prove that typing
 * is gathered into one request and that short texts send none.
 */
#include <gtest/gtest.h>

#include <QListView>

#include "features/insights/search_screen.h"
#include "features/insights/stats_screen.h"
#include "l10n/bidi_text.h"
#include "tests/insights/search_screen_test_peer.h"
#include "tests/insights/stats_screen_test_peer.h"
#include "tests/settings/settings_fixture.h"

using settingstest::SettingsFixture;

namespace {

class StatsTest : public SettingsFixture {};

TEST_F(StatsTest, ShowsTheServicesFigures) {
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  svc().forceResponse("GET", "/api/stats", 200,
                      (R"({"meetings":12,"total_minutes":340,"days_active":9,"minutes_this_month":61,
                        "avg_minutes":28.3,"first_meeting":null,"self_days":[")" +
                       today.toStdString() + R"("],"self_streak_weeks":1})"),
                      1);
  auto* page = open(new StatsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return StatsScreenTestPeer::stats(page).has_value(); }));
  auto t = l10n(page);
  const auto tiles = StatsScreenTestPeer::tileTexts(page);
  ASSERT_EQ(tiles.size(), 7);
  EXPECT_EQ(tiles[0], qMakePair(QString("12"), t->statMeetings()));
  EXPECT_EQ(tiles[4].first, "28.3") << "a fraction as the service sent it";
  EXPECT_EQ(tiles[5].first, QString::fromUtf8("—"));
  // The answer has no "streak_weeks", and the tile then counts 0 weeks; the null "first_meeting"
  // above becomes a dash.
  EXPECT_EQ(tiles[6].first, t->statWeeksShort(0));
  EXPECT_TRUE(StatsScreenTestPeer::journalShown(page));
  EXPECT_EQ(StatsScreenTestPeer::streakText(page), t->weeksInARow(1));
}

TEST_F(StatsTest, AFailedFirstLoadShowsItsTextAndLaterOnesKeepTheFigures) {
  // The failure is scripted for one request only, so the second load below gets the service's
  // ordinary answer.
  svc().forceResponse("GET", "/api/stats", 500, R"({"error":"the service's own words"})", 1);
  auto* page = open(new StatsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return StatsScreenTestPeer::error(page).has_value(); }));
  EXPECT_EQ(*StatsScreenTestPeer::error(page), l10n(page)->couldNotLoadStats());

  apitest::run(StatsScreenTestPeer::load(page));
  ASSERT_TRUE(StatsScreenTestPeer::stats(page).has_value());
  EXPECT_FALSE(StatsScreenTestPeer::journalShown(page)) << "no notes to self: no card";
  svc().forceResponse("GET", "/api/stats", 500, R"({"error":"x"})", 1);
  apitest::run(StatsScreenTestPeer::load(page));
  EXPECT_TRUE(StatsScreenTestPeer::stats(page).has_value());
}

class SearchTest : public SettingsFixture {
 protected:
  SearchScreen* openSearch() { return open(new SearchScreen); }
  // Sends real key presses, one per character, so the search starts by way of the typing delay;
  // the other tests set the text and call the search directly.
  static void type(SearchScreen* page, const QString& text) {
    SearchScreenTestPeer::queryField(page)->lineEdit()->setFocus();
    QTest::keyClicks(SearchScreenTestPeer::queryField(page)->lineEdit(), text);
  }
  std::size_t searches() const { return logged("GET", "/api/search").size(); }
};

TEST_F(SearchTest, FastTypingSendsOneSearchAfterTheWait) {
  auto* page = openSearch();
  EXPECT_EQ(SearchScreenTestPeer::emptyText(page), l10n(page)->searchEmptyBody());
  type(page, "roadmap");
  EXPECT_TRUE(SearchScreenTestPeer::debouncePending(page));
  // Seven key presses have restarted or started the wait, but nothing may go out before it ends.
  EXPECT_EQ(searches(), 0u);
  ASSERT_TRUE(qvtest::waitUntil([&] { return SearchScreenTestPeer::results(page).has_value(); }));
  ASSERT_EQ(searches(), 1u);
  EXPECT_EQ(svc().lastRequest("GET", "/api/search")->query, "q=roadmap");
  EXPECT_EQ(SearchScreenTestPeer::emptyText(page), l10n(page)->nothingFoundFor(isolate("roadmap")));
}

TEST_F(SearchTest, FewerThanTwoCharactersSendNothing) {
  auto* page = openSearch();
  // Length counts without surrounding spaces: " b " has three characters but only one that
  // matters, and "   " has none.
  for (const QString& text : {QString("a"), QString("   "), QString(" b ")}) {
    SearchScreenTestPeer::queryField(page)->setText(text);
    apitest::run(SearchScreenTestPeer::run(page, text));
    EXPECT_FALSE(SearchScreenTestPeer::results(page).has_value());
    EXPECT_EQ(SearchScreenTestPeer::emptyText(page), l10n(page)->searchEmptyBody());
  }
  EXPECT_EQ(searches(), 0u);
}

TEST_F(SearchTest, AnAnswerForAnOlderTextIsDropped) {
  auto* page = openSearch();
  svc().forceResponse("GET", "/api/search", 200,
                      R"({"results":[{"id":"m1","title":"Roadmap review","snippet":"the roadmap","where":"title"}]})");
  // Only the first request is held back, so "road" is still under way when "roadmap" gets its
  // answer.
  svc().delay("GET", "/api/search", std::chrono::milliseconds(400), 1);
  SearchScreenTestPeer::queryField(page)->setText("road");
  // Starts the search without waiting for it, which lets the field change in the meantime.
  apitest::Running<void> slow(SearchScreenTestPeer::run(page, "road"));
  SearchScreenTestPeer::queryField(page)->setText("roadmap");
  apitest::run(SearchScreenTestPeer::run(page, "roadmap"));
  ASSERT_TRUE(SearchScreenTestPeer::results(page).has_value());
  EXPECT_EQ(SearchScreenTestPeer::results(page)->size(), 1);
  // The older search is still open, yet the screen no longer counts as loading once the newest one
  // is answered.
  EXPECT_FALSE(SearchScreenTestPeer::loading(page));

  // The late answer for "road" arrives after; the field says "roadmap", so it is not shown.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/search", 200, R"({"results":[]})");
  // Without this wait the checks below would pass merely because the late answer had not come yet.
  slow.wait();
  EXPECT_EQ(SearchScreenTestPeer::results(page)->size(), 1);
  // The list's model is checked besides the state, as the rows are what the user sees.
  EXPECT_EQ(SearchScreenTestPeer::list(page)->model()->rowCount(), 1);

  svc().clearScripts();
  // A failed search is reported in a message and leaves the one result in place.
  svc().forceResponse("GET", "/api/search", 500, R"({"error":"x"})");
  apitest::run(SearchScreenTestPeer::run(page, "roadmap"));
  EXPECT_EQ(messageText(), l10n(page)->searchFailed());
  EXPECT_EQ(SearchScreenTestPeer::results(page)->size(), 1) << "what was shown stays";
}

}  // namespace
