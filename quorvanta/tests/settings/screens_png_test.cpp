// Renders the settings page and the letterhead sheet for looking at: light, dark,
// right-to-left (Arabic) and a wide window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/l10n.h"
#include "store/folders.h"
#include "store/pref_keys.h"
#include "store/unsent_recordings.h"
#include "tests/settings/settings_fixture.h"
#include "tests/settings/settings_screen_test_peer.h"

using settingstest::ScreensPngTest;
using settingstest::kVariants;

namespace {

TEST_P(ScreensPngTest, SettingsAndLetterhead) {
  signIn("ada.lovelace@example.com");
  ASSERT_TRUE(apitest::run(api().account().updateMe({.readyEmailOptOut = true,
                                           .brandName = QStringLiteral("Haldricor Labs"),
                                           .brandColor = QStringLiteral("#0E7C66")}))
                  .ok());
  prefs::preferredLanguage.set(QStringLiteral("original"));  // the meeting's own language, chosen on a meeting
  auto* page = open(new SettingsScreen);
  EXPECT_EQ(SettingsScreenTestPeer::row(page, SettingsScreenTestPeer::Row::Language)->subtitle(),
            l10n(page)->myLanguageSubtitle(l10n(page)->originalLanguage()));
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
  EXPECT_GT(QFileInfo(render("settings_page")).size(), 10000);
  spawn(SettingsScreenTestPeer::letterheadSheet(page));
  overlay();
  render("settings_letterhead");
  answer(QVariant());

  // Signing out with a recording not sent yet asks first.
  QTemporaryDir folders;
  setFolderRootForTest(folders.path());
  ASSERT_TRUE(QDir().mkpath(draftsFolder()));
  QFile draft(draftsFolder() + "/1718000000000.wav");
  ASSERT_TRUE(draft.open(QIODevice::WriteOnly));
  draft.write(apitest::wavBytes(4000, 'w'));
  draft.close();
  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  overlay();
  render("settings_unsent_recordings");
  answer(QVariant());
  // Deleting the account asks its own question.
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  overlay();
  render("settings_delete_unsent_recordings");
  answer(QVariant());
  setFolderRootForTest({});
}

// Without a connection: the account as last read, and the message that it could not be refreshed.
// Then the account being deleted: its row's ring turns while the service is asked.
TEST_P(ScreensPngTest, SettingsOfflineAndDeleting) {
  signIn("ada.lovelace@example.com");
  ASSERT_TRUE(apitest::run(api().account().getMe()).ok());
  api().session().setBaseUrl(QStringLiteral("http://127.0.0.1:1"));
  auto* page = open(new SettingsScreen);
  EXPECT_EQ(messageText(), l10n(page)->accountNotRefreshed());
  render("settings_offline");
  while (window->pop()) {}

  api().session().setBaseUrl(QString::fromStdString(svc().baseUrl()));
  // A slow service, stood in for by a delay.
  svc().delay("DELETE", "/api/me", std::chrono::milliseconds(qvtest::scaled(800)), 1);
  page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
  QPointer<SettingsScreen> shown = page;
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  ASSERT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::deleting(page); }));
  render("settings_deleting");
  ASSERT_TRUE(qvtest::waitUntil([&] { return !shown; }, 10000)) << "back to the first page once deleted";
}

INSTANTIATE_TEST_SUITE_P(Variants, ScreensPngTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
