/*
 * Drives the settings page in a real window against the local service and compares three places
 * that must agree: the PATCH bodies the service received, the stored preferences and the state the
 * page shows. A test opens the page, presses a row's switch or starts a picker, answers the sheet
 * or dialog that opens, then waits for the result. Pickers are spawned, not awaited, because they
 * finish only after the test has answered them. SettingsScreenTestPeer gives access to the page's
 * rows, pickers and account.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/minutes_languages.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "tests/settings/settings_fixture.h"
#include "tests/settings/settings_screen_test_peer.h"
#include "ui/accessibility.h"

using settingstest::SettingsFixture;
using Row = SettingsScreenTestPeer::Row;

namespace {

// Adds the two steps these tests share: opening a page that has loaded its account, and pressing a
// row's switch as a user would.
class SettingsScreenTest : public SettingsFixture {
 protected:
  // Opens the page and waits for its account.
  SettingsScreen* openPage() {
    auto* page = open(new SettingsScreen);
    EXPECT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::me(page).has_value(); }));
    // Drops the requests logged so far, so that patches() counts from here and waitForPatches(1)
    // means the first change a test makes.
    svc().clearRequests();
    return page;
  }
  // click() stands for the user's press. setChecked() would only change how the switch looks, as
  // when the page refreshes from its state.
  static void toggle(SettingsScreen* page, Row row) { SettingsScreenTestPeer::row(page, row)->switchButton()->click(); }
};

TEST_F(SettingsScreenTest, EachControlSendsOnlyItsOwnField) {
  auto* page = openPage();
  EXPECT_TRUE(SettingsScreenTestPeer::row(page, Row::EmailMinutes)->switchButton()->isChecked())
      << "on while the key is missing";

  // The switch and the field have opposite senses: the row says whether mail is sent, the field
  // says it is not. Turning the switch off therefore sends true.
  toggle(page, Row::EmailMinutes);
  ASSERT_TRUE(waitForPatches(1));
  EXPECT_EQ(patches().last(), (QJsonObject{{"ready_email_opt_out", true}}));
  EXPECT_FALSE(SettingsScreenTestPeer::row(page, Row::EmailMinutes)->switchButton()->isChecked());

  toggle(page, Row::AutoDelete);
  // Counts are cumulative over the test, so each step waits for one more than the step before.
  ASSERT_TRUE(waitForPatches(2));
  EXPECT_EQ(patches().last(), (QJsonObject{{"wipe_audio_after_processing", true}}));

  // The language sheet: the preference and the account.
  spawn(SettingsScreenTestPeer::pickLanguage(page));
  ui::Overlay* sheet = overlay();
  ASSERT_TRUE(sheet);
  answer(2);
  ASSERT_TRUE(waitForPatches(3));
  // The test does not name the language behind the answer. It takes what was sent as the reference
  // and requires the preference and the page to hold the same.
  const QString picked = patches().last().value("preferred_language").toString();
  EXPECT_FALSE(picked.isEmpty());
  // A single key in the body shows that the earlier changes are not sent again.
  EXPECT_EQ(patches().last().size(), 1);
  EXPECT_EQ(prefs::preferredLanguage.getOr({}), picked);
  EXPECT_EQ(SettingsScreenTestPeer::language(page), MinutesLanguage{picked});

  // The text size: stored here and sent.
  spawn(SettingsScreenTestPeer::pickFontSize(page));
  // This sheet answers with the key of a size, where the language sheet answers with a number.
  answer(QStringLiteral("large"));
  ASSERT_TRUE(waitForPatches(4));
  EXPECT_EQ(patches().last(), (QJsonObject{{"font_size", "large"}}));
  EXPECT_EQ(prefs::fontSize.getOr({}), "large");
  EXPECT_EQ(SettingsScreenTestPeer::me(page)->fontSize, "large");

  // Preference switches never reach the service.
  toggle(page, Row::ChatBubbles);
  toggle(page, Row::Tasks);
  // That no request was made can be judged only once the client has nothing left to send; checking
  // earlier would pass even if one were on its way.
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  // Both rows start switched on, so one press each leaves false.
  EXPECT_FALSE(prefs::speakerPastel.get());
  EXPECT_FALSE(prefs::showTasks.get());
  EXPECT_EQ(patches().size(), 4);
}

// The language row names the stored choice in words: the meeting's own language (stored as
// "original" by a meeting's language sheet) by that sheet's name for it. The settings sheet offers
// only languages by name, and checks the stored one, or none for the meeting's own.
TEST_F(SettingsScreenTest, TheLanguageRowNamesTheStoredChoice) {
  const struct {
    QString stored;
    bool asSpoken;
  } cases[] = {{"original", true}, {"German", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    // Stored before the page opens, so that the page starts out with this choice.
    prefs::preferredLanguage.set(c.stored);
    auto* page = openPage();
    auto t = l10n(page);
    const QString words = c.asSpoken ? t->originalLanguage() : c.stored;
    EXPECT_EQ(SettingsScreenTestPeer::language(page), MinutesLanguage::fromText(c.stored));
    const QString subtitle = SettingsScreenTestPeer::row(page, Row::Language)->subtitle();
    EXPECT_EQ(subtitle, t->myLanguageSubtitle(words));
    // The stored key is a code word and must not show up in the text the user reads.
    EXPECT_FALSE(subtitle.contains("original")) << subtitle.toStdString();

    spawn(SettingsScreenTestPeer::pickLanguage(page));
    ui::Overlay* sheet = overlay();
    ASSERT_TRUE(sheet);
    QStringList checked;
    // The options are settings tiles too, so the sheet's own descendants are searched, not the
    // page's. The check mark is read through the accessibility interface, as a screen reader gets
    // it.
    for (auto* option : sheet->findChildren<SettingsTile*>())
      if (QAccessible::queryAccessibleInterface(option)->state().checked) checked << option->title();
    // A language by name is checked alone; the meeting's own language has no tile here, so nothing
    // is checked.
    EXPECT_EQ(checked, c.asSpoken ? QStringList() : QStringList{c.stored});
    EXPECT_EQ(sheet->findChildren<SettingsTile*>().size(), languageOptions().size()) << "languages only";
    // An invalid QVariant dismisses the sheet instead of choosing from it.
    answer(QVariant());
    EXPECT_EQ(prefs::preferredLanguage.getOr({}), c.stored) << "dismissed: nothing changes";
    // Takes the page away again, so the next round does not stack its page on top of this one.
    window->pop();
    ASSERT_TRUE(qvtest::waitUntil([&] { return window->currentWidget() != page; }));
  }
}

TEST_F(SettingsScreenTest, TabReachesTheBackArrow) {
  auto* page = openPage();
  window->activateWindow();
  // Keyboard focus for the whole application exists only in an active window; without this wait
  // QApplication::focusWidget() could be null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  page->setFocus(Qt::OtherFocusReason);  // as a navigator gives a new page the keyboard
  QStringList stops;
  bool back = false;
  // The limit ends the loop if focus goes round without meeting the arrow. The stops collected on
  // the way are printed on failure and show the path taken.
  for (int i = 0; i < 60 && !back; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    stops << (focus ? QString::fromLatin1(focus->metaObject()->className()) + "[" + focus->accessibleName() + "]" : "-");
    // The name alone is not enough, since another page in the window could have a Back button; it
    // has to belong to this page.
    back = focus && focus->accessibleName() == "Back" && page->isAncestorOf(focus);
  }
  EXPECT_TRUE(back) << stops.join(", ").toStdString();
}

// Signed in, the account's row only shows the account: it is no stop for Tab and no button for a
// reader, and the page opens on its menu button beside it. The language sheet is named as its row.
TEST_F(SettingsScreenTest, TheAccountsMenuButtonIsItsRowsControl) {
  // Signing in comes before opening, so the page loads an account with an e-mail address to show
  // in its row.
  signIn(QStringLiteral("walker@example.com"));
  auto* page = openPage();
  const auto t = l10n(page);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  page->setFocus(Qt::OtherFocusReason);  // as a navigator gives a new page the keyboard
  SettingsTile* account = SettingsScreenTestPeer::row(page, Row::Account);
  ASSERT_EQ(account->title(), "walker@example.com");
  // Focus was given to the page, which passes it on; the widget that ends up with it must be the
  // menu button inside the account row.
  QWidget* menu = QApplication::focusWidget();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->accessibleName(), t->groupAccount());
  EXPECT_TRUE(account->isAncestorOf(menu));
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(account);
  EXPECT_NE(row->role(), QAccessible::Button);
  EXPECT_FALSE(row->state().focusable);
  // Having no action interface at all is fine too; what the row must not do is offer a press.
  EXPECT_FALSE(row->actionInterface() &&
               row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  // Presses Tab repeatedly and checks each stop, since the row could be reached from any
  // neighbour.
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), account) << "stop " << i;
  }

  spawn(SettingsScreenTestPeer::pickLanguage(page));
  ui::Overlay* sheet = overlay();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet)->text(QAccessible::Name), t->myLanguage());
  answer(QVariant());
}

TEST_F(SettingsScreenTest, OnlyOnThisDeviceAsksBeforeItRecordsTheMoment) {
  auto* page = openPage();
  toggle(page, Row::OnlyOnThisDevice);
  // Cancelling has to undo the press completely: the switch returns to off, no moment is stored
  // and nothing is sent.
  answer(false);  // Cancel
  EXPECT_TRUE(qvtest::waitUntil(
      [&] { return !SettingsScreenTestPeer::row(page, Row::OnlyOnThisDevice)->switchButton()->isChecked(); }));
  EXPECT_FALSE(prefs::localOnlySince.present());
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_TRUE(patches().isEmpty());

  // Taken before the switch is pressed, as the lower bound for the moment that gets stored.
  const QDateTime before = QDateTime::currentDateTimeUtc();
  toggle(page, Row::OnlyOnThisDevice);
  answer(true);
  ASSERT_TRUE(waitForPatches(1));
  EXPECT_EQ(patches().last(), (QJsonObject{{"local_only_meetings", true}}));
  const QString since = prefs::localOnlySince.getOr({});
  // The Z marks the stored text as UTC, so it reads the same after the device changes its time
  // zone.
  EXPECT_TRUE(since.endsWith('Z')) << since.toStdString();
  // Compared as milliseconds since the epoch, with one millisecond of slack.
  EXPECT_GE(QDateTime::fromString(since, Qt::ISODateWithMs).toMSecsSinceEpoch(), before.toMSecsSinceEpoch() - 1);

  toggle(page, Row::OnlyOnThisDevice);  // off: no question, the moment stays
  EXPECT_FALSE(overlayOpen());
  ASSERT_TRUE(waitForPatches(2));
  EXPECT_EQ(patches().last(), (QJsonObject{{"local_only_meetings", false}}));
  // Compares with the text read earlier, so writing a fresh moment when switching off would fail
  // here.
  EXPECT_EQ(prefs::localOnlySince.getOr({}), since);
}

TEST_F(SettingsScreenTest, APrivacySwitchTheServiceRefusesGoesBack) {
  auto* page = openPage();
  svc().forceResponse("PATCH", "/api/me", 500, R"({"error":"boom"})");
  toggle(page, Row::AutoDelete);
  // Must come before messageText(), which runs the event loop while it waits and so lets the
  // refusal arrive. Until then the switch shows the new state.
  EXPECT_TRUE(SettingsScreenTestPeer::row(page, Row::AutoDelete)->switchButton()->isChecked()) << "shown at once";
  EXPECT_EQ(messageText(), l10n(page)->couldNotSaveSettings());
  // By the time the message shows, the switch is back, and the page's copy of the account was left
  // unchanged.
  EXPECT_FALSE(SettingsScreenTestPeer::row(page, Row::AutoDelete)->switchButton()->isChecked());
  EXPECT_FALSE(SettingsScreenTestPeer::me(page)->wipeAudioAfterProcessing);
}

TEST_F(SettingsScreenTest, TheAccountsTextSizeWins) {
  // The device and the account start out with different sizes, so the result shows which of them
  // is followed.
  prefs::fontSize.set("small");
  ASSERT_TRUE(apitest::run(api().account().updateMe({.fontSize = QStringLiteral("large")})).ok());
  openPage();
  // openPage() waits only for the account; the size may be applied a little later, hence a second
  // wait.
  EXPECT_TRUE(qvtest::waitUntil([] { return FontPrefs::size() == "large"; }));
  EXPECT_EQ(prefs::fontSize.getOr({}), "large");

  // A key outside the three sizes changes nothing here.
  svc().forceResponse("GET", "/api/me", 200, R"({"id":"u","font_size":"huge"})");
  auto* again = open(new SettingsScreen);
  // Only after the page has taken in the reply with "huge" does an unchanged size prove that the
  // key was ignored.
  EXPECT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::me(again).has_value(); }));
  EXPECT_EQ(FontPrefs::size(), "large");
  EXPECT_EQ(prefs::fontSize.getOr({}), "large");
}

// The text-size sheet opens with the keyboard on the size chosen now, whichever it is.
TEST_F(SettingsScreenTest, TheTextSizeSheetOpensOnTheSizeChosen) {
  auto* page = openPage();
  const auto t = l10n(page);
  for (const auto& [key, label] : fontPrefLabels(*t)) {
    SCOPED_TRACE(key.toStdString());
    // Finishes before the sheet opens, because the sheet picks its first focus from the size set
    // at that time.
    ASSERT_TRUE(apitest::run(FontPrefs::set(key)).ok());
    spawn(SettingsScreenTestPeer::pickFontSize(page));
    ui::Overlay* sheet = overlay();
    ASSERT_TRUE(sheet);
    // Asks the window, not the application, for its focus widget, so the test works even when the
    // window is not active.
    QWidget* focus = window->focusWidget();
    ASSERT_TRUE(focus && sheet->isAncestorOf(focus));
    EXPECT_EQ(focus->accessibleName(), label);
    answer({});
    // Waits until the closed sheet is gone from the window, not merely closed, so the next round
    // finds just its own.
    ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChildren<ui::Overlay*>().isEmpty(); }));
  }
}

TEST_F(SettingsScreenTest, RowsThatComeAndGo) {
  // The row that brings the question back exists only while a choice is remembered, so one is
  // stored before the page opens.
  prefs::processingOptionsRemember.set(true);
  svc().forceResponse("GET", "/api/me", 200, R"({"id":"u","glossary":["Nalvi"]})");
  auto* page = openPage();
  auto t = l10n(page);
  EXPECT_EQ(SettingsScreenTestPeer::row(page, Row::Glossary)->subtitle(), t->glossaryCountSubtitle(1));
  // isHidden() tells whether the row itself was hidden, whatever the state of the widgets around
  // it.
  EXPECT_FALSE(SettingsScreenTestPeer::row(page, Row::AskBeforeRecording)->isHidden());
  SettingsScreenTestPeer::row(page, Row::AskBeforeRecording)->setFocus();
  // Uses the keyboard, so this also covers Return on a focused row.
  QTest::keyClick(SettingsScreenTestPeer::row(page, Row::AskBeforeRecording), Qt::Key_Return);
  EXPECT_TRUE(
      qvtest::waitUntil([&] { return SettingsScreenTestPeer::row(page, Row::AskBeforeRecording)->isHidden(); }));
  // The preference is removed, not set to false: the row depends on whether it is present.
  EXPECT_FALSE(prefs::processingOptionsRemember.present());

  EXPECT_TRUE(SettingsScreenTestPeer::row(page, Row::ReminderTime)->isHidden()) << "absent while reminders are off";
  EXPECT_EQ(SettingsScreenTestPeer::row(page, Row::MeetingReminders)->subtitle(), t->reminderSubtitleOff());
  // The notification service cannot start here: the switch stays off, without a message.
  toggle(page, Row::MeetingReminders);
  qvtest::waitUntil([&] { return !SettingsScreenTestPeer::row(page, Row::MeetingReminders)->switchButton()->isChecked(); });
  // Runs what is still queued, so that a message posted late would be there for the last check to
  // find.
  qvtest::runQueued();
  EXPECT_FALSE(SettingsScreenTestPeer::meetingReminders(page));
  EXPECT_FALSE(SettingsScreenTestPeer::row(page, Row::MeetingReminders)->switchButton()->isChecked());
  EXPECT_EQ(ui::MessageBar::current(window), nullptr);
}

}  // namespace
