#include <gtest/gtest.h>

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include "api/uploads_in_flight.h"
#include "app/app_routes.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/home_drafts.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "features/settings/account_actions.h"
#include "features/settings/letterhead.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/bidi_text.h"
#include "l10n/toolkit_texts.h"
#include "store/folders.h"
#include "store/pref_keys.h"
#include "store/unsent_recordings.h"
#include "tests/settings/letterhead_sheet_test_peer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/settings/settings_screen_test_peer.h"
#include "tests/support/file_dialog_probe.h"
#include "tests/support/share_chooser_probe.h"
#include "tests/support/window_probe.h"

using settingstest::SettingsFixture;
using Row = SettingsScreenTestPeer::Row;

namespace {

#ifndef Q_OS_WIN
// The rights of a file or folder as POSIX mode bits (owner, group, others).
int posixMode(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
  return int(info.st_mode & 0777);
}
#endif

class LetterheadTest : public SettingsFixture {
 protected:
  SettingsScreen* openSheet() {
    page = open(new SettingsScreen);
    EXPECT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::me(page).has_value(); }));
    svc().clearRequests();
    spawn(SettingsScreenTestPeer::letterheadSheet(page));
    overlay();
    return page;
  }
  // The window's logo picker answers `picked` instead of opening the system's dialog.
  void pickLogoWith(AppContext::PickImageFile picked) {
    AppContext context = AppContext::of(window);
    context.pickLogoFile = std::move(picked);
    AppContext::install(window, std::move(context));
  }
  SettingsScreen* page = nullptr;
};

TEST_F(LetterheadTest, NameAndColourClearAsNullTheFooterAsEmptyText) {
  openSheet();
  auto* sheet = SettingsScreenTestPeer::letterhead(page);
  ASSERT_TRUE(sheet);

  spawn(LetterheadSheetTestPeer::editCompanyName(sheet));
  typeAndConfirm("  Acme Ltd  ");
  ASSERT_TRUE(waitForPatches(1));
  EXPECT_EQ(patches().last(), (QJsonObject{{"brand_name", "Acme Ltd"}}));
  EXPECT_EQ(LetterheadSheetTestPeer::companyRow(sheet)->title(), "Acme Ltd");
  EXPECT_EQ(SettingsScreenTestPeer::row(page, Row::Letterhead)->subtitle(), isolate("Acme Ltd"));

  spawn(LetterheadSheetTestPeer::editCompanyName(sheet));
  typeAndConfirm("   ");  // blanks only: the name is cleared
  ASSERT_TRUE(waitForPatches(2));
  EXPECT_EQ(patches().last(), (QJsonObject{{"brand_name", QJsonValue::Null}}));
  EXPECT_TRUE(SettingsScreenTestPeer::me(page)->brandName.isEmpty());
  EXPECT_EQ(LetterheadSheetTestPeer::companyRow(sheet)->title(), l10n(page)->companyName());

  spawn(LetterheadSheetTestPeer::colorFromWebsite(sheet));
  answer(0);  // Clear colour
  ASSERT_TRUE(waitForPatches(3));
  EXPECT_EQ(patches().last(), (QJsonObject{{"brand_color", QJsonValue::Null}}));

  spawn(SettingsScreenTestPeer::editBrandLine(page));
  typeAndConfirm("");
  ASSERT_TRUE(waitForPatches(4));
  EXPECT_EQ(patches().last(), (QJsonObject{{"brand_line", ""}}));
  EXPECT_EQ(LetterheadSheetTestPeer::footerRow(sheet)->subtitle(), l10n(page)->brandFooterHint());
}

TEST_F(LetterheadTest, ColoursFromAWebsite) {
  openSheet();
  auto* sheet = SettingsScreenTestPeer::letterhead(page);
  spawn(LetterheadSheetTestPeer::colorFromWebsite(sheet));
  typeAndConfirm("acme.example");
  // The service's colours, one option each; the second is chosen.
  ui::Overlay* choice = overlayAt(2);
  ASSERT_TRUE(choice);
  const auto options = choice->findChildren<SettingsTile*>();
  ASSERT_EQ(options.size(), 3);
  const QString second = options[1]->title();
  answer(1);
  ASSERT_TRUE(waitForPatches(1));
  EXPECT_EQ(patches().last(), (QJsonObject{{"brand_color", second}}));
  EXPECT_EQ(LetterheadSheetTestPeer::colorRow(sheet)->title(), l10n(page)->accentColorWithHex(second));

  // Colour texts in another form show without a swatch, and nothing breaks.
  svc().forceResponse("POST", "/api/me/brand-site", 200, R"({"colors":["blue","#12345","#ABCDEF"]})", 1);
  spawn(LetterheadSheetTestPeer::colorFromWebsite(sheet));
  typeAndConfirm("acme.example");
  choice = overlayAt(2);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->findChildren<SettingsTile*>().size(), 3);
  answer(QVariant());
  EXPECT_EQ(patches().size(), 1);

  svc().forceResponse("POST", "/api/me/brand-site", 200, R"({"colors":[]})", 1);
  spawn(LetterheadSheetTestPeer::colorFromWebsite(sheet));
  typeAndConfirm("acme.example");
  EXPECT_EQ(messageText(), systemL10n()->noBrandColorsFound());
  ASSERT_TRUE(qvtest::waitForAnimations());  // the address dialog has gone
  int open = 0;
  for (auto* o : window->findChildren<ui::Overlay*>()) open += o->isOpen();
  EXPECT_EQ(open, 1) << "no choice dialog over the sheet";

  // A service value that is not a colour text shows the plain row.
  svc().forceResponse("GET", "/api/me", 200, R"({"id":"u","brand_color":"#4F46E5FF"})", 1);
  apitest::run(SettingsScreenTestPeer::load(page));
  EXPECT_EQ(LetterheadSheetTestPeer::colorRow(sheet)->title(), l10n(page)->accentColor());
}

TEST_F(LetterheadTest, TheLogoIsCheckedThenSentAsMultipart) {
  QTemporaryDir dir;
  const QString png = dir.filePath("logo.png");
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(png));
  const QString fake = dir.filePath("notes.png");
  {
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
  }
  QString chosen;
  pickLogoWith([&chosen](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return chosen; });

  openSheet();
  auto* sheet = SettingsScreenTestPeer::letterhead(page);
  chosen = fake;
  apitest::run(LetterheadSheetTestPeer::uploadLogo(sheet));
  EXPECT_EQ(messageText(), l10n(page)->couldNotUploadLogo());
  EXPECT_TRUE(logged("POST", "/api/me/brand-logo").empty()) << "an unreadable file is not sent";

  chosen = png;
  apitest::run(LetterheadSheetTestPeer::uploadLogo(sheet));
  const auto upload = svc().lastRequest("POST", "/api/me/brand-logo");
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->status, 200);
  EXPECT_NE(upload->header("Content-Type").find("multipart/form-data"), std::string::npos);
  EXPECT_NE(upload->body.find("name=\"logo\""), std::string::npos);
  EXPECT_NE(upload->body.find("content-type: image/png"), std::string::npos);
  EXPECT_TRUE(SettingsScreenTestPeer::me(page)->brandLogo);
  EXPECT_EQ(LetterheadSheetTestPeer::logoRow(sheet)->title(), l10n(page)->logoUploaded());

  apitest::run(LetterheadSheetTestPeer::removeLogo(sheet));
  EXPECT_FALSE(SettingsScreenTestPeer::me(page)->brandLogo);
  EXPECT_EQ(LetterheadSheetTestPeer::logoRow(sheet)->title(), l10n(page)->addALogo());
}

TEST_F(LetterheadTest, ALogoThatCannotReachTheServiceSaysSo) {
  QTemporaryDir dir;
  const QString png = dir.filePath("logo.png");
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(png));
  pickLogoWith([png](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return png; });

  openSheet();
  auto* sheet = SettingsScreenTestPeer::letterhead(page);
  svc().drop("POST", "/api/me/brand-logo", -1);
  const auto outcome = apitest::run(LetterheadSheetTestPeer::uploadLogo(sheet));
  svc().clearScripts();
  EXPECT_TRUE(outcome.ok()) << "the sheet catches the failure";
  EXPECT_EQ(messageText(), l10n(page)->networkError());
  EXPECT_FALSE(SettingsScreenTestPeer::me(page)->brandLogo);
  EXPECT_EQ(LetterheadSheetTestPeer::logoRow(sheet)->title(), l10n(page)->addALogo());
}

TEST(FilePickers, TheLogoPickerAndTheSaveDialogOutliveTheirPage) {
  QWidget window;
  AppContext::install(&window, AppContext::shipped());  // as on the app's window
  window.resize(460, 900);
  window.show();
  auto* page = new QWidget(&window);
  const AppContext::PickImageFile pickLogo = AppContext::systemImagePicker();
  const auto logo =
      qvtest::closePageUnderFileDialog<std::optional<QString>>(&window, page, [&] { return pickLogo(page); });
  ASSERT_TRUE(logo.ok()) << apitest::describe(logo.error);
  EXPECT_EQ(*logo.value, std::nullopt);

  QTemporaryDir dir;
  const QString file = dir.filePath("export.zip");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("zip");
  }
  page = new QWidget(&window);
  // The data goes through the share chooser: its "Save a copy…" opens the dialog.
  const QString saveCopy = shareChoiceTexts(*l10n(page)).saveCopy;
  auto* presser = new QTimer(&window);
  QObject::connect(presser, &QTimer::timeout, presser, [&window, presser, saveCopy] {
    ui::BottomSheet* chooser = qvtest::shownShareChooser(&window);
    if (chooser && qvtest::pressShareChoice(chooser, saveCopy)) presser->stop();
  });
  presser->start(10);
  const auto saved = qvtest::closePageUnderFileDialog<void>(&window, page, [page, file] {
    return appRoutes().share(page, ShareRequest{QString(), {file, file}, "My data"});
  });
  EXPECT_TRUE(saved.ok()) << apitest::describe(saved.error);
}

class AccountTest : public SettingsFixture {
 protected:
  void TearDown() override {
    setFolderRootForTest({});
    SettingsFixture::TearDown();
  }
  // The recordings in folders of the test's own, and the sign-outs the page reports counted.
  void useOwnFolders() {
    folders = std::make_unique<QTemporaryDir>();
    setFolderRootForTest(folders->path());
    installRoutes([this](Routes& routes) { routes.signedOut = [this] { ++signedOut; }; });
    ASSERT_TRUE(QDir().mkpath(draftsFolder()));
  }
  // Deletes the account from `page`, saving its unsent recordings in `folder`; `whilePicking` runs
  // while the folder picker shows.
  void deleteSavingIn(SettingsScreen* page, const QString& folder, const std::function<void()>& whilePicking = {}) {
    spawn(SettingsScreenTestPeer::deleteAccount(page));
    answer(true);
    press(l10n(page)->saveRecordingsToFolder());
    QFileDialog* picker = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] { return (picker = qvtest::shownFileDialog(window)) != nullptr; }));
    picker->setDirectory(folder);
    if (whilePicking) whilePicking();
    static_cast<QDialog*>(picker)->accept();
  }
  std::unique_ptr<QTemporaryDir> folders;
  int signedOut = 0;

  // An unsent recording in the drafts folder; its path.
  static QString recording(const QString& name) {
    const QString path = draftsFolder() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavBytes(4000, 'r'));
    return path;
  }
  // Opens the settings page once it knows the signed-in account.
  SettingsScreen* settings() {
    auto* page = open(new SettingsScreen);
    EXPECT_TRUE(qvtest::waitUntil(
        [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
    return page;
  }
  // Presses the button reading `text` on the open question and lets the question close.
  void press(const QString& text) {
    ui::Overlay* question = overlay();
    ASSERT_TRUE(question);
    ui::Button* button = qvtest::buttonWithText(question, text);
    ASSERT_TRUE(button) << text.toStdString();
    button->click();
    qvtest::waitUntil([&] { return !overlayOpen(); });
  }
};

TEST_F(AccountTest, TheAccountRowSignsOutAndDeletes) {
  signIn("ada@example.com");
  int signedOut = 0;
  installRoutes([&](Routes& routes) { routes.signedOut = [&] { ++signedOut; }; });
  auto* page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
  EXPECT_EQ(SettingsScreenTestPeer::row(page, Row::Account)->title(), "ada@example.com");

  // Cancelling the deletion asks nothing of the service.
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(false);
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_TRUE(logged("DELETE", "/api/me").empty());

  svc().forceResponse("POST", "/api/auth/signout", 500, R"({"error":"x"})", 1);
  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  EXPECT_EQ(messageText(), l10n(page)->signOutFailed());
  EXPECT_EQ(window->currentWidget(), page);

  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  EXPECT_TRUE(qvtest::waitUntil([&] { return signedOut == 1; }));
  EXPECT_EQ(window->depth(), 1) << "back to the first page";
}

TEST_F(AccountTest, LeavingTheAccountWithUnsentRecordingsAsksWhatBecomesOfThem) {
  QTemporaryDir folders;
  setFolderRootForTest(folders.path());
  int signedOut = 0;
  // The app's routes: the drafts are sent by the home screen's sender.
  installRoutes([&](Routes& routes) { routes.signedOut = [&] { ++signedOut; }; });
  const auto restore = qScopeGuard([] { setFolderRootForTest({}); });
  rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
  ASSERT_TRUE(QDir().mkpath(draftsFolder()));

  signIn("ada@example.com");
  const QString adas = recording("1718000000000.wav");
  // Another account's recording is not this account's to send, nor to ask about.
  const QString bobs = recording("1717000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(bobs, RecordingOwner{"bob-id", "bob@example.com"}));
  SettingsScreen* page = settings();
  const auto t = l10n(page);

  // Cancel, for a deletion and for a sign-out: nothing changes.
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  press(t->cancel());
  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  press(t->cancel());
  EXPECT_TRUE(logged("DELETE", "/api/me").empty());
  EXPECT_TRUE(logged("POST", "/api/auth/signout").empty());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());

  // Send now, and the service fails: still signed in, and told so.
  svc().forceResponse("POST", "/api/meetings", 500, R"({"error":"down"})", 1);
  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  press(t->sendNow());
  EXPECT_TRUE(qvtest::waitUntil([&] { return messageText() == t->unsentRecordingsNotSent(); }));
  EXPECT_TRUE(QFileInfo::exists(adas));
  EXPECT_TRUE(logged("POST", "/api/auth/signout").empty());

  // Send now, delivered: then signed out. The other account's recording stays.
  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  press(t->sendNow());
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == 1; }, 10000));
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 2u);
  EXPECT_FALSE(QFileInfo::exists(adas));
  EXPECT_TRUE(QFileInfo::exists(bobs));

  // Keep for later: the recording waits, named by this account's address.
  signIn("ada@example.com");
  const QString later = recording("1719000000000.wav");
  page = settings();
  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  press(t->keepForLater());
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == 2; }, 10000));
  EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "nothing sent";
  const std::optional<RecordingOwner> owner = recordingOwner(later);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->email, "ada@example.com");
  EXPECT_FALSE(mayBeSentBy(owner, api().session().userId())) << "the new identity may not send it";
}

// Signing out while a recording of the account is on its way: "Send now" counts that upload as
// sending it, waits for it, and signs out once it arrived, without saying that it was not sent.
TEST_F(AccountTest, SendNowWaitsForAnUploadThatRunsAlready) {
  useOwnFolders();
  const QString draft = draftsFolder() + "/1718000000000.wav";
  {
    QFile file(draft);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavBytes(4000, 'r'));
  }
  signIn("ada@example.com");
  auto* page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
  const auto t = l10n(page);
  auto running = std::make_unique<UploadInFlight>(AppContext::of(page).recording->uploads(), draft);  // the home screen's
  ASSERT_TRUE(running->registered());

  SettingsScreenTestPeer::accountMenu(page)->actions()[0]->trigger();
  ui::Overlay* question = overlay();
  ASSERT_TRUE(question);
  qvtest::buttonWithText(question, t->sendNow())->click();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(signedOut, 0) << "waits for the upload";
  EXPECT_NE(messageText(), t->unsentRecordingsNotSent());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "no second upload";
  // It arrives: its files go, as the sender deletes them.
  QFile::remove(draft);
  running->delivered();
  running.reset();
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == 1; }, 10000));
  EXPECT_NE(messageText(), t->unsentRecordingsNotSent());
}

// Deleting the account asks its own question about the recordings that never reached the service:
// they are saved where the user chooses, or deleted with the account; never sent into it. An
// upload on its way into the account holds the deletion back.
TEST_F(AccountTest, DeletingTheAccountSavesOrDeletesItsUnsentRecordingsAndNeverSendsThem) {
  useOwnFolders();

  signIn("ada@example.com");
  const QString ada = *api().session().userId();
  // Named as typed while recording, made safe for the file system, each name once.
  const QString adas = recording("1718000000000.wav");
  const QString part = recording("1718000000000-p2.wav");
  ASSERT_TRUE(writeRecordingOwner(adas, RecordingOwner{ada, "ada@example.com", false, "Board: Q3/Q4 plan", {}}));
  const QString again = recording("1718000500000.wav");
  ASSERT_TRUE(writeRecordingOwner(again, RecordingOwner{ada, "ada@example.com", false, "Board: Q3/Q4 plan", {}}));
  const QString untitled = recording("1718000900000.wav");
  ASSERT_TRUE(writeRecordingOwner(untitled, RecordingOwner{ada, "ada@example.com"}));
  const QString bobs = recording("1717000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(bobs, RecordingOwner{"bob-id", "bob@example.com"}));
  SettingsScreen* page = settings();
  const auto t = l10n(page);

  // An upload on its way into the account: nothing is deleted until it arrived.
  {
    UploadInFlight running(AppContext::of(page).recording->uploads(), adas);
    spawn(SettingsScreenTestPeer::deleteAccount(page));
    answer(true);
    EXPECT_EQ(messageText(), t->deleteAccountWaitForUpload());
    EXPECT_TRUE(logged("DELETE", "/api/me").empty());
  }

  // Its own question; cancelled, nothing happens.
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  ui::Overlay* question = overlay();
  ASSERT_TRUE(question);
  EXPECT_TRUE(qvtest::waitUntil([&] {
    for (auto* label : question->findChildren<QLabel*>())
      if (label->text() == t->deleteAccountUnsentBody()) return true;
    return false;
  }));
  EXPECT_FALSE(qvtest::buttonWithText(question, t->sendNow())) << "never sent into the account being deleted";
  EXPECT_FALSE(qvtest::buttonWithText(question, t->keepForLater()));
  press(t->cancel());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !overlayOpen(); }));

  // Saved in a folder of the user's choice; the account goes, and nothing was sent.
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  press(t->saveRecordingsToFolder());
  QFileDialog* picker = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (picker = qvtest::shownFileDialog(window)) != nullptr; }));
  const QString kept = folders->path() + "/kept";
  ASSERT_TRUE(QDir().mkpath(kept));
  picker->setDirectory(kept);
  static_cast<QDialog*>(picker)->accept();
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == 1; }, 10000));
  EXPECT_EQ(logged("DELETE", "/api/me").size(), 1u);
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  const QString startTime =
      QDateTime::fromMSecsSinceEpoch(1718000900000).toString("yyyy-MM-dd HH.mm.ss");  // no name was typed
  EXPECT_EQ(QDir(kept).entryList(QDir::Files, QDir::Name),
            (QStringList{startTime + ".wav", "Board_ Q3_Q4 plan (2).wav", "Board_ Q3_Q4 plan-p2.wav",
                         "Board_ Q3_Q4 plan.wav"}));
  for (const QString& gone : {adas, part, again, untitled}) {
    EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ownerFileOf(gone))) << gone.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(bobs)) << "another account's recording is not this account's to settle";

  // Deleted with the account.
  svc().clearRequests();
  signIn("cleo@example.com");
  const QString cleos = recording("1719000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(cleos, RecordingOwner{*api().session().userId(), "cleo@example.com"}));
  page = settings();
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  press(t->deleteRecordingsAction());
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == 2; }, 10000));
  EXPECT_EQ(logged("DELETE", "/api/me").size(), 1u);
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  EXPECT_FALSE(QFileInfo::exists(cleos));
  EXPECT_FALSE(QFileInfo::exists(ownerFileOf(cleos)));
  EXPECT_TRUE(QFileInfo::exists(bobs));
}

// Saving the recordings in a folder moves nothing for good before the service deleted the account:
// a folder that does not take them all, or a deletion that fails, leaves every one an unsent
// recording of the account, with its name, as before.
TEST_F(AccountTest, RecordingsSavedForADeletionThatDoesNotHappenStayUnsent) {
  useOwnFolders();
  // A service that does not answer the deletion is asked about the account for this long again.
  api().account().deletionTimeout = std::chrono::milliseconds(qvtest::scaled(500));
  signIn("dora@example.com");
  const QString dora = *api().session().userId();
  const QString first = recording("1718000000000.wav");
  const QString firstPart = recording("1718000000000-p2.wav");
  const QString second = recording("1719000000000.wav");
  for (const QString& draft : {first, second})
    ASSERT_TRUE(writeRecordingOwner(draft, RecordingOwner{dora, "dora@example.com", false, "Weekly", {}}));
  const QString kept = folders->path() + "/kept";
  ASSERT_TRUE(QDir().mkpath(kept));
  SettingsScreen* page = settings();
  const auto t = l10n(page);
  const auto deleteSavingInKept = [&](const std::function<void()>& whilePicking) {
    deleteSavingIn(page, kept, whilePicking);
  };
  const auto unsentAsBefore = [&](const QStringList& drafts) {
    EXPECT_EQ(pendingDrafts(draftsFolder()), drafts);
    EXPECT_TRUE(QFileInfo::exists(firstPart));
    for (const QString& draft : drafts) EXPECT_EQ(readOwnerRecord(draft).owner.title, "Weekly") << draft.toStdString();
    EXPECT_TRUE(QDir(kept).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(logged("POST", "/api/meetings").empty());
    EXPECT_EQ(signedOut, 0);
    EXPECT_TRUE(apitest::run(api().account().getMe()).ok()) << "the account stays";
  };

  // The second cannot be moved (it went meanwhile): the first comes back, and no deletion is sent.
  const QString secondBytes = second + ".aside";
  deleteSavingInKept([&] { ASSERT_TRUE(QFile::rename(second, secondBytes)); });
  EXPECT_TRUE(qvtest::waitUntil([&] { return messageText() == t->couldNotSaveRecordingsThere(); }));
  EXPECT_TRUE(logged("DELETE", "/api/me").empty());
  unsentAsBefore({first});
  ASSERT_TRUE(QFile::rename(secondBytes, second));

  // The connection closes without an answer and the account is still there: the deletion failed,
  // and every recording saved comes back.
  svc().drop("DELETE", "/api/me", -1);
  deleteSavingInKept([] {});
  EXPECT_TRUE(qvtest::waitUntil([&] { return messageText() == t->networkError(); }, 10000));
  svc().clearScripts();
  EXPECT_FALSE(logged("DELETE", "/api/me").empty());
  unsentAsBefore({second, first});

  // Once the service deleted the account they are in the folder, and nothing is left beside them.
  deleteSavingInKept([] {});
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == 1; }, 10000));
  EXPECT_EQ(QDir(kept).entryList(QDir::Files, QDir::Name),
            (QStringList{"Weekly (2).wav", "Weekly-p2.wav", "Weekly.wav"}));
  EXPECT_TRUE(QDir(draftsFolder()).entryList(QDir::Files).isEmpty());
}

// A deletion that gets no answer in time is not called failed on a guess: the service is asked
// whether the account still exists before anything is said, and the recordings the user saved in a
// folder go where the user chose for what really happened. Every failure says what failed.
TEST_F(AccountTest, TheDeletionTellsWhatHappenedEvenWhenItsAnswerDoesNotCome) {
  useOwnFolders();
  // The service's time to answer, kept short here: a slow service is stood in for by a delay.
  const std::chrono::milliseconds limit(qvtest::scaled(600));
  enum class Then { SignedOut, Stays, NotKnown };
  struct Case {
    const char* name;
    std::function<void()> script;
    Then then;
    QString (AppLocalizations::*message)() const;  // shown; none when signed out
  };
  const QList<Case> cases = {
      // The service carries the deletion out after the client's limit.
      {"answered too late",
       [&] { svc().delay("DELETE", "/api/me", limit * 5 / 4, 1); }, Then::SignedOut, nullptr},
      {"no connection", [&] { api().session().setBaseUrl(QStringLiteral("http://127.0.0.1:1")); }, Then::Stays,
       &AppLocalizations::networkError},
      {"the service fails",
       [&] { svc().forceResponse("DELETE", "/api/me", 500, "{}", 1); }, Then::Stays,
       &AppLocalizations::couldNotDeleteAccount},
      {"not found out",
       [&] {
         // Every attempt: the HTTP client sends a request again by itself once when its connection
         // closes without an answer.
         svc().drop("DELETE", "/api/me", -1);
         svc().drop("GET", "/api/me", -1);
       },
       Then::NotKnown, &AppLocalizations::accountDeletionUnconfirmedSaved},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    api().session().setBaseUrl(QString::fromStdString(svc().baseUrl()));
    svc().clearScripts();
    const QString email = QStringLiteral("user%1@example.com").arg(n);
    signIn(email);
    api().account().deletionTimeout = limit;
    const QString draft = recording(QStringLiteral("17180000%1.wav").arg(n, 5, 10, QLatin1Char('0')));
    ASSERT_TRUE(writeRecordingOwner(draft, RecordingOwner{*api().session().userId(), email, false, "Weekly", {}}));
    const QString kept = folders->path() + QStringLiteral("/kept%1").arg(n);
    ASSERT_TRUE(QDir().mkpath(kept));
    SettingsScreen* page = settings();
    const auto t = l10n(page);
    const int signedOutBefore = signedOut;

    c.script();
    deleteSavingIn(page, kept);

    const QStringList inKept{"Weekly.wav"};
    switch (c.then) {
      case Then::SignedOut:
        ASSERT_TRUE(qvtest::waitUntil([&] { return signedOut == signedOutBefore + 1; }, 20000));
        EXPECT_EQ(QDir(kept).entryList(QDir::Files), inKept) << "saved where the user chose";
        EXPECT_TRUE(pendingDrafts(draftsFolder()).isEmpty()) << "none is left among the unsent ones";
        EXPECT_TRUE(api().session().signedInAccount().isEmpty()) << "the device's new anonymous identity";
        EXPECT_TRUE(api().session().token().has_value());
        break;
      case Then::Stays:
        EXPECT_TRUE(qvtest::waitUntil([&] { return messageText() == (*t.*c.message)(); }, 20000)) << c.name;
        EXPECT_EQ(pendingDrafts(draftsFolder()), QStringList{draft}) << "an unsent recording of the account again";
        EXPECT_TRUE(QDir(kept).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(signedOut, signedOutBefore);
        break;
      case Then::NotKnown:
        EXPECT_TRUE(qvtest::waitUntil([&] { return messageText() == (*t.*c.message)(); }, 20000)) << c.name;
        EXPECT_EQ(QDir(kept).entryList(QDir::Files), inKept) << "stays where the user put it, whichever it is";
        EXPECT_TRUE(pendingDrafts(draftsFolder()).isEmpty());
        EXPECT_EQ(signedOut, signedOutBefore);
        EXPECT_TRUE(api().session().token().has_value()) << "nothing is dropped on a guess";
        break;
    }
    EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "never sent into the account being deleted";
    // What is left of this case does not stand in the next one's way.
    while (window->pop()) {}
    for (const QString& file : QDir(draftsFolder()).entryList(QDir::Files))
      QFile::remove(draftsFolder() + "/" + file);
  }
}

// Without a connection the page shows the account signed in as it was last read here, with its
// sign-out and deletion, and says that it could not refresh it; an account signed out is not shown.
TEST_F(AccountTest, OfflineTheAccountSignedInShowsAsLastRead) {
  signIn("ada@example.com");
  ASSERT_TRUE(apitest::run(api().account().getMe()).ok());  // as the start reads it
  const auto offline = [&] { api().session().setBaseUrl(QStringLiteral("http://127.0.0.1:1")); };
  offline();
  auto* page = open(new SettingsScreen);
  const auto t = l10n(page);
  ASSERT_TRUE(qvtest::waitUntil([&] { return messageText() == t->accountNotRefreshed(); }));
  SettingsTile* row = SettingsScreenTestPeer::row(page, Row::Account);
  EXPECT_EQ(row->title(), "ada@example.com");
  EXPECT_EQ(row->subtitle(), t->signedInWith("Email"));
  EXPECT_TRUE(SettingsScreenTestPeer::accountMenu(page)->parentWidget()->isVisibleTo(page))
      << "signing out and deleting the account stay within reach";
  EXPECT_EQ(messageText(), t->accountNotRefreshed());
  EXPECT_EQ(SettingsScreenTestPeer::me(page)->email.value_or(QString()), "ada@example.com") << "kept as it was";
  while (window->pop()) {}

  // Signed out: what was read of the account goes with it.
  api().session().setBaseUrl(QString::fromStdString(svc().baseUrl()));
  ASSERT_TRUE(apitest::run(api().account().signOut()).ok());
  offline();
  page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return messageText() == t->accountNotRefreshed(); }));
  row = SettingsScreenTestPeer::row(page, Row::Account);
  EXPECT_EQ(row->title(), t->signInTitle());
}

TEST_F(AccountTest, AnAnonymousDeviceIsOfferedTheSignInRowAndNoSignOut) {
  // The device of the fixture is registered anonymously: the service answers "auth_provider": null.
  auto* page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::me(page).has_value(); }));
  ASSERT_FALSE(SettingsScreenTestPeer::me(page)->authProvider) << "the service sends the provider as null";
  SettingsTile* row = SettingsScreenTestPeer::row(page, Row::Account);
  EXPECT_EQ(row->title(), l10n(page)->signInTitle());
  EXPECT_EQ(row->subtitle(), l10n(page)->signInSubtitle());
  EXPECT_FALSE(SettingsScreenTestPeer::accountMenu(page)->parentWidget()->isVisibleTo(page))
      << "no sign-out for an anonymous account";

  emit row->clicked();  // the row opens the sign-in sheet
  EXPECT_TRUE(qvtest::waitUntil([&] { return window->window()->findChild<SignInMethods*>() != nullptr; }));
  EXPECT_TRUE(logged("POST", "/api/auth/signout").empty());
}

TEST_F(AccountTest, ADeletedAccountSignsOutEvenWhenTheNewRegistrationFails) {
  signIn("bob@example.com");
  int signedOut = 0;
  installRoutes([&](Routes& routes) { routes.signedOut = [&] { ++signedOut; }; });
  auto* page = open(new SettingsScreen);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SettingsScreenTestPeer::me(page) && SettingsScreenTestPeer::me(page)->authProvider; }));
  svc().forceResponse("POST", "/api/register", 500, R"({"error":"down"})");
  spawn(SettingsScreenTestPeer::deleteAccount(page));
  answer(true);
  EXPECT_TRUE(qvtest::waitUntil([&] { return signedOut == 1; }));
  ASSERT_EQ(logged("DELETE", "/api/me").size(), 1u);
  EXPECT_EQ(logged("DELETE", "/api/me")[0].status, 200);
}

TEST_F(AccountTest, ExportingAllData) {
  QStringList shared;
  QString subject;
  installRoutes([&](Routes& routes) {
    routes.share = [&](QWidget*, ShareRequest request) -> QCoro::Task<> {
      shared = request.files;
      subject = request.subject;
      co_return;
    };
  });
  // The data goes to the app's own exports folder, not to the shared temporary folder.
  QTemporaryDir folders;
  setFolderRootForTest(folders.path());
  auto* page = open(new SettingsScreen);
  spawn(SettingsScreenTestPeer::exportData(page));
  spawn(SettingsScreenTestPeer::exportData(page));  // a second tap while one runs starts nothing
  EXPECT_TRUE(SettingsScreenTestPeer::exporting(page));
  EXPECT_TRUE(qvtest::waitUntil([&] { return !SettingsScreenTestPeer::exporting(page); }));
  ASSERT_EQ(shared.size(), 1);
  EXPECT_EQ(subject, systemL10n()->myDataSubject());
  EXPECT_EQ(logged("GET", "/api/export").size(), 1u);
  EXPECT_EQ(QFileInfo(shared[0]).absolutePath(), QFileInfo(exportsDir()).absoluteFilePath());
#ifndef Q_OS_WIN
  EXPECT_EQ(posixMode(shared[0]), 0600) << "a private file";
  EXPECT_EQ(posixMode(exportsDir()), 0700);
#endif
  setFolderRootForTest({});

  shared.clear();
  apitest::run(SettingsScreenTestPeer::exportData(page));  // the service allows one export a minute
  EXPECT_EQ(messageText(), systemL10n()->justExportedWait());
  EXPECT_FALSE(SettingsScreenTestPeer::exporting(page));
  EXPECT_TRUE(shared.isEmpty());
}

// The exports folder: its rights are narrowed whatever it was made with, and a start clears what an
// earlier run left in it.
TEST(ExportsFolder, IsPrivateAndClearedAtStart) {
  QTemporaryDir folders;
  setFolderRootForTest(folders.path());
  const QString path = QDir(folders.path()).filePath("exports");
  ASSERT_TRUE(QDir().mkpath(path + "/old/deeper"));
  QFile stale(path + "/minutes.pdf");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ExeOther);  // 0755

  EXPECT_EQ(exportsDir(), path);
#ifndef Q_OS_WIN
  EXPECT_EQ(posixMode(path), 0700);
#endif
  clearExportsDir();
  EXPECT_TRUE(QDir(path).exists());
  EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
  clearExportsDir();  // nothing left to clear
  setFolderRootForTest({});
}

}  // namespace
