// The home screen's services against the local service: unsent drafts and their retry, imports,
// links and routes, meetings kept only on this computer, the one-time sheets and the recording
// that a killed program left behind.

#include "l10n/bidi_text.h"
#include "tests/home/home_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "api/uploads_in_flight.h"
#include "capture/mix_to_wav.h"
#include "engine/method_channel.h"
#include "features/home/home_drafts.h"
#include "features/home/home_imports.h"
#include "features/home/home_links.h"
#include "features/home/local_only.h"
#include "features/home/one_time_sheets.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/recording/recording_recovery.h"
#include "features/settings/calendar_reminders.h"
#include "features/tasks/tasks_screen.h"
#include "host/tests/recording_program.h"
#include "l10n/minutes_languages.h"
#include "platform/deep_links.h"
#include "platform/kestrune.h"
#include "platform/notifications.h"
#include "store/minutes_language.h"
#include "store/pending_imports.h"
#include "store/pref_keys.h"
#include "store/recording_journal.h"
#include "store/sent_recordings.h"
#include "tests/settings/recording_notifications.h"
#include "tests/support/audio_files.h"
#include "tests/support/file_dialog_probe.h"
#include "tests/support/share_chooser_probe.h"

using namespace hometest;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

std::string field(const quorvanta::service::UploadRecord& upload, const std::string& name) {
  for (const auto& part : upload.parts)
    if (part.name == name && !part.filename) return part.value;
  return "<none>";
}

// A text field of a logged multipart request; "<none>" when it was not sent.
std::string formField(const quorvanta::service::LoggedRequest& request, const std::string& name) {
  const std::string head = "name=\"" + name + "\"\r\n\r\n";
  const std::size_t at = request.body.find(head);
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + head.size();
  return request.body.substr(from, request.body.find("\r\n", from) - from);
}

std::vector<std::string> audioNames(const quorvanta::service::UploadRecord& upload) {
  std::vector<std::string> names;
  for (const auto& part : upload.parts)
    if (part.name == "audio") names.push_back(part.filename.value_or(""));
  return names;
}

// A folder in which no file can be made, renamed or deleted while this lives, as a read-only
// recordings folder is: for root, who writes into read-only folders, it is made immutable.
// False where that cannot be done.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(QString folder) : _folder(std::move(folder)) { _done = set(true); }
  ~ReadOnlyFolder() { release(); }
  explicit operator bool() const { return _done; }
  void release() {
    if (std::exchange(_done, false)) set(false);
  }

 private:
  bool set(bool readOnly) {
#ifdef Q_OS_LINUX
    if (::geteuid() == 0) {
      const int fd = ::open(QFile::encodeName(_folder).constData(), O_RDONLY | O_DIRECTORY);
      if (fd < 0) return false;
      int flags = 0;
      bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
      if (done) {
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      ::close(fd);
      return done;
    }
    const QFileDevice::Permissions read = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    return QFile::setPermissions(_folder, readOnly ? read : read | QFileDevice::WriteOwner);
#else
    // Windows deletes from a read-only folder.
    (void)readOnly;
    return false;
#endif
  }

  QString _folder;
  bool _done = false;
};

// The row of the recording that could not be finished, if home lists one; home neither says that
// there is no recording nor offers one to be sent meanwhile.
std::optional<int> unfinishedRow(HomeScreen* home) {
  std::optional<int> unfinished;
  for (int i = 0; i < home->model().rowCount(); ++i) {
    EXPECT_NE(home->model().rowAt(i)->kind(), HomeRowKind::EmptyState) << "home says there is no recording";
    EXPECT_NE(home->model().rowAt(i)->kind(), HomeRowKind::Draft) << "offered to be sent";
    if (home->model().rowAt(i)->kind() == HomeRowKind::Unfinished) unfinished = i;
  }
  return unfinished;
}

QString messageText(QWidget* anchor) {
  ui::MessageBar* bar = ui::MessageBar::current(anchor);
  return bar ? bar->text() : QString();
}

template <typename T>
T* openLayer(QWidget* window) {
  T* found = nullptr;
  qvtest::waitUntil([&] {
    for (T* layer : window->findChildren<T*>())
      if (layer->isOpen()) found = layer;
    return found != nullptr;
  });
  return found;
}

ui::Button* buttonIn(QWidget* layer, const QString& text) {
  for (auto* b : layer->findChildren<ui::Button*>())
    if (b->text() == text) return b;
  return nullptr;
}

bool hasLabel(QWidget* layer, const QString& text) {
  for (auto* l : layer->findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

// The one-time sheets with those named held back (each ends at once and shows nothing), so that a
// test shows them itself.
class HeldSheets : public HomeSheets {
 public:
  enum Held { Privacy = 1, Promo = 2, Orphan = 4 };
  explicit HeldSheets(int held) : _held(held) {}
  QCoro::Task<> privacyNote(QWidget* anchor) override {
    return _held & Privacy ? nothing() : HomeSheets::privacyNote(anchor);
  }
  QCoro::Task<> widgetPromo(QWidget* anchor, int meetings) override {
    return _held & Promo ? nothing() : HomeSheets::widgetPromo(anchor, meetings);
  }
  QCoro::Task<> reportOrphan(QWidget* anchor) override {
    return _held & Orphan ? nothing() : HomeSheets::reportOrphan(anchor);
  }

 private:
  static QCoro::Task<> nothing() { co_return; }
  int _held;
};

// The home screen with the automatic retry, the sheets and the one-time prompts held back, so a
// test starts each service itself.
class HomeWork : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    services.autoRetryDrafts = [](HomeDrafts*, QStringList) {};
    services.sheets = std::make_shared<HeldSheets>(HeldSheets::Privacy | HeldSheets::Promo | HeldSheets::Orphan);
    rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
    ASSERT_TRUE(QDir().mkpath(draftsFolder()));
  }
  void TearDown() override {
    session->pageClosed(nullptr);
    HomeFixture::TearDown();
  }
  QString draft(const QString& name, int bytes = 4000) {
    const QString path = draftsFolder() + "/" + name;
    writeFile(path, apitest::wavBytes(bytes, name.at(0).toLatin1()));
    return path;
  }
  // Lets the screen's own prompts of its first load finish, then makes every sheet new again.
  void forgetOneTimeSheets() {
    ASSERT_TRUE(apitest::waitUntilClientIdle());
    for (const prefs::FlagKey* flag : {&prefs::privacyNoteShown, &prefs::askedLanguageOnce, &prefs::widgetPromoShown})
      flag->remove();
  }
  int meetingsAtService() { return int(run(api().meetings().listMeetings()).value->size()); }
  // Signs the device in with an e-mail code.
  void signIn(const QString& email) {
    ASSERT_TRUE(run(api().account().otpRequest(email)).ok());
    const auto code = svc().lastOtpCode(email.toStdString());
    ASSERT_TRUE(code);
    ASSERT_TRUE(run(api().account().otpVerify(email, QString::fromStdString(*code))).ok());
    svc().clearRequests();
  }
  // The row of a draft, if it is listed.
  std::optional<std::pair<int, DraftRow>> draftRowOf(const QString& path) {
    const QList<HomeRow>& rows = home->model().rows();
    for (int i = 0; i < rows.size(); ++i)
      if (const DraftRow* draft = rows[i].as<DraftRow>(); draft && draft->path == path)
        return std::make_pair(i, *draft);
    return std::nullopt;
  }
};

}  // namespace

// A recording whose raw tracks are still being mixed, or wait for the next start, is not a draft
// yet: neither its WAV written under a name of its own nor its segments that are complete.
TEST_F(HomeWork, ARecordingStillBeingMixedIsNoDraft) {
  const QString folder = draftsFolder();
  const QString other = draft("1717000000000.wav");
  const QString first = draft("1718000000000.wav");
  draft("1718000000000-p2.wav.part");
  draft("1718000000000-p2.system.pcm");
  draft("1719000000000.wav.part");
  draft("1719000000000.mic.pcm");
  EXPECT_EQ(pendingDrafts(folder), QStringList{other});

  QFile::remove(folder + "/1718000000000-p2.system.pcm");
  QFile::rename(folder + "/1718000000000-p2.wav.part", folder + "/1718000000000-p2.wav");
  EXPECT_EQ(pendingDrafts(folder), (QStringList{first, other})) << "once mixed, a draft of two segments";
}

TEST_F(HomeWork, ADraftFolderIsSentAsPartsInOrderAndDeletedOnlyOnSuccess) {
  const QString folder = draftsFolder();
  const QString main = draft("1718000000000.wav");
  const QString p2 = draft("1718000000000-p2.wav", 3000);
  const QString p10 = draft("1718000000000-p10.wav", 2000);
  const QString marks = folder + "/1718000000000.marks.json";
  writeFile(marks, R"([12.4, "x", 30.6, null, 7])");
  const QString unnamed = draft("take.wav");
  draft("1719000000000.WAV");  // capitals: not a draft
  writeFile(folder + "/notes.txt", "x");

  EXPECT_EQ(pendingDrafts(folder), (QStringList{unnamed, main}));
  EXPECT_EQ(draftSegments(main), (QStringList{p2, p10})) << "part 2 before part 10";
  EXPECT_EQ(draftMarks(main), (QList<int>{12, 31, 7}));
  EXPECT_EQ(draftStartTime(main), QDateTime::fromMSecsSinceEpoch(1718000000000));
  EXPECT_FALSE(draftStartTime(unnamed));
  EXPECT_TRUE(pendingDrafts(folder + "/missing").isEmpty());

  open();
  EXPECT_EQ(home->state().drafts, (QStringList{unnamed, main}));

  // Not delivered: every file stays, and a tapped retry says why. Without an answer the computer
  // is offline; a fault of the service is told in its own words and is no refusal of the draft.
  svc().drop("POST", "/api/meetings");
  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  svc().clearScripts();
  for (const QString& f : {main, p2, p10, marks}) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
  EXPECT_EQ(messageText(home), l10n(home)->stillOffline());
  EXPECT_TRUE(home->state().draftProgress.isEmpty());
  svc().forceResponse("POST", "/api/meetings", 500, R"({"error":"busy"})", 1);
  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  for (const QString& f : {main, p2, p10, marks}) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
  EXPECT_EQ(messageText(home), "busy");
  EXPECT_FALSE(draftRefusal(main));
  // An answer of 200 that names no meeting (a proxy's page, an empty body) is no delivery either.
  for (const char* body : {"<html>Gateway</html>", ""}) {
    svc().forceResponse("POST", "/api/meetings", 200, body, 1);
    ASSERT_TRUE(run(home->drafts().retry(main)).ok());
    for (const QString& f : {main, p2, p10, marks}) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString() << body;
    EXPECT_EQ(messageText(home), l10n(home)->uploadFailedTryAgain()) << body;
    EXPECT_EQ(home->state().drafts, (QStringList{unnamed, main}));
  }

  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload && !upload->meetingId.empty());
  EXPECT_EQ(audioNames(*upload),
            (std::vector<std::string>{"1718000000000.wav", "1718000000000-p2.wav", "1718000000000-p10.wav"}));
  EXPECT_EQ(field(*upload, "marks"), "[12,31,7]");
  EXPECT_EQ(field(*upload, "started_at"), "2024-06-10T06:13:20.000Z");
  EXPECT_EQ(field(*upload, "output_language"), "English");
  EXPECT_EQ(field(*upload, "duration_sec"), "<none>");
  for (const QString& f : {main, p2, p10, marks}) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
  EXPECT_EQ(home->state().drafts, QStringList{unnamed}) << "the list reloaded";

  ASSERT_TRUE(run(home->drafts().retry(unnamed)).ok());
  EXPECT_EQ(field(*svc().lastUpload(), "started_at"), "<none>");
  EXPECT_EQ(meetingsAtService(), 2);
}

TEST_F(HomeWork, ARefusedDraftKeepsTheServicesWordsIsNotSentAgainByItselfAndCanBeDeleted) {
  services = shippedHomeServices();
  services.sheets = std::make_shared<HeldSheets>(HeldSheets::Privacy | HeldSheets::Orphan);
  const QString cut = draftsFolder() + "/1718000000000.wav";
  const QString marks = draftsFolder() + "/1718000000000.marks.json";
  writeFile(cut, QByteArray("RIFF\x24\0\0\0WA", 10));  // a header cut short
  writeFile(marks, "[3]");
  const QString refusal = "A recording is not in an audio format the service can play.";
  const auto draftRow = [&]() -> std::optional<std::pair<int, DraftRow>> {
    const QList<HomeRow>& rows = home->model().rows();
    for (int i = 0; i < rows.size(); ++i)
      if (const DraftRow* draft = rows[i].as<DraftRow>()) return std::make_pair(i, *draft);
    return std::nullopt;
  };

  open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return draftRow() && draftRow()->second.subtitle == refusal; }, 10000))
      << "the automatic attempt was refused: the row tells the service's words";
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 1u);
  EXPECT_TRUE(messageText(home).isEmpty()) << "automatic attempts fail silently";
  EXPECT_TRUE(draftRow()->second.deletable);

  // A tap sends it again and says what the service said, not that the computer is offline.
  ASSERT_TRUE(run(home->drafts().retry(cut)).ok());
  EXPECT_EQ(messageText(home), refusal);
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 2u);

  // The next start lists it with the same words and does not send it by itself.
  navigator.reset();
  open();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 2u);
  ASSERT_TRUE(draftRow());
  EXPECT_EQ(draftRow()->second.subtitle, refusal);

  // Deleting asks first, then every file of the draft goes, and so does its row.
  emit HomeScreenTestPeer::list(home)->deleteRequested(draftRow()->first);
  auto* dialog = openLayer<ui::Dialog>(navigator.get());
  ASSERT_TRUE(dialog);
  buttonIn(dialog, l10n(home)->delete_())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !draftRow(); }));
  EXPECT_TRUE(QDir(draftsFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(home->state().drafts.isEmpty());
}

TEST_F(HomeWork, ADraftOfAnotherAccountWaitsForItAndIsNeverSentIntoThisOne) {
  services = shippedHomeServices();  // the automatic retry runs
  services.sheets = std::make_shared<HeldSheets>(HeldSheets::Privacy | HeldSheets::Orphan);
  const QString theirs = draft("1718000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(theirs, RecordingOwner{"someone-else", "ana@example.com"}));
  const QString unknown = draft("1718000000500.wav");
  ASSERT_TRUE(writeRecordingOwner(unknown, RecordingOwner{"another-one", QString()}));
  const QString mine = draft("1717000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(mine, RecordingOwner{*api().session().userId(), QString()}));
  const QString older = draft("1716000000000.wav");  // from before recordings named their account
  const auto rowOf = [&](const QString& path) {
    for (const HomeRow& row : home->model().rows())
      if (const DraftRow* draft = row.as<DraftRow>(); draft && draft->path == path)
        return std::optional<DraftRow>(*draft);
    return std::optional<DraftRow>();
  };

  open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !QFileInfo::exists(mine) && !QFileInfo::exists(older); }, 10000))
      << "this account's drafts, and one that names no account, are sent";
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().drafts == QStringList({unknown, theirs}); }));
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 2u);
  const auto t = l10n(home);
  ASSERT_TRUE(rowOf(theirs));
  EXPECT_EQ(rowOf(theirs)->subtitle, t->draftWaitingForAccount(isolate(QStringLiteral("ana@example.com"))));
  EXPECT_TRUE(rowOf(theirs)->deletable) << "a draft that may never be sent from here can be removed";
  ASSERT_TRUE(rowOf(unknown));
  EXPECT_EQ(rowOf(unknown)->subtitle, t->draftWaitingForOtherAccount());

  // A tap says whom it waits for and sends nothing.
  ASSERT_TRUE(run(home->drafts().retry(theirs)).ok());
  EXPECT_EQ(messageText(home), rowOf(theirs)->subtitle);
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 2u);
  EXPECT_TRUE(QFileInfo::exists(theirs));
}

// What an owner record says, from every version: none, an older one without the newer keys, one
// that names the device's anonymous identity, and ones that cannot be read. Keys a version does not
// know are kept when it writes.
TEST(OwnerRecords, OfEveryVersionReadAndKeepWhatTheyDoNotKnow) {
  QTemporaryDir dir;
  const QString main = dir.filePath("1718000000000.wav");
  writeFile(main, "RIFF");
  const RecordingSender ada{QStringLiteral("ada-id"), false};
  const RecordingSender device{QStringLiteral("device-id"), true};
  const struct {
    const char* content;  // nullptr: no file
    OwnerRecord::State state;
    SendRight forAda, forDevice;
  } cases[] = {
      {nullptr, OwnerRecord::State::Missing, SendRight::Send, SendRight::Send},
      {R"({"user_id":"ada-id","email":"ada@example.com"})", OwnerRecord::State::Read, SendRight::Send, SendRight::Wait},
      {R"({"user_id":"bob-id"})", OwnerRecord::State::Read, SendRight::Wait, SendRight::Wait},
      {R"({"user_id":"old-device","anonymous":true,"title":"Budget"})", OwnerRecord::State::Read, SendRight::Wait,
       SendRight::Send},
      {R"({"title":"Budget"})", OwnerRecord::State::Read, SendRight::Send, SendRight::Send},
      {"", OwnerRecord::State::Unreadable, SendRight::Ask, SendRight::Ask},
      {R"({"user_id":"ada)", OwnerRecord::State::Unreadable, SendRight::Ask, SendRight::Ask},
      {R"({"user_id":7})", OwnerRecord::State::Unreadable, SendRight::Ask, SendRight::Ask},
      {R"(["ada-id"])", OwnerRecord::State::Unreadable, SendRight::Ask, SendRight::Ask},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "no file");
    QFile::remove(ownerFileOf(main));
    if (c.content) writeFile(ownerFileOf(main), c.content);
    const OwnerRecord record = readOwnerRecord(main);
    EXPECT_EQ(record.state, c.state);
    EXPECT_EQ(sendRight(record, ada), c.forAda);
    EXPECT_EQ(sendRight(record, device), c.forDevice);
  }
  writeFile(ownerFileOf(main), R"({"user_id":"ada-id","later":{"kept":true}})");
  ASSERT_TRUE(writeRecordingOwner(main, RecordingOwner{"ada-id", "ada@example.com", false, "Budget", "standup"}));
  QFile file(ownerFileOf(main));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_TRUE(json.value("later").toObject().value("kept").toBool());
  EXPECT_EQ(json.value("title").toString(), "Budget");
  EXPECT_EQ(json.value("template").toString(), "standup");
  EXPECT_FALSE(json.contains("anonymous"));
}

// An owner record goes with its recording: a load that claims the drafts it listed before a send
// deleted them writes none for those, and a record left without its recording by an older version
// goes when the drafts are listed (one whose recording is still being made stays).
TEST_F(HomeWork, AnOwnerRecordGoesWithItsRecording) {
  const QString sent = draft("1718000000000.wav");
  const QString kept = draft("1718000000500.wav");
  const QStringList listed = pendingDrafts(draftsFolder());
  ASSERT_TRUE(QFile::remove(sent));  // delivered while the load ran
  claimRecordings(listed, RecordingOwner{"ada-id", "ada@example.com"});
  EXPECT_FALSE(QFileInfo::exists(ownerFileOf(sent)));
  EXPECT_TRUE(QFileInfo::exists(ownerFileOf(kept)));

  const QString stale = draftsFolder() + "/1716000000000.account.json";
  writeFile(stale, R"({"user_id":"ada-id","email":"ada@example.com"})");
  writeFile(draftsFolder() + "/1716000000000.marks.json", "[3]");
  const QString mixing = draftsFolder() + "/1715000000000.account.json";
  writeFile(mixing, R"({"user_id":"ada-id"})");
  draft("1715000000000.mic.pcm");
  open();
  EXPECT_FALSE(QFileInfo::exists(stale));
  EXPECT_TRUE(QFileInfo::exists(mixing));
  EXPECT_TRUE(QFileInfo::exists(ownerFileOf(kept)));

  // Several drafts sent in a row by themselves, while every load claims the ones it listed.
  navigator.reset();
  ASSERT_TRUE(deleteRecordingFiles(kept));
  signIn("ada@example.com");
  draft("1719000000000.wav");
  draft("1719000000500.wav");
  services = shippedHomeServices();  // the automatic retry runs
  services.sheets = std::make_shared<HeldSheets>(HeldSheets::Privacy | HeldSheets::Orphan);
  open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return pendingDrafts(draftsFolder()).isEmpty(); }, 20000));
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  reload();
  EXPECT_EQ(QDir(draftsFolder()).entryList({"*.account.json"}, QDir::Files), QStringList{"1715000000000.account.json"});
}

// A draft whose owner record cannot be read (cut short, empty) is never sent by itself; its row
// names the account a tap would send it to, and a tap asks first.
TEST_F(HomeWork, ADraftWhoseOwnerRecordCannotBeReadIsSentOnlyWhenTheUserSaysSo) {
  signIn("ada@example.com");
  services = shippedHomeServices();  // the automatic retry runs
  services.sheets = std::make_shared<HeldSheets>(HeldSheets::Privacy | HeldSheets::Orphan);
  const QString empty = draft("1718000000000.wav");
  writeFile(ownerFileOf(empty), "");
  const QString cut = draft("1717000000000.wav");
  writeFile(ownerFileOf(cut), R"({"user_id":"bob-i)");
  open();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  reload();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "never into an account without the user's say";
  const auto t = l10n(home);
  const QString asks = t->draftOwnerUnknown(isolate(QStringLiteral("ada@example.com")));
  ASSERT_TRUE(draftRowOf(empty));
  EXPECT_EQ(draftRowOf(empty)->second.subtitle, asks);
  EXPECT_EQ(draftRowOf(cut)->second.subtitle, asks);
  EXPECT_TRUE(draftRowOf(cut)->second.deletable);

  const auto tap = [&](const QString& path, const QString& button) {
    Running<void> tapped(home->drafts().retry(path));
    auto* dialog = openLayer<ui::Dialog>(navigator.get());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(hasLabel(dialog, t->sendDraftToAccountTitle(isolate(QStringLiteral("ada@example.com")))));
    EXPECT_TRUE(hasLabel(dialog, t->sendDraftToAccountBody()));
    buttonIn(dialog, button)->click();
    ASSERT_TRUE(tapped.wait().ok());
  };
  const int before = meetingsAtService();
  tap(empty, t->cancel());
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  EXPECT_TRUE(QFileInfo::exists(empty));

  tap(empty, t->sendNow());
  EXPECT_FALSE(QFileInfo::exists(empty)) << "sent into this account";
  ASSERT_EQ(logged("POST", "/api/meetings").size(), 1u);
  EXPECT_EQ(meetingsAtService(), before + 1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !draftRowOf(empty); }));
  EXPECT_EQ(draftRowOf(cut)->second.subtitle, asks) << "the other one still waits for its own answer";
}

// Deleting a draft another account made names that account, and says that the recording exists
// nowhere else; the row's delete button is in the accessibility tree, with its name.
TEST_F(HomeWork, DeletingAnotherAccountsDraftNamesItAndSaysItIsTheOnlyCopy) {
  const QString anas = draft("1718000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(anas, RecordingOwner{"someone-else", "ana@example.com"}));
  const QString unnamed = draft("1717000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(unnamed, RecordingOwner{"another-one", QString()}));
  open();
  const auto t = l10n(home);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(HomeScreenTestPeer::list(home));
  ASSERT_TRUE(list);

  const struct {
    QString path;
    QString title;
  } cases[] = {{anas, t->deleteDraftOfAccountTitle(isolate(QStringLiteral("ana@example.com")))},
               {unnamed, t->deleteDraftOfOtherAccountTitle()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    ASSERT_TRUE(draftRowOf(c.path));
    QAccessibleInterface* row = list->child(draftRowOf(c.path)->first);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->childCount(), 1);
    QAccessibleInterface* button = row->child(0);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), t->deleteRecording());
    EXPECT_EQ(button->parent(), row);
    EXPECT_FALSE(button->rect().isEmpty());
    ASSERT_TRUE(button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    auto* dialog = openLayer<ui::Dialog>(navigator.get());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(hasLabel(dialog, c.title));
    EXPECT_TRUE(hasLabel(dialog, t->deleteDraftBody()));
    buttonIn(dialog, t->cancel())->click();
    ASSERT_TRUE(qvtest::waitUntil([&] { return !dialog->isOpen(); }));
    EXPECT_TRUE(QFileInfo::exists(c.path));
  }

  // Tab reaches the button after its row, as the screen reader hears it; Enter asks.
  navigator->show();
  QApplication::setActiveWindow(navigator.get());
  HomeMeetingList* view = HomeScreenTestPeer::list(home);
  view->setFocus(Qt::TabFocusReason);
  view->setCurrentIndex(view->model()->index(draftRowOf(anas)->first, 0));
  QTest::keyClick(view, Qt::Key_Tab);
  ASSERT_TRUE(view->focusedRowControl());
  EXPECT_EQ(view->focusedRowControl()->name, t->deleteRecording());
  QTest::keyClick(view, Qt::Key_Return);
  auto* dialog = openLayer<ui::Dialog>(navigator.get());
  ASSERT_TRUE(dialog);
  buttonIn(dialog, t->delete_())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !draftRowOf(anas); }));
  EXPECT_FALSE(QFileInfo::exists(anas));
  EXPECT_FALSE(QFileInfo::exists(ownerFileOf(anas)));
}

// A draft the service refuses as too large (413, here from a proxy's page) says so and what the
// user can do, is not sent again, and a tap saves its audio in a folder of the user's choice.
TEST_F(HomeWork, ADraftTooLargeForTheServiceSaysSoAndIsSavedWhereTheUserChooses) {
  const QString main = draft("1718000000000.wav");
  const QString part = draft("1718000000000-p2.wav");
  writeFile(draftsFolder() + "/1718000000000.marks.json", "[4]");
  open();
  const auto t = l10n(home);
  svc().forceResponse("POST", "/api/meetings", 413, "<html><body><h1>413 Request Entity Too Large</h1></body></html>",
                      1);
  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  EXPECT_EQ(messageText(home), t->draftTooLarge());
  ASSERT_TRUE(draftRowOf(main));
  EXPECT_EQ(draftRowOf(main)->second.subtitle, t->draftTooLarge());
  EXPECT_TRUE(draftRowOf(main)->second.deletable);
  reload();
  EXPECT_EQ(draftRowOf(main)->second.subtitle, t->draftTooLarge()) << "as the next start lists it";
  ASSERT_TRUE(run(home->drafts().retryByThemselves(home->state().drafts)).ok());

  // A tap sends nothing again: it asks, and the audio goes where the user chooses.
  Running<void> tapped(home->drafts().retry(main));
  auto* dialog = openLayer<ui::Dialog>(navigator.get());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(hasLabel(dialog, t->draftTooLargeTitle()));
  EXPECT_TRUE(hasLabel(dialog, t->draftTooLargeBody()));
  buttonIn(dialog, t->saveRecordingsToFolder())->click();
  QFileDialog* picker = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (picker = qvtest::shownFileDialog(navigator.get())) != nullptr; }));
  const QString kept = folders.path() + "/kept";
  ASSERT_TRUE(QDir().mkpath(kept));
  writeFile(kept + "/1718000000000.wav", "someone else's file");  // a name already taken there
  picker->setDirectory(kept);
  static_cast<QDialog*>(picker)->accept();
  ASSERT_TRUE(tapped.wait().ok());
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 1u) << "sent once only";
  EXPECT_EQ(QDir(kept).entryList(QDir::Files, QDir::Name),
            (QStringList{"1718000000000 (2).wav", "1718000000000-p2.wav", "1718000000000.wav"}));
  EXPECT_FALSE(QFileInfo::exists(main));
  EXPECT_FALSE(QFileInfo::exists(part));
  EXPECT_TRUE(QDir(draftsFolder()).entryList(QDir::Files).isEmpty()) << "nothing left beside it";
  EXPECT_EQ(messageText(home), t->recordingSavedIn(isolate(QDir::toNativeSeparators(kept))));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !draftRowOf(main); }));
}

// The name and template typed while recording travel with the draft: its row shows the name, and
// its upload sends both.
TEST_F(HomeWork, ADraftShowsAndSendsTheNameTypedWhileRecording) {
  const QString main = draft("1718000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(
      main, RecordingOwner{*api().session().userId(), QString(), true, QStringLiteral("Budget review"), "standup"}));
  const QString unnamed = draft("1717000000000.wav");
  open();
  ASSERT_TRUE(draftRowOf(main));
  EXPECT_EQ(draftRowOf(main)->second.title, QStringLiteral("Budget review"));
  EXPECT_EQ(draftRowOf(main)->second.subtitle, l10n(home)->draftNotUploadedSubtitle());
  EXPECT_EQ(draftRowOf(unnamed)->second.title, l10n(home)->draftNotUploadedTitle());
  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  const auto uploads = logged("POST", "/api/meetings");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(formField(uploads[0], "title"), "Budget review");
  EXPECT_EQ(formField(uploads[0], "template"), "standup");
  ASSERT_TRUE(run(home->drafts().retry(unnamed)).ok());
  EXPECT_EQ(formField(logged("POST", "/api/meetings")[1], "title"), "<none>");
}

TEST_F(HomeWork, ADraftBeingUploadedElsewhereShowsItsProgressAndATapStartsNoSecondUpload) {
  const QString main = draft("1718000000000.wav");
  const auto row = [&] {
    for (const HomeRow& r : home->model().rows())
      if (const DraftRow* draft = r.as<DraftRow>()) return *draft;
    return DraftRow{};
  };
  open();
  {
    // As the recording page leaves its upload running.
    UploadInFlight elsewhere(session->uploads(), main);
    ASSERT_TRUE(elsewhere.registered());
    elsewhere.setProgress(0.42);
    EXPECT_EQ(row().progress, 0.42);
    EXPECT_EQ(row().title, l10n(home)->uploadingPercent(42));
    ASSERT_TRUE(run(home->drafts().retry(main)).ok());
    EXPECT_TRUE(logged("POST", "/api/meetings").empty());
    EXPECT_TRUE(QFileInfo::exists(main));
  }
  // It ended without delivering: the row offers the upload again.
  EXPECT_FALSE(row().progress);
  EXPECT_EQ(row().subtitle, l10n(home)->draftNotUploadedSubtitle());
}

// The recordings folder cannot be written: a draft the service confirmed (200) keeps its files. It
// is never listed as unsent again, nor sent a second time (by a tap on a row shown before, by
// sending every draft); the user hears once where its files are and why, and they go at the first
// listing after the folder can be written again.
TEST_F(HomeWork, ASentDraftWhoseFilesCannotBeDeletedIsNeverOfferedAgain) {
  const QString folder = draftsFolder();
  const QString sent = draft("1718000000000.wav");
  const QString marks = folder + "/1718000000000.marks.json";
  writeFile(marks, "[3]");
  const QString other = draft("1717000000000.wav");
  open();
  ASSERT_EQ(home->state().drafts, (QStringList{sent, other}));
  ReadOnlyFolder readOnly(folder);
  if (!readOnly) GTEST_SKIP() << "a folder cannot be made read-only here";

  ASSERT_TRUE(run(home->drafts().retry(sent)).ok());
  EXPECT_EQ(meetingsAtService(), 1);
  ASSERT_TRUE(QFileInfo::exists(sent)) << "the folder cannot be written";
  EXPECT_EQ(home->state().drafts, QStringList{other}) << "listed as unsent beside its meeting";
  EXPECT_FALSE(draftRowOf(sent));
  EXPECT_EQ(messageText(home), l10n(home)->sentRecordingNotDeleted(isolate(QDir::toNativeSeparators(folder))));
  ui::MessageBar::current(home)->dismiss();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !ui::MessageBar::current(home); }));

  reload();
  EXPECT_EQ(home->state().drafts, QStringList{other});
  EXPECT_EQ(messageText(home), QString()) << "told once";
  ASSERT_TRUE(run(home->drafts().retry(sent)).ok());
  EXPECT_TRUE(run(sendDraftsNow(home, {sent})).value.value_or(false)) << "it counts as sent";
  EXPECT_EQ(meetingsAtService(), 1) << "never sent twice";
  EXPECT_TRUE(pendingDrafts(folder) == QStringList{other}) << "nor offered when signing out";

  readOnly.release();
  reload();
  EXPECT_FALSE(QFileInfo::exists(sent));
  EXPECT_FALSE(QFileInfo::exists(marks));
  EXPECT_EQ(home->state().drafts, QStringList{other});
  EXPECT_TRUE(sentRecordings().isEmpty());
  EXPECT_NE(messageText(home), l10n(home)->sentRecordingNotDeleted(isolate(QDir::toNativeSeparators(folder))))
      << "told once";

  // Another recording under that name later is not the one sent.
  draft("1718000000000.wav", 3000);
  ASSERT_TRUE(markRecordingSent(sent));
  writeFile(sent, apitest::wavBytes(5000));
  reload();
  EXPECT_EQ(home->state().drafts, (QStringList{sent, other}));
  EXPECT_TRUE(QFileInfo::exists(sent));
}

TEST_F(HomeWork, DraftsAndImportsSendTheLengthReadFromTheirFiles) {
  const QString main = draftsFolder() + "/1718000000000.wav";
  writeFile(main, audiofiles::captureWav(10));
  writeFile(draftsFolder() + "/1718000000000-p2.wav", audiofiles::captureWav(2));
  const QString dir = folders.path() + "/picked";
  ASSERT_TRUE(QDir().mkpath(dir));
  const QStringList picked{dir + "/eight.mp3", dir + "/unknown.wav"};
  writeFile(picked[0], audiofiles::cbrMp3(128000));
  writeFile(picked[1], apitest::wavBytes(4000, 'u'));  // no format chunk: no length to tell
  open();

  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  ASSERT_FALSE(QFileInfo::exists(main)) << "delivered";
  ASSERT_EQ(logged("POST", "/api/meetings").size(), 1u);
  EXPECT_EQ(formField(logged("POST", "/api/meetings")[0], "duration_sec"), "12") << "both segments";

  ASSERT_TRUE(run(home->imports().importPaths(picked)).ok());
  const auto uploads = logged("POST", "/api/meetings");
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(formField(uploads[1], "duration_sec"), "8");
  EXPECT_EQ(formField(uploads[2], "duration_sec"), "<none>");
  EXPECT_EQ(messageText(home), l10n(home)->importedAll(2));
}

TEST_F(HomeWork, AFailedSingleImportSaysWhatFailed) {
  const QString notes = folders.path() + "/notes.mp3";
  writeFile(notes, "These are notes, not audio.");
  open();
  ASSERT_TRUE(run(home->imports().importPaths({notes})).ok());
  EXPECT_EQ(messageText(home), "A recording is not in an audio format the service can play.");

  svc().drop("POST", "/api/meetings");
  ASSERT_TRUE(run(home->imports().importPaths({notes})).ok());
  EXPECT_EQ(messageText(home), l10n(home)->importFailed()) << "no answer: the connection failed";
}

TEST_F(HomeWork, ADraftWhoseAnswerWasLostIsNotMadeTwice) {
  const QString main = draft("1718000000000.wav");
  open();
  // The service stores the upload but answers after the client gave up waiting. The client's
  // limit runs from the request's start, so it leaves the body time to arrive on a slow machine.
  api().upload().uploadHeadTimeout = std::chrono::milliseconds(qvtest::scaled(300));
  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(qvtest::scaled(1500)), 1);
  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  ASSERT_TRUE(QFileInfo::exists(main)) << "no answer: the draft stays";
  ASSERT_TRUE(qvtest::waitUntil([&] { return meetingsAtService() == 1; }, 10000));
  const std::string stored = svc().lastUpload()->meetingId;
  api().upload().uploadHeadTimeout = UploadClient::kUploadHeadTimeout;

  ASSERT_TRUE(run(home->drafts().retry(main)).ok());
  EXPECT_FALSE(QFileInfo::exists(main));
  EXPECT_EQ(svc().lastUpload()->meetingId, stored);
  EXPECT_EQ(meetingsAtService(), 1);
}

// A load reads the drafts folder before its answers come. Here the folder gains a draft between an
// earlier load's reading and its answer; a later load that fails lists the draft; the earlier
// load's answer, arriving last, must not list the folder as it was before: the draft would be
// neither shown nor deletable until a reload that nothing starts.
TEST_F(HomeWork, AnEarlierReadingOfTheFolderNeverHidesADraftListedSince) {
  services.retryBackoff = {std::chrono::hours(1), std::chrono::hours(1)};  // no reload of its own
  Completer<bool> release;
  bool holdNextReading = false;
  services.pendingDrafts = [&]() -> QCoro::Task<QStringList> {
    const QStringList listed = pendingDrafts(draftsFolder());
    if (std::exchange(holdNextReading, false)) co_await release;  // its load waits with what it read
    co_return listed;
  };
  open();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  ASSERT_TRUE(home->state().drafts.isEmpty());

  serve({meeting("m-1", "ready")});
  holdNextReading = true;
  apitest::Answers listAnswers("GET", "/api/meetings");
  Running<void> earlier(home->load(true));
  ASSERT_TRUE(listAnswers.waitFor(1)) << "its list has come; its reading of the folder waits";
  ASSERT_FALSE(holdNextReading);

  const QString written = draft("1718000000000.wav");
  ASSERT_TRUE(writeRecordingOwner(written, RecordingOwner{*api().session().userId(), {}}));
  svc().clearScripts();
  svc().forceResponse("GET", "/api/meetings", 500, R"({"error":"busy"})");
  reload();
  EXPECT_EQ(home->state().drafts, QStringList{written}) << "a failed load lists the drafts on disk";
  ASSERT_TRUE(idsOf(home->state().meetings).isEmpty());

  svc().clearScripts();
  release.complete(true);
  ASSERT_TRUE(earlier.wait().ok());
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"m-1"}) << "the earlier load's answer shows";
  EXPECT_EQ(home->state().drafts, QStringList{written});
  EXPECT_TRUE(draftRowOf(written));
}

TEST_F(HomeWork, EachDraftIsRetriedByItselfOnceAndNeverWhileRecording) {
  services = shippedHomeServices();
  services.sheets = std::make_shared<HeldSheets>(HeldSheets::Privacy);
  draft("1718000000000.wav");
  draft("1718000000500.wav");
  svc().forceResponse("POST", "/api/meetings", 500, R"({"error":"busy"})");
  session->pageOpened(nullptr);  // a recording page is open
  open();
  reload();
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 0u) << "a recording runs";

  session->pageClosed(nullptr);
  reload();
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("POST", "/api/meetings").size() == 2; }, 10000));
  EXPECT_TRUE(messageText(home).isEmpty()) << "automatic attempts fail silently";
  reload();
  reload();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 2u) << "once per draft in the screen's life";
  EXPECT_EQ(home->state().drafts.size(), 2);
}

TEST_F(HomeWork, ThreeImportsWithOneFailingKeepThePendingListStepByStep) {
  const QString dir = folders.path() + "/picked";
  ASSERT_TRUE(QDir().mkpath(dir));
  const QStringList files{dir + "/a.mp3", dir + "/b.txt.wav", dir + "/c.m4a"};
  writeFile(files[0], apitest::wavBytes(3000, 'a'));
  writeFile(files[1], "not audio at all, the service refuses it");
  writeFile(files[2], apitest::wavBytes(3000, 'c'));
  services.pickAudioFiles = [files](QWidget*, QStringList extensions) -> QCoro::Task<QStringList> {
    EXPECT_EQ(extensions, importableExtensions());
    co_return files;
  };
  open();
  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(400));

  Running<void> importing(home->imports().importFiles());
  QStringList positions;
  QList<QStringList> pending;
  for (int i = 1; i <= 3; ++i) {
    const QString text = l10n(home)->uploadingNofM(i, 3);
    ASSERT_TRUE(qvtest::waitUntil([&] { return messageText(home) == text; }, 10000)) << i;
    positions << text;
    pending << prefs::pendingImportPaths.get();
    EXPECT_TRUE(home->imports().importing());
  }
  ASSERT_TRUE(importing.wait().ok());
  EXPECT_EQ(pending, (QList<QStringList>{files, files.mid(1), files.mid(2)}));
  EXPECT_FALSE(prefs::pendingImportPaths.present());
  EXPECT_FALSE(home->imports().importing());
  EXPECT_EQ(messageText(home), l10n(home)->importPartial(2, 3, 1));
  EXPECT_EQ(meetingsAtService(), 2);
}

// An import sends its files to the last when the screen goes meanwhile (signed out), so that the
// pending list never names a file that was sent; what it would have told the screen is left out.
TEST_F(HomeWork, AnImportSendsItsLastFileWhenTheScreenGoes) {
  const QString dir = folders.path() + "/picked";
  ASSERT_TRUE(QDir().mkpath(dir));
  const QStringList files{dir + "/a.mp3", dir + "/b.wav", dir + "/c.m4a"};
  for (const QString& file : files) writeFile(file, apitest::wavBytes(3000, 'x'));
  open();
  const size_t lists = listRequests();
  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(300));

  Running<void> importing(home->imports().importPaths(files));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("POST", "/api/meetings").empty(); }, 10000));
  navigator.reset();
  const auto& ended = importing.wait();
  ASSERT_TRUE(ended.finished);
  EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
  EXPECT_EQ(listRequests(), lists) << "no reload for a screen that has gone";
  EXPECT_FALSE(prefs::pendingImportPaths.present());
  EXPECT_EQ(meetingsAtService(), 3);
}

TEST_F(HomeWork, ThePageMayCloseUnderTheImportPicker) {
  QWidget window;
  auto* page = new QWidget(&window);
  window.resize(460, 900);
  window.show();
  const auto picked = qvtest::closePageUnderFileDialog<QStringList>(
      &window, page, [page] { return chooseAudioFiles(page, importableExtensions()); });
  ASSERT_TRUE(picked.ok()) << apitest::describe(picked.error);
  EXPECT_TRUE(picked.value->isEmpty());
}

TEST_F(HomeWork, ResumedAndSharedFilesAreImportedAndOneFileOpensItsMeeting) {
  const QString dir = folders.path() + "/shared";
  ASSERT_TRUE(QDir().mkpath(dir));
  writeFile(dir + "/left.opus", apitest::wavBytes(3000, 'l'));
  EXPECT_EQ(importableSharedPaths({engine::EncodableValue(std::string("/x/a.MP3")),
                                   engine::EncodableValue(std::string("/x/noext")),
                                   engine::EncodableValue(std::string("/x/a.exe")), engine::EncodableValue(5),
                                   engine::EncodableValue(std::string("/x/b.caf"))}),
            (QStringList{"/x/a.MP3", "/x/b.caf"}));

  savePendingImports({dir + "/left.opus", dir + "/deleted.mp3"});
  open();  // after the first frame the pending file is imported
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }, 10000)) << "its meeting opens";
  EXPECT_EQ(meetingsAtService(), 1);
  EXPECT_FALSE(prefs::pendingImportPaths.present());
}

TEST_F(HomeWork, TheLinkTable) {
  using K = DeepLinkRequest::Kind;
  const struct {
    const char* link;
    DeepLinkRequest want;
  } cases[] = {
      {"quorvanta://record", {K::Record, {}}},
      {"quorvanta://record?mode=self", {K::RecordSelf, {}}},
      {"quorvanta://record?mode=team", {K::Record, {}}},
      {"quorvanta://share/Ab_9-z", {K::Share, "Ab_9-z"}},
      {"quorvanta://share/Ab_9-z/extra?x=1", {K::Share, "Ab_9-z"}},
      {"quorvanta://share/..%2Fmeetings", {K::BadShare, {}}},
      {"quorvanta://share/a.b", {K::BadShare, {}}},
      {"quorvanta://share/a%20b", {K::BadShare, {}}},
      {"quorvanta://share", {K::None, {}}},
      {"quorvanta://share/", {K::None, {}}},
      {"quorvanta://open/abc", {K::None, {}}},
      {"https://record", {K::None, {}}},
      {"not a link", {K::None, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDeepLink(c.link), c.want) << c.link;

  // A bad token never reaches the service, and the user hears why nothing happened.
  open();
  DeepLinks::instance()->receive("quorvanta://share/..%2Fme");
  ASSERT_TRUE(qvtest::waitUntil([&] { return messageText(home) == l10n(home)->sharedMeetingUnavailable(); }));
  EXPECT_TRUE(logged("*", "/api/shares*").empty());
}

TEST_F(HomeWork, ShareLinksAskFirstAndTellOwnMeetingsApart) {
  open();
  svc().forceResponse("GET", "/api/shares/tok_1", 200, R"({"title":"Weekly sync","duration_sec":125})");
  auto t = l10n(home);

  // Not now: nothing is imported.
  DeepLinks::instance()->receive("quorvanta://share/tok_1");
  auto* dialog = openLayer<ui::Dialog>(navigator.get());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(hasLabel(dialog, t->addMeetingBody("\"" + isolate(u"Weekly sync") + "\"") + " · " + t->minutesShort(3)));
  buttonIn(dialog, t->notNow())->click();
  ASSERT_TRUE(qvtest::waitForAnimations());  // the question has gone
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_TRUE(logged("POST", "/api/shares/tok_1/import").empty());

  // Added: imported, the list reloads and the meeting opens.
  const QString id = run(api().upload().uploadMeeting(draft("x.wav"), {}, {}, {})).value.value();
  svc().forceResponse("POST", "/api/shares/tok_1/import", 200, bodyOf({{"id", id}}), 1);
  const size_t lists = listRequests();
  DeepLinks::instance()->receive("quorvanta://share/tok_1");
  dialog = openLayer<ui::Dialog>(navigator.get());
  ASSERT_TRUE(dialog);
  buttonIn(dialog, t->addMeetingButton())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }, 10000));
  EXPECT_GT(listRequests(), lists);
  EXPECT_EQ(logged("POST", "/api/shares/tok_1/import").size(), 1u);
  navigator->pop();

  // One's own meeting: the service refuses, the user is told so.
  svc().forceResponse("POST", "/api/shares/tok_1/import", 400, R"({"error":"That is your own meeting."})", 1);
  DeepLinks::instance()->receive("quorvanta://share/tok_1");
  dialog = openLayer<ui::Dialog>(navigator.get());
  ASSERT_TRUE(dialog);
  buttonIn(dialog, t->addMeetingButton())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return messageText(home) == t->thatIsYourOwnMeeting(); }));
}

TEST_F(HomeWork, RoutesOpenWhatThePayloadNames) {
  open();
  // An unknown route opens nothing but reports its campaign.
  run(home->links().route({.route = routeFromName("nowhere"), .campaign = "spring"}));
  EXPECT_EQ(navigator->depth(), 1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("POST", "/api/campaign-tap").empty(); }))
      << "the campaign is reported";
  // A meeting id wins over the route.
  Running<void> opened(home->links().route({.route = RoutePayload::Route::Tasks, .meetingId = "m42"}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }));
  auto* meeting = qobject_cast<DetailScreen*>(navigator->currentWidget());
  ASSERT_TRUE(meeting) << "the meeting, not the tasks";
  EXPECT_EQ(meeting->meetingId(), "m42");
  const size_t lists = listRequests();
  navigator->pop();
  ASSERT_TRUE(opened.wait().ok());
  EXPECT_GT(listRequests(), lists) << "a silent reload after it closes";
}

// A click on a reminder after the home screen has gone (signed out: the sign-in gate shows) is
// kept, and the home screen that comes with the next sign-in opens what it names.
TEST_F(HomeWork, AReminderClickedWhileSignedOutOpensAfterTheSignIn) {
  open();
  qvtest::runQueued();  // the first frame's work: the handler of clicks is installed
  navigator.reset();    // signed out
  home = nullptr;
  Notifier::deliverTap("tasks");
  open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }));
  EXPECT_TRUE(qobject_cast<TasksScreen*>(navigator->currentWidget())) << "the task list the reminder names";
  EXPECT_FALSE(run(Notifier::launchPayload()).value->has_value()) << "opened once";
}

TEST_F(HomeWork, MeetingsMoveToThisComputerFromTheirMomentOnWithTheServicesLatestCopy) {
  const QDateTime since = QDateTime::fromString("2026-03-01T00:00:00.000Z", Qt::ISODateWithMs);
  const struct {
    QJsonObject meeting;
    bool moved;
  } cases[] = {
      {{{"id", "a"}, {"status", "ready"}, {"started_at", "2026-03-01T00:00:00Z"}}, true},
      {{{"id", "b"}, {"status", "ready"}, {"started_at", "2026-02-28T23:59:59Z"}}, false},
      {{{"id", "c"}, {"status", "processing"}, {"started_at", "2026-03-02T00:00:00Z"}}, false},
      {{{"id", "d"}, {"status", "error"}, {"started_at", "2026-03-02T00:00:00Z"}}, false},
      {{{"id", "e"}, {"status", "ready"}, {"created_at", "2026-03-02T00:00:00Z"}}, true},
      {{{"id", "f"}, {"status", "ready"}, {"started_at", "yesterday"}, {"created_at", "2026-03-02T00:00:00Z"}}, false},
      {{{"id", "g"}, {"status", "ready"}}, false},
      {{{"id", "h"}, {"status", "ready"}, {"started_at", 5}, {"created_at", "2026-03-02T00:00:00Z"}}, false},
      {{{"id", "i"}, {"status", "ready"}, {"started_at", QJsonValue::Null}, {"created_at", "2026-03-02T00:00:00Z"}},
       true},
      {{{"id", ""}, {"status", "ready"}, {"started_at", "2026-03-02T00:00:00Z"}}, false},
      {{{"status", "ready"}, {"started_at", "2026-03-02T00:00:00Z"}}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(movableMeeting(qv::MeetingSummary::fromJson(c.meeting), since), c.moved) << bodyOf(c.meeting);

  open();
  // Without a moment the move stores now, so an earlier meeting stays at the service.
  const QString older = run(api().upload().uploadMeeting(draft("older.wav"), {}, {}, {}, {})).value.value();
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return run(api().meetings().getMeeting(older)).value->status == qv::MeetingStatus::Ready; }));
  const auto rawList = [&] {
    QList<QJsonObject> raw;
    const auto answer = run(api().meetings().listMeetings());
    for (const qv::MeetingSummary& m : *answer.value) raw << m.raw;
    return raw;
  };
  QList<QJsonObject> listed = rawList();
  ASSERT_TRUE(run(home->localOnlyMove().move(summaries(listed))).ok());
  EXPECT_TRUE(prefs::localOnlySince.present());
  EXPECT_FALSE(LocalStore::instance().read(older));

  UploadFields fields;
  fields.startedAt = QDateTime::currentDateTimeUtc().addSecs(60);
  const QString id = run(api().upload().uploadMeeting(draft("kept.wav"), {}, {}, {}, fields)).value.value();
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return run(api().meetings().getMeeting(id)).value->status == qv::MeetingStatus::Ready; }));
  listed = rawList();
  listed.append(meeting("p1", "processing"));
  HomeScreenTestPeer::setMeetings(home, summaries(listed));
  const std::string meetingPath = "/api/meetings/" + id.toStdString();

  // The purge fails: the full copy is kept here, not yet purged, and the meeting stays listed.
  svc().forceResponse("POST", meetingPath + "/purge-cloud", 500, R"({"error":"busy"})", 1);
  ASSERT_TRUE(run(home->localOnlyMove().move(summaries(listed))).ok());
  const auto saved = LocalStore::instance().read(id);
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->value("purged").toBool());
  EXPECT_TRUE(idsOf(home->state().meetings).contains(id));
  EXPECT_TRUE(logged("GET", "/api/meetings/p1").empty()) << "only ready meetings move";
  EXPECT_NE(saved->value("bookmarked"), QJsonValue(true));

  // Meanwhile the meeting is changed on the service. The next run fetches it again before the
  // purge, so the change is kept here rather than deleted with the service's copy.
  ASSERT_TRUE(run(api().meetings().patchMeeting(id, std::nullopt, true)).ok());
  const size_t fetches = logged("GET", meetingPath).size();
  ASSERT_TRUE(run(home->localOnlyMove().move(summaries(listed))).ok());
  EXPECT_EQ(logged("GET", meetingPath).size(), fetches + 1);
  const auto purged = LocalStore::instance().read(id);
  ASSERT_TRUE(purged);
  EXPECT_TRUE(purged->value("purged").toBool());
  EXPECT_EQ(purged->value("bookmarked"), QJsonValue(true)) << "the edit made on the service";
  EXPECT_EQ(purged->value("transcript_json"), saved->value("transcript_json")) << "the full record stays";
  EXPECT_FALSE(LocalStore::instance().read(older)) << "still before the moment";
  EXPECT_FALSE(idsOf(home->state().meetings).contains(id)) << "shown from this computer now";
  EXPECT_EQ(home->state().localMeetings.size(), 1);
  EXPECT_TRUE(home->localOnlyMove().moving().isEmpty());
  const size_t purges = logged("POST", meetingPath + "/purge-cloud").size();
  ASSERT_TRUE(run(home->localOnlyMove().move(summaries(listed))).ok());
  EXPECT_EQ(logged("POST", meetingPath + "/purge-cloud").size(), purges) << "a purged record is done";
}

// Each account on this computer keeps its own minutes language: one that has none yet is asked
// for its own, and what another account chose is neither sent for it nor used for its meetings.
TEST_F(HomeWork, EachAccountIsAskedItsOwnMinutesLanguage) {
  open();
  const std::optional<QString> signedIn = prefs::userId.get();
  const auto restore = qScopeGuard([&] {
    if (signedIn) prefs::userId.set(*signedIn);
  });
  auto t = l10n(home);
  // Answers the open language question with `language`.
  const auto answer = [&](const QString& language) {
    auto* sheet = openLayer<ui::BottomSheet>(navigator.get());
    if (!sheet || !hasLabel(sheet, t->languageAskTitle())) return false;
    for (auto* row : sheet->findChildren<ui::Card*>())
      if (row->accessibleName() == language) {
        emit row->clicked();
        return true;
      }
    return false;
  };
  const auto sentLanguages = [&] {
    QStringList sent;
    for (const auto& r : logged("PATCH", "/api/me"))
      sent
          << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("preferred_language").toString();
    return sent;
  };

  prefs::userId.set("account-a");
  Running<void> first(askLanguageOnce(home, "English"));
  ASSERT_TRUE(answer("German"));
  ASSERT_TRUE(first.wait().ok());
  EXPECT_EQ(preferredLanguage().name, "German");

  // A second account, whose profile holds no language yet.
  prefs::userId.set("account-b");
  const QString fallback = defaultMinutesLanguage(platformLocale());
  ASSERT_NE(fallback, "German");
  EXPECT_EQ(preferredLanguage().name, fallback);
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  svc().clearRequests();
  svc().forceResponse("GET", "/api/me", 200, R"({"id":"account-b","preferred_language":null})", 1);
  reload();
  // Answered at once, while the default may still be on its way: the answer reaches the service last.
  ASSERT_TRUE(answer("French")) << "the second account is asked its own language";
  ASSERT_TRUE(qvtest::waitUntil([&] { return sentLanguages().size() == 2; }));
  EXPECT_EQ(sentLanguages(), (QStringList{fallback, "French"}));
  EXPECT_EQ(preferredLanguage().name, "French");

  // The first account keeps its own, and is not asked again.
  prefs::userId.set("account-a");
  EXPECT_EQ(preferredLanguage().name, "German");
  ASSERT_TRUE(run(askLanguageOnce(home, "German")).ok());  // completes at once: nothing to ask
}

// The move writes this computer's copy on a worker thread, and only what changed: while the purge
// keeps failing, the loads that retry it (every 8 s while a meeting is processed) find the copy as
// the service has it and write nothing; the purge's mark is written once it succeeds.
TEST_F(HomeWork, TheLocalOnlyMoveWritesOnlyWhatChangedAndOffTheUiThread) {
  std::atomic<int> writes = 0;
  std::atomic<int> onUiThread = 0;
  LocalStore::instance().onWrite = [&] {
    ++writes;
    if (QThread::currentThread() == qApp->thread()) ++onUiThread;
  };
  prefs::localOnlySince.set(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  open();
  UploadFields fields;
  fields.startedAt = QDateTime::currentDateTimeUtc().addSecs(60);
  const QString id = run(api().upload().uploadMeeting(draft("kept.wav"), {}, {}, {}, fields)).value.value();
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return run(api().meetings().getMeeting(id)).value->status == qv::MeetingStatus::Ready; }));
  const QList<qv::MeetingSummary> listed = *run(api().meetings().listMeetings()).value;
  const std::string purge = "/api/meetings/" + id.toStdString() + "/purge-cloud";

  svc().forceResponse("POST", purge, 500, R"({"error":"busy"})", 3);
  for (int load = 0; load < 3; ++load) ASSERT_TRUE(run(home->localOnlyMove().move(listed)).ok());
  EXPECT_EQ(logged("POST", purge).size(), 3u);
  EXPECT_EQ(writes, 1) << "the copy, once: the retries find it unchanged";
  ASSERT_TRUE(LocalStore::instance().read(id));

  ASSERT_TRUE(run(home->localOnlyMove().move(listed)).ok());
  EXPECT_TRUE(LocalStore::instance().read(id)->value("purged").toBool());
  EXPECT_EQ(writes, 2) << "and the purge's mark";
  EXPECT_EQ(onUiThread, 0);
  LocalStore::instance().onWrite = nullptr;
}

TEST_F(HomeWork, EachOneTimeSheetShowsOnce) {
  open();
  forgetOneTimeSheets();
  auto t = l10n(home);
  const auto closeSheet = [&](const QString& mark) {
    auto* sheet = openLayer<ui::BottomSheet>(navigator.get());
    EXPECT_TRUE(sheet && hasLabel(sheet, mark)) << mark.toStdString();
    if (sheet) buttonIn(sheet, t->gotIt())->click();
  };

  // The privacy note.
  Running<void> privacy(showPrivacyNoteOnce(home));
  closeSheet(t->privacySheetTitle());
  ASSERT_TRUE(privacy.wait().ok());
  ASSERT_TRUE(run(showPrivacyNoteOnce(home)).ok());  // completes at once: nothing to show
  EXPECT_TRUE(prefs::privacyNoteShown.get());

  // The language question: a pick is stored and sent.
  Running<void> language(askLanguageOnce(home, "English"));
  auto* sheet = openLayer<ui::BottomSheet>(navigator.get());
  ASSERT_TRUE(sheet && hasLabel(sheet, t->languageAskTitle()));
  EXPECT_EQ(sheet->accessibleName(), t->languageAskTitle());  // a screen reader names the sheet
  bool picked = false;
  for (auto* row : sheet->findChildren<ui::Card*>())
    if (row->accessibleName() == "German") {
      emit row->clicked();
      picked = true;
    }
  ASSERT_TRUE(picked);
  ASSERT_TRUE(language.wait().ok());
  EXPECT_EQ(prefs::preferredLanguage.get(), "German");
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PATCH", "/api/me").empty(); }));
  ASSERT_TRUE(run(askLanguageOnce(home, "English")).ok());

  // The widget promotion: not with one meeting, once with two, not twice at a time.
  ASSERT_TRUE(run(WidgetPromo::maybeShow(home, 1)).ok());
  EXPECT_FALSE(prefs::widgetPromoShown.get());
  Running<void> promo(WidgetPromo::maybeShow(home, 2));
  ASSERT_TRUE(openLayer<ui::BottomSheet>(navigator.get()));
  EXPECT_TRUE(WidgetPromo::showing());
  ASSERT_TRUE(run(WidgetPromo::showSelf(home)).ok()) << "another promotion is open: nothing";
  closeSheet(t->widgetPromoTitle());
  ASSERT_TRUE(promo.wait().ok());
  EXPECT_FALSE(WidgetPromo::showing());
  ASSERT_TRUE(run(WidgetPromo::maybeShow(home, 5)).ok());  // completes at once: nothing to show
}

// The one-time sheets rise over the home screen only: those asked for while a page stands above
// home (a recording, while a load lists a sent draft) wait until it closes, then show over home in
// turn; once they are closed the keyboard is on home.
TEST_F(HomeWork, OneTimeSheetsRiseOverHomeOnly) {
  open();
  forgetOneTimeSheets();
  navigator->show();
  navigator->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
  const auto t = l10n(home);
  auto* above = new Page;
  spawn([](Navigator* n, Page* p) -> QCoro::Task<> { co_await n->push(p); }(navigator.get(), above));
  ASSERT_EQ(navigator->currentWidget(), above);
  auto* sheets = new OneTimeSheets(home, std::make_shared<HomeSheets>());
  sheets->listed(2);                                // the widget promotion
  sheets->loaded(std::nullopt, /*firstRun=*/true);  // the privacy note
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  qvtest::runQueued();
  EXPECT_TRUE(navigator->findChildren<ui::Overlay*>().isEmpty()) << "a sheet rose over the page above home";

  above->finish();
  for (int shown = 0; shown < 2; ++shown) {  // the promotion and the note, each closed by its button
    QPointer<ui::BottomSheet> sheet = openLayer<ui::BottomSheet>(navigator.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(navigator->currentWidget(), home);
    ASSERT_TRUE(buttonIn(sheet, t->gotIt()));
    buttonIn(sheet, t->gotIt())->click();
    ASSERT_TRUE(qvtest::waitUntil([&] { return !sheet || !sheet->isOpen(); }));
  }
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->findChildren<ui::Overlay*>().isEmpty(); }));
  EXPECT_TRUE(prefs::widgetPromoShown.get());
  EXPECT_TRUE(prefs::privacyNoteShown.get());
  QWidget* keyboard = navigator->focusWidget();
  EXPECT_TRUE(keyboard && home->isAncestorOf(keyboard) && keyboard->isVisible())
      << (keyboard ? keyboard->metaObject()->className() : "nothing");
}

TEST_F(HomeRecording, RecordLinksOpenTheRecorderAndBringARunningOneForward) {
  open();
  Page* above = new Page;
  spawn([](Navigator* n, Page* p) -> QCoro::Task<> { co_await n->push(p); }(navigator.get(), above));
  ASSERT_EQ(navigator->depth(), 2);

  DeepLinks::instance()->receive("quorvanta://record?mode=self");
  ASSERT_TRUE(recorderRunning());
  RecordingScreen* running = RecordingScreen::active(navigator.get());
  EXPECT_TRUE(RecordingScreenTestPeer::options(running).selfMode);
  EXPECT_EQ(navigator->depth(), 2) << "the page above the home screen was closed";

  // While it records, a second link only brings it forward: nothing is closed or started.
  DeepLinks::instance()->receive("quorvanta://record");
  qvtest::runQueued();  // the link has been handled
  ASSERT_TRUE(qvtest::waitForAnimations());
  EXPECT_EQ(RecordingScreen::active(navigator.get()), running);
  EXPECT_EQ(navigator->currentWidget(), running);
  EXPECT_FALSE(RecordingScreenTestPeer::finishing(running));

  svc().clearRequests();
  run(RecordingScreenTestPeer::discard(running));
  ASSERT_TRUE(qvtest::waitUntil([&] { return listRequests() >= 1; })) << "the list reloads when it closes";
}

// A launcher shortcut opens the recorder, here for a note to self; once the screen has gone, no
// handler is left on the channel to answer one.
TEST_F(HomeRecording, LauncherShortcutsOpenTheRecorderWhileTheScreenIsThere) {
  open();
  qvtest::runQueued();  // the first frame's work: the shortcuts are registered
  engine::MethodChannel launcher(messenger.get(), "quorvanta/quick_actions");
  std::optional<engine::MethodResponse::Kind> answer;
  const auto launch = [&](const char* type) {
    answer.reset();
    launcher.InvokeMethod("launch", engine::EncodableValue(std::string(type)),
                          [&](const engine::MethodResponse& response) { answer = response.kind; });
    return qvtest::waitUntil([&] { return answer.has_value(); });
  };
  ASSERT_TRUE(launch("talk_to_self"));
  EXPECT_EQ(answer, engine::MethodResponse::Kind::success);
  ASSERT_TRUE(recorderRunning());
  RecordingScreen* running = RecordingScreen::active(navigator.get());
  EXPECT_TRUE(RecordingScreenTestPeer::options(running).selfMode);
  run(RecordingScreenTestPeer::discard(running));

  navigator.reset();
  home = nullptr;
  ASSERT_TRUE(launch("record_meeting"));
  EXPECT_EQ(answer, engine::MethodResponse::Kind::noHandler);
}

TEST_F(HomeRecording, AKilledRecordingBecomesADraftThatIsSent) {
  const QString folder = draftsFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString first = folder + "/1718000000000.wav";
  markRecordingStarted(first);
  QProcess program;
  ASSERT_GT(recording_program::recordThenKill(program, first, 2500).atLeast, 0);
  ASSERT_FALSE(QFileInfo::exists(first)) << "killed before its audio was written";

  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());  // as the program's start does
  EXPECT_EQ(pendingDrafts(folder), QStringList{first});
  const std::optional<int> length = draftLengthSec(first);
  ASSERT_TRUE(length) << "the recovered WAV tells its length";
  open(false);
  ASSERT_TRUE(qvtest::waitUntil([&] { return messageText(home) == l10n(home)->orphanRecoverable(); }, 10000));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !QFileInfo::exists(first); }, 20000)) << "the draft is sent";
  EXPECT_EQ(run(api().meetings().listMeetings()).value->size(), 1);
  EXPECT_EQ(field(*svc().lastUpload(), "duration_sec"), std::to_string(*length));
  QJsonObject event;
  for (const auto& request : logged("POST", "/api/client-events")) {
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    if (sent.value("kind").toString() == "recording_orphaned") event = sent;
  }
  ASSERT_FALSE(event.isEmpty()) << "the interrupted recording is reported";
  const QJsonObject context = event.value("context").toObject();
  EXPECT_EQ(context.value("recoverable"), QJsonValue(true));
  EXPECT_EQ(context.value("segments"), QJsonValue(1));
#ifdef Q_OS_WIN
  EXPECT_EQ(context.value("platform").toString(), "windows");
#else
  EXPECT_EQ(context.value("platform").toString(), "linux") << "the system the program runs on";
#endif
  EXPECT_FALSE(takeOrphanedRecording()) << "reported once";
}

namespace {

// The tracks of a run that ended while recording, and the start's recovery mixing them slowly: the
// capture plugin answers when the test says so (`finish`), having written the WAV.
class SlowRecovery {
 public:
  SlowRecovery(engine::BinaryMessenger* messenger, std::shared_ptr<RecordingSession> session)
      : _capture(messenger, Kestrune::channelName) {
    EXPECT_TRUE(QDir().mkpath(draftsFolder()));
    for (const char* track : {".system.pcm", ".mic.pcm"}) writeFile(_base + track, QByteArray(64000, '\1'));
    markRecordingStarted(wav);
    _capture.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      if (call.method == "recoverTracks")
        _mixing = std::move(result);
      else
        result->NotImplemented();
    });
    _recovering.emplace(recoverInterruptedRecording(std::move(session)));
  }
  ~SlowRecovery() { _capture.SetMethodCallHandler(nullptr); }

  // Whether the plugin was asked to mix the tracks.
  bool mixing() const { return _mixing != nullptr; }
  // The mix ends with `wavFile` written in place of the tracks; true when the recovery then ended.
  bool finish(const QByteArray& wavFile) {
    for (const char* track : {".system.pcm", ".mic.pcm"}) QFile::remove(_base + track);
    writeFile(wav, wavFile);
    _mixing->Success(engine::EncodableValue(wav.toStdString()));
    _mixing.reset();
    return _recovering->wait().ok();
  }

  const QString wav = draftsFolder() + "/1718000000000.wav";

 private:
  const QString _base = draftsFolder() + "/1718000000000";
  std::unique_ptr<engine::MethodResult> _mixing;
  engine::MethodChannel _capture;
  std::optional<Running<void>> _recovering;
};

// The context of the "recording_orphaned" event among the client events sent to the service, or none.
std::optional<QJsonObject> orphanReported(const std::vector<quorvanta::service::LoggedRequest>& clientEvents) {
  std::optional<QJsonObject> reported;
  for (const auto& request : clientEvents) {
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    if (sent.value("kind").toString() == "recording_orphaned") reported = sent.value("context").toObject();
  }
  return reported;
}

}  // namespace

// The recovery at start outlasts the splash (a slow disk): while the tracks are still being mixed,
// home tells of no loss and reports none; once the mix ends, the recording is a draft that is sent
// at once, and reported as recoverable.
TEST_F(HomeFixture, ARecoveryThatOutlastsTheSplashIsListedAsBeingSavedAndThenSent) {
  rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
  SlowRecovery recovery(messenger.get(), session);
  ASSERT_TRUE(qvtest::waitUntil([&] { return recovery.mixing(); }));
  // The splash gave up waiting: home opens while the mix runs.
  open(false);
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  const auto t = l10n(home);
  // The recording is listed as being saved, and a screen reader says so.
  const auto savingRow = [&]() -> std::optional<int> {
    for (int i = 0; i < home->model().rowCount(); ++i)
      if (home->model().rowAt(i)->kind() == HomeRowKind::Saving) return i;
    return std::nullopt;
  };
  const std::optional<int> saving = savingRow();
  ASSERT_TRUE(saving) << "no row of the recording being saved";
  EXPECT_EQ(home->model().rowAt(*saving)->id(), recovery.wav);
  EXPECT_EQ(home->model().data(home->model().index(*saving), Qt::AccessibleTextRole).toString(),
            t->savingRecordingTitle() + ", " + t->savingRecordingSubtitle());
  EXPECT_NE(messageText(home), t->orphanLost()) << "nothing was lost";
  EXPECT_FALSE(orphanReported(logged("POST", "/api/client-events")))
      << "no loss is reported while the recording is being saved";

  // The mix ends: the recording is sent at once, without anything else reloading home.
  ASSERT_TRUE(recovery.finish(apitest::wavBytes(44 + 3 * 32000)));
  EXPECT_FALSE(savingRow()) << "saved: a draft now";
  ASSERT_TRUE(qvtest::waitUntil([&] { return !QFileInfo::exists(recovery.wav); }, 20000)) << "the draft is sent";
  EXPECT_EQ(run(api().meetings().listMeetings()).value->size(), 1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return orphanReported(logged("POST", "/api/client-events")).has_value(); }));
  EXPECT_EQ(orphanReported(logged("POST", "/api/client-events"))->value("recoverable"), QJsonValue(true));
  EXPECT_EQ(messageText(home), t->orphanRecoverable()) << "the notice is told once the recording is saved";
}

// A mix that ends with a WAV that is not whole (its header disagrees with its size) saved nothing:
// the recording is told and reported as lost, however many bytes the file holds.
TEST_F(HomeFixture, ARecoveryThatLeavesAPartialWavIsToldAsLost) {
  SlowRecovery recovery(messenger.get(), session);
  ASSERT_TRUE(qvtest::waitUntil([&] { return recovery.mixing(); }));
  open(false);
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  ASSERT_TRUE(recovery.finish(apitest::wavBytes(44 + 3 * 32000).left(44 + 32000)));  // cut short
  ASSERT_TRUE(qvtest::waitUntil([&] { return orphanReported(logged("POST", "/api/client-events")).has_value(); }));
  EXPECT_EQ(orphanReported(logged("POST", "/api/client-events"))->value("recoverable"), QJsonValue(false));
  EXPECT_EQ(messageText(home), l10n(home)->orphanLost());
}

// A recording whose tracks the start's recovery cannot mix is kept as it is and listed with why,
// instead of home saying there is no recording; nothing is sent, its notice tells of no loss, and
// the next start tries again. Here an in-place mixdown cut short whose record was then lost or
// put back as it was blocks before (the half-converted track is not taken for raw samples), and a
// WAV that cannot be written.
TEST_F(HomeRecording, ARecordingWhoseTracksCannotBeMixedIsListedWithWhyAndKept) {
  const QString folder = draftsFolder();
  const QString base = folder + "/1718000000000";
  const QString first = base + ".wav";
  const auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  struct Stopped {};
  using kestrune::test_hooks::MixPoint;
  // An in-place mixdown stopped in block `block`, as a kill leaves it; `seen` is told of each point.
  const auto stopInPlace = [&](uint64_t block, const std::function<void(MixPoint, uint64_t)>& seen) {
    kestrune::test_hooks::SetMixHook([&](MixPoint point, uint64_t index) -> bool {
      if (seen) seen(point, index);
      if (point == MixPoint::blockHalf && index == block) throw Stopped{};
      return false;
    });
    kestrune::CaptureError error;
    EXPECT_THROW(kestrune::MixToWavInPlace((base + ".system.pcm").toStdString(), (base + ".mic.pcm").toStdString(),
                                           first.toStdString(), error),
                 Stopped);
    kestrune::test_hooks::SetMixHook({});
  };
  const struct {
    const char* name;
    std::function<void()> leave;  // what the run that ended left beside the tracks
    QString (AppLocalizations::*why)() const;
  } cases[] = {
      {"in-place mixdown cut short, its record lost",
       [&] {
         stopInPlace(2, {});
         ASSERT_TRUE(QFile::remove(base + ".mixing"));
       },
       &AppLocalizations::unfinishedDamaged},
      {"in-place mixdown cut short, an older copy of its record put back",
       [&] {
         // As a backup puts it back: the record as it was three blocks before the track stopped.
         QByteArray older;
         stopInPlace(5, [&](MixPoint point, uint64_t index) {
           if (point == MixPoint::progressSynced && index == 1) older = bytesOf(base + ".mixing");
         });
         ASSERT_FALSE(older.isEmpty());
         writeFile(base + ".mixing", older);
       },
       &AppLocalizations::unfinishedDamaged},
      {"WAV cannot be written",
       [&] { ASSERT_TRUE(QDir().mkpath(first + ".part")); },  // where the WAV is written until it is whole
       &AppLocalizations::unfinishedCannotWrite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray system(4 * 48000, Qt::Uninitialized), mic(4 * 16000, Qt::Uninitialized);
    for (int i = 0; i < 48000; ++i) reinterpret_cast<float*>(system.data())[i] = 0.2f * std::sin(0.01f * float(i));
    for (int i = 0; i < 16000; ++i) reinterpret_cast<float*>(mic.data())[i] = 0.1f * std::sin(0.03f * float(i));
    writeFile(base + ".system.pcm", system);
    writeFile(base + ".mic.pcm", mic);
    writeFile(base + ".account.json", R"({"user_id":"u-1"})");  // its owner, written at Start
    markRecordingStarted(first);
    ASSERT_NO_FATAL_FAILURE(c.leave());
    QMap<QString, QByteArray> left;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) left[name] = bytesOf(folder + "/" + name);

    ASSERT_TRUE(interruptedRecordingToRecover());
    ASSERT_TRUE(run(recoverInterruptedRecording(session)).ok());  // as the program's start does
    QMap<QString, QByteArray> after;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) after[name] = bytesOf(folder + "/" + name);
    EXPECT_EQ(after, left) << "the files are kept as they were";
    EXPECT_TRUE(interruptedRecordingToRecover()) << "the next start tries again";

    open(false);
    ASSERT_TRUE(apitest::waitUntilClientIdle());
    const auto t = l10n(home);
    const std::optional<int> unfinished = unfinishedRow(home);
    ASSERT_TRUE(unfinished) << "no row of the recording that could not be finished";
    EXPECT_EQ(home->model().rowAt(*unfinished)->id(), first);
    EXPECT_EQ(home->model().data(home->model().index(*unfinished), Qt::AccessibleTextRole).toString(),
              t->unfinishedRecordingTitle() + ", " + std::invoke(c.why, *t));
    EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "nothing is sent";
    if (&c != &cases[0]) continue;
    // The interrupted recording is reported, and no loss is told.
    ASSERT_TRUE(qvtest::waitUntil([&] { return orphanReported(logged("POST", "/api/client-events")).has_value(); }));
    EXPECT_EQ(orphanReported(logged("POST", "/api/client-events"))->value("recoverable"), QJsonValue(false));
    EXPECT_NE(messageText(home), t->orphanLost()) << "nothing was lost";
  }
}

// The WAV cannot be written at Finish (here its temporary name is taken by a folder, as a read-only
// recordings folder refuses it): the recording is kept as its tracks, and home lists it as soon as
// the page has closed, as a recording that could not be finished yet, with why, instead of saying
// that there is no recording.
TEST_F(HomeRecording, ARecordingKeptAtAFailedFinishIsListedAtOnceWithWhy) {
  open();
  std::optional<Running<void>> recording;
  RecordingScreen* page = record(recording);
  ASSERT_TRUE(page);
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 15000));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  ASSERT_TRUE(QDir().mkpath(first + ".part"));
  ASSERT_TRUE(run(RecordingScreenTestPeer::stopAndUpload(page), 30000).ok());
  ASSERT_TRUE(recording->wait(30000).ok()) << "the page closed and home reloaded";
  ASSERT_TRUE(QFileInfo::exists(recordingBase(first) + ".system.pcm")) << "kept as its tracks";

  const auto t = l10n(home);
  const std::optional<int> unfinished = unfinishedRow(home);
  ASSERT_TRUE(unfinished) << "no row of the recording that could not be finished";
  EXPECT_EQ(home->model().rowAt(*unfinished)->id(), first);
  EXPECT_EQ(home->model().data(home->model().index(*unfinished), Qt::AccessibleTextRole).toString(),
            t->unfinishedRecordingTitle() + ", " + t->unfinishedCannotWrite());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "nothing is sent";

  // Its row says where it is kept and tries again: still blocked, it stays as it was; once the way
  // is clear, it is finished, listed as a draft and sent by itself.
  const auto tryAgain = [&] {
    Running<void> tapped(home->drafts().settleUnfinished(first));
    auto* dialog = openLayer<ui::Dialog>(navigator.get());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(hasLabel(dialog, t->unfinishedRecordingBody(isolate(QDir::toNativeSeparators(draftsFolder())))));
    buttonIn(dialog, t->retryAction())->click();
    ASSERT_TRUE(tapped.wait(30000).ok());
  };
  ASSERT_NO_FATAL_FAILURE(tryAgain());
  EXPECT_EQ(home->state().unfinished.value(first), UnfinishedWhy::CannotWrite);
  ASSERT_TRUE(QDir(first + ".part").removeRecursively());
  ASSERT_NO_FATAL_FAILURE(tryAgain());
  EXPECT_TRUE(home->state().unfinished.isEmpty());
  ASSERT_TRUE(
      qvtest::waitUntil([&] { return !logged("POST", "/api/meetings").empty() && !QFileInfo::exists(first); }, 20000))
      << "finished and sent";
}

// A recording that could not be finished can be deleted from its row, tracks and all, once the user
// said so; cancelled, it is left as it is.
TEST_F(HomeWork, ARecordingThatCouldNotBeFinishedIsDeletedFromItsRow) {
  const QString folder = draftsFolder();
  const QString base = folder + "/1718000000000";
  const QString first = base + ".wav";
  const QStringList files{base + ".system.pcm", base + ".mic.pcm", base + ".mixing", base + ".marks.json",
                          base + ".account.json"};
  for (const QString& file : files) writeFile(file, "x");
  const QString other = draft("1717000000000.wav");
  session->recoveries().failed(first, UnfinishedWhy::Damaged);
  open();
  const auto t = l10n(home);
  ASSERT_EQ(home->state().unfinished.keys(), QStringList{first});
  for (const bool sure : {false, true}) {
    Running<void> tapped(home->drafts().settleUnfinished(first));
    auto* dialog = openLayer<ui::Dialog>(navigator.get());
    ASSERT_TRUE(dialog);
    buttonIn(dialog, sure ? t->delete_() : t->cancel())->click();
    ASSERT_TRUE(tapped.wait().ok());
    for (const QString& file : files) EXPECT_EQ(QFileInfo::exists(file), !sure) << file.toStdString();
    EXPECT_EQ(home->state().unfinished.isEmpty(), sure);
  }
  EXPECT_EQ(home->state().drafts, QStringList{other});
  EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(HomeWork, EveryLoadPlansTheNudgesAndTheCalendarRemindersThroughTheNotifier) {
  settingstest::NotificationsScope notifications;
  // The computer's calendar: one meeting in two hours.
  const QDateTime standup = QDateTime::currentDateTime().addSecs(2 * 3600);
  engine::MethodChannel calendar(messenger.get(), "quorvanta/calendar");
  calendar.SetMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    if (call.method == "hasPermission") {
      result->Success(engine::EncodableValue(true));
      return;
    }
    if (call.method != "events") {
      result->NotImplemented();
      return;
    }
    engine::EncodableMap event;
    event[engine::EncodableValue("title")] = engine::EncodableValue(std::string("Standup"));
    event[engine::EncodableValue("startMs")] = engine::EncodableValue(int64_t(standup.toMSecsSinceEpoch()));
    result->Success(engine::EncodableValue(engine::EncodableList{engine::EncodableValue(std::move(event))}));
  });
  prefs::meetingReminders.set(true);
  // The service has started, as the home screen's launch-payload query at start makes it.
  run(Notifier::launchPayload());
  serve({meeting("m1", "ready")});
  open();

  const QString reminder = CalendarReminders::meetingKey("Standup", standup.toMSecsSinceEpoch());
  ASSERT_TRUE(qvtest::waitUntil([&] { return notifications.service.find(reminder) != nullptr; }))
      << "the load synchronises the calendar reminders";
  ASSERT_TRUE(qvtest::waitUntil([&] { return notifications.service.find("nudge_a") != nullptr; }))
      << "the load plans the nudges";
  // One meeting: the comeback nudge alone, three days on at 14:00.
  EXPECT_EQ(notifications.service.find("nudge_a")->at.date(), QDate::currentDate().addDays(3));
  EXPECT_EQ(notifications.service.find("nudge_a")->at.time(), QTime(14, 0));
  EXPECT_FALSE(notifications.service.find("nudge_b"));

  // With no meetings and no drafts left, the next load plans the three start nudges instead.
  serve({});
  reload();
  EXPECT_TRUE(qvtest::waitUntil([&] { return notifications.service.find("nudge_c") != nullptr; }));
  calendar.SetMethodCallHandler(nullptr);
}

TEST_F(HomeWork, Renderings) {
  const QString sending = draft("1718000000000.wav");
  const QString other = draft("1717000000000.wav");
  serve({meeting("m1", "ready", {{"title", "Quarterly planning"}})});

  for (const auto& v : kRenderVariants) {
    useVariant(v);
    open();
    forgetOneTimeSheets();
    navigator->resize(v.size);
    // Renders the question that `asking` opens, then dismisses it.
    const auto renderQuestion = [&](QCoro::Task<> asking, const QString& name) {
      Running<void> asked(std::move(asking));
      auto* dialog = openLayer<ui::Dialog>(navigator.get());
      ASSERT_TRUE(dialog);
      ASSERT_TRUE(qvtest::waitForAnimations());
      qvtest::renderToPng(navigator.get(), name, v.size);
      dialog->dismiss();
      ASSERT_TRUE(asked.wait().ok());
      ASSERT_TRUE(qvtest::waitForAnimations());  // the question is gone before the next rendering
    };
    // The drafts as a killed recording leaves them, with the report of it.
    markRecordingStarted(sending, QDateTime::currentDateTime().addSecs(-95));
    ASSERT_TRUE(run(reportOrphanedRecording(home)).ok());
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_drafts_failed%1").arg(v.suffix), v.size);
    ui::MessageBar::current(home)->dismiss();
    // A recording that the start's recovery is still saving, above the drafts.
    const QString beingSaved = draftsFolder() + "/1719000000000.wav";
    session->recoveries().claim({beingSaved});
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_saving_recording%1").arg(v.suffix), v.size);
    session->recoveries().release(beingSaved);
    // One that it could not finish, kept for the next start.
    session->recoveries().claim({beingSaved});
    session->recoveries().failed(beingSaved, UnfinishedWhy::Damaged);
    session->recoveries().release(beingSaved);
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_unfinished_recording%1").arg(v.suffix), v.size);
    // Its row says where it is kept, and offers to try again or to delete it.
    ASSERT_NO_FATAL_FAILURE(renderQuestion(home->drafts().settleUnfinished(beingSaved),
                                           QStringLiteral("home_unfinished_recording_asked%1").arg(v.suffix)));
    // A sent recording whose files could not be deleted: where they are, and why.
    ui::showMessage(home, l10n(home)->sentRecordingNotDeleted(isolate(QDir::toNativeSeparators(draftsFolder()))));
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_sent_files_kept%1").arg(v.suffix), v.size);
    ui::MessageBar::current(home)->dismiss();
    session->recoveries().claim({beingSaved});  // no longer listed
    session->recoveries().release(beingSaved);
    {
      UploadInFlight upload(session->uploads(), sending);
      upload.setProgress(0.42);
      qvtest::renderToPng(navigator.get(), QStringLiteral("home_drafts_uploading%1").arg(v.suffix), v.size);
    }
    // One of them refused by the service, as the next start lists it.
    const QString refusal = draftsFolder() + "/1718000000000.refused";
    writeFile(refusal, "A recording is not in an audio format the service can play.");
    reload();
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_drafts_refused%1").arg(v.suffix), v.size);
    QFile::remove(refusal);
    // One of them made by another account, waiting for it.
    writeRecordingOwner(sending, RecordingOwner{"someone-else", "ana.lindqvist@example.com"});
    reload();
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_drafts_other_account%1").arg(v.suffix), v.size);
    // Deleting it names that account.
    ASSERT_NO_FATAL_FAILURE(renderQuestion(home->drafts().remove(sending),
                                           QStringLiteral("home_drafts_delete_other_account%1").arg(v.suffix)));
    // One whose owner record cannot be read, and one with the name typed while recording that the
    // service refused as too large.
    writeFile(ownerFileOf(sending), "");
    ASSERT_TRUE(writeRecordingOwner(other, RecordingOwner{*api().session().userId(), QString(), false,
                                                          QStringLiteral("Quarterly budget review"), QString()}));
    writeFile(draftsFolder() + "/1717000000000.refused", R"({"status":413,"error":""})");
    reload();
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_drafts_asking_too_large%1").arg(v.suffix), v.size);
    for (const auto& [path, name] :
         {std::pair{sending, "home_drafts_send_unknown_owner"}, std::pair{other, "home_drafts_too_large_question"}}) {
      Running<void> asked(home->drafts().retry(path));
      auto* dialog = openLayer<ui::Dialog>(navigator.get());
      ASSERT_TRUE(dialog);
      ASSERT_TRUE(qvtest::waitForAnimations());
      qvtest::renderToPng(navigator.get(), QStringLiteral("%1%2").arg(QLatin1String(name), v.suffix), v.size);
      dialog->dismiss();
      ASSERT_TRUE(asked.wait().ok());
      ASSERT_TRUE(qvtest::waitForAnimations());
    }
    QFile::remove(draftsFolder() + "/1717000000000.refused");
    QFile::remove(ownerFileOf(other));
    QFile::remove(ownerFileOf(sending));
    reload();

    const auto sheet = [&](QCoro::Task<> task, const char* name) {
      Running<void> shown(std::move(task));
      auto* layer = openLayer<ui::BottomSheet>(navigator.get());
      ASSERT_TRUE(layer) << name;
      ASSERT_TRUE(qvtest::waitForAnimations());  // the sheet finishes rising
      qvtest::renderToPng(navigator.get(), QStringLiteral("home_%1%2").arg(name, v.suffix), v.size);
      layer->dismiss();
      ASSERT_TRUE(shown.wait().ok());
    };
    sheet(showPrivacySheet(home), "privacy_sheet");
    sheet(askLanguageOnce(home, "English"), "language_sheet");
    sheet(WidgetPromo::maybeShow(home, 3), "widget_promo");
    sheet(WidgetPromo::showSelf(home), "self_widget_promo");
  }
  useVariant();
}
