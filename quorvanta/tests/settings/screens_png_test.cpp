// Renders the settings, letterhead, statistics and search screens for looking at: light, dark,
// right-to-left (Arabic) and a wide window.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "features/insights/search_screen.h"
#include "features/insights/stats_screen.h"
#include "features/settings/settings_screen.h"
#include "l10n/l10n.h"
#include "tests/insights/search_screen_test_peer.h"
#include "tests/insights/stats_screen_test_peer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/settings/settings_screen_test_peer.h"

using settingstest::SettingsFixture;

namespace {

struct Variant {
  const char* name;
  bool dark;
  bool arabic;
  QSize size;
};
const Variant kVariants[] = {
    {"light", false, false, {460, 900}},
    {"dark", true, false, {460, 900}},
    {"ar", false, true, {460, 900}},
    {"wide", false, false, {1280, 800}},
};

class ScreensPngTest : public SettingsFixture, public ::testing::WithParamInterface<Variant> {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    const Variant& v = GetParam();
    ui::Theme::setMode(v.dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
    if (v.arabic) {
      setInterfaceLocale(AppLocale(u"ar"));
      window->setLayoutDirection(Qt::RightToLeft);
    }
    window->resize(v.size);
  }
  QString render(const QString& screen) {
    const Variant& v = GetParam();
    QTest::qWait(350);  // sheets and dialogs finish rising
    return qvtest::renderToPng(window, QStringLiteral("settings_%1_%2").arg(screen, v.name), v.size);
  }
};

TEST_P(ScreensPngTest, SettingsAndLetterhead) {
  signIn("ada.lovelace@example.com");
  ASSERT_TRUE(apitest::run(api().updateMe({.readyEmailOptOut = true,
                                           .brandName = QStringLiteral("Haldricor Labs"),
                                           .brandColor = QStringLiteral("#0E7C66")}))
                  .ok());
  auto* page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
  EXPECT_GT(QFileInfo(render("page")).size(), 10000);
  spawn(SettingsScreenTestPeer::letterheadSheet(page));
  overlay();
  render("letterhead");
  answer(QVariant());
}

TEST_P(ScreensPngTest, Statistics) {
  QStringList days;
  for (int i : {0, 1, 3, 8, 9, 15, 22, 23, 40, 41, 42, 70})
    days << '"' + QDate::currentDate().addDays(-i).toString("yyyy-MM-dd") + '"';
  svc().forceResponse("GET", "/api/stats", 200,
                      (R"({"meetings":48,"total_minutes":1312,"days_active":31,"minutes_this_month":204,
                         "avg_minutes":27.3,"first_meeting":"2026-03-07T09:15:00Z","streak_weeks":6,
                         "self_days":[)" +
                       days.join(',') + R"(],"self_streak_weeks":3})")
                          .toStdString());
  auto* page = open(new StatsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return StatsScreenTestPeer::stats(page).has_value(); }));
  render("stats");
}

TEST_P(ScreensPngTest, Search) {
  svc().forceResponse("GET", "/api/search", 200,
                      R"({"results":[
        {"id":"m1","title":"Roadmap review with the platform team","started_at":"2026-11-03T10:00:00Z",
         "snippet":"…we agreed the roadmap moves the billing work to January, and Dana takes the migration plan…",
         "where":"transcript","speaker":"Dana"},
        {"id":"m2","started_at":"2026-10-21T14:30:00Z","snippet":"Roadmap: ship the export in Q1","where":"summary"},
        {"id":"m3","title":"Weekly sync","snippet":"Update the roadmap slide"}]})");
  auto* page = open(new SearchScreen);
  SearchScreenTestPeer::queryField(page)->setText("roadmap");
  apitest::run(SearchScreenTestPeer::run(page, "roadmap"));
  EXPECT_TRUE(qvtest::shows(page, "Roadmap review with the platform team"));
  render("search");
  SearchScreenTestPeer::queryField(page)->setText("");
  apitest::run(SearchScreenTestPeer::run(page, ""));
  EXPECT_TRUE(qvtest::shows(page, l10n(page)->searchEmptyBody()));
  render("search_empty");
}

INSTANTIATE_TEST_SUITE_P(Variants, ScreensPngTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
