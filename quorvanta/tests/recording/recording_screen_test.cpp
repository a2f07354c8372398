#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <functional>
#include <map>
#include <optional>
#include <system_error>

#include "api/uploads_in_flight.h"
#include "capture/kestrune_plugin.h"
#include "capture/synthetic_backend.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "features/home/home_drafts.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_files.h"
#include "features/recording/recording_recovery.h"
#include "features/recording/recording_screen.h"
#include "host/tests/recording_program.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "store/folders.h"
#include "store/pref_keys.h"
#include "store/recording_journal.h"
#include "store/unsent_recordings.h"
#include "tests/recording/processing_options_sheet_test_peer.h"
#include "tests/recording/recording_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/fake_capture_plugin.h"
#include "tests/support/screen_variants.h"
#include "tests/support/window_probe.h"
#include "ui/kit.h"
#include "ui/metrics.h"

using apitest::ApiFixture;
using apitest::run;
using recording_program::wavSeconds;

namespace {

// The text of the message bar shown in `anchor`'s window, or an empty text.
QString shownMessage(QWidget* anchor) {
  const ui::MessageBar* bar = ui::MessageBar::current(anchor);
  return bar ? bar->text() : QString();
}

// The value of the form field `name` in the body of an upload, or "<none>".
std::string formField(const std::string& body, const std::string& name) {
  const std::string head = "name=\"" + name + "\"\r\n\r\n";
  const std::size_t at = body.find(head);
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + head.size();
  return body.substr(from, body.find("\r\n", from) - from);
}

// The page's start is in the capture plugin: its segment's raw tracks are made (the device may
// still be opening).
bool startIsInThePlugin(const RecordingScreen* page) {
  const auto path = RecordingScreenTestPeer::segmentPath(page);
  return path && QFileInfo::exists(recordingBase(*path) + ".system.pcm");
}

// `closed` receives how the page closed once it closes (NoValue when it went without an outcome).
void recordClose(RecordingScreen* page, std::optional<RecordingOutcome>& closed) {
  QObject::connect(page, &Page::closed, [page, &closed] {
    closed = RecordingScreenTestPeer::outcome(page).value_or(RecordingOutcome::NoValue);
  });
}

// Answers the open dialog with its button `text`, as the user does.
void answer(ui::Dialog* dialog, const QString& text) {
  ui::Button* button = qvtest::buttonWithText(dialog, text);
  ASSERT_TRUE(button) << text.toStdString();
  button->click();
}

// The preferences can no longer be saved: their file is replaced by a folder, which nobody, root
// included, can write as a file.
void makePreferencesUnwritable() {
  const QString file = Prefs::fileName();
  QFile::remove(file);
  ASSERT_TRUE(QDir().mkpath(file));
}

#ifndef _WIN32
// Files of this process may not grow past `bytes` (a full disk) while the object lives; the
// signal that would end the process is ignored, so that the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_before);
    _handler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited{bytes, _before.rlim_max};
    _set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() { lift(); }
  bool set() const { return _set; }
  void lift() {
    if (!_set) return;
    _set = false;
    setrlimit(RLIMIT_FSIZE, &_before);
    std::signal(SIGXFSZ, _handler);
  }

 private:
  rlimit _before{};
  void (*_handler)(int) = nullptr;
  bool _set = false;
};
#endif

// What every recording page test needs: the local service with a registered device, folders and
// preferences of its own, English texts, remembered processing options and a messenger for the
// capture channel.
class RecordingFixture : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
    setFolderRootForTest(folders.path());
    setAppMessenger(messenger.get());
    rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
    AppContext context = AppContext::shipped();
    context.recording = session;
    AppContext::install(&appWindow, std::move(context));
    session->keepTemplates(QList<qv::MeetingTemplate>{});
    registerDevice();
  }
  void TearDown() override {
    setAppMessenger(nullptr);
    setFolderRootForTest({});
    ApiFixture::TearDown();
  }
  // Signs in with the code the local service sends to `email`; the account's user id.
  QString signIn(const QString& email) {
    EXPECT_TRUE(run(api().account().otpRequest(email)).ok());
    const auto code = svc().lastOtpCode(email.toStdString());
    EXPECT_TRUE(code);
    if (code) EXPECT_TRUE(run(api().account().otpVerify(email, QString::fromStdString(*code))).ok());
    return api().session().userId().value_or(QString());
  }

  QTemporaryDir folders;
  std::unique_ptr<engine::TaskRunner> runner = engine::CreateEventLoopTaskRunner();
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(runner.get());
  // The recording session, on a window as the app installs it on its own: the pages made without
  // a parent find it there.
  std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
  QWidget appWindow;
};

class RecordingScreenTest : public RecordingFixture {
 protected:
  // Opens a page and waits until capture runs; `result` receives its closing value.
  RecordingScreen* open(RecordingScreen::Options options = {}) {
    auto* page = new RecordingScreen(std::move(options));
    page->resize(460, 900);
    recordClose(page, result);
    // Capture runs once the page has confirmed it and written the journal (a journal an earlier
    // page left may still be there: the page's own start is what counts).
    qvtest::waitUntil([&] {
      return RecordingScreenTestPeer::started(page) && plugin.recording && Prefs::contains("live_recording");
    });
    return page;
  }
  // Capture stopped behind the page's back; a capture check stops the segment and is held while
  // it starts the next one.
  apitest::Running<void> switchHeldAtItsStart(RecordingScreen* page) {
    plugin.dropCapture();
    plugin.holdStarts = true;
    apitest::Running<void> switching(RecordingScreenTestPeer::ensureCapturing(page));
    EXPECT_TRUE(qvtest::waitUntil([&] { return plugin.held != nullptr; }));
    return switching;
  }
  void advance(RecordingScreen* page, int seconds) {
    for (int i = 0; i < seconds; ++i) RecordingScreenTestPeer::tick(page);
  }
  QStringList recordings() const {
    return QDir(folders.filePath("documents/recordings")).entryList(QDir::Files, QDir::Name);
  }

  qvtest::FakeCapturePlugin plugin{messenger.get()};
  std::optional<RecordingOutcome> result;
};

QStringList g_criticals;
void keepCriticals(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg) g_criticals << message;
}

}  // namespace

// A widget finds the application context (and with it the recording session) on itself or its
// nearest parent that carries one; a widget outside every such window (a page not yet placed)
// finds the one on the application's window. Where no window carries one, the error log says so
// and every such widget shares one stand-in.
TEST(AppContextLookup, FromTheParentsThenTheAppsWindowElseAStandInThatSaysSo) {
  const auto sessionOf = [](const QWidget* widget) { return AppContext::of(widget).recording; };
  {
    QWidget appWindow;
    AppContext app = AppContext::shipped();
    const auto appSession = app.recording;
    AppContext::install(&appWindow, app);
    auto* inside = new QWidget(new QWidget(&appWindow));
    auto* panel = new QWidget(&appWindow);
    AppContext inner = AppContext::shipped();
    const auto panelSession = inner.recording;
    AppContext::install(panel, inner);
    auto* inPanel = new QWidget(panel);
    QWidget unplaced;
    EXPECT_EQ(sessionOf(inside), appSession);
    EXPECT_EQ(sessionOf(inPanel), panelSession) << "the nearest takes precedence";
    EXPECT_EQ(sessionOf(&unplaced), appSession);

    AppContext replacement = AppContext::shipped();
    const auto replacementSession = replacement.recording;
    AppContext::install(&appWindow, replacement);
    EXPECT_EQ(sessionOf(inside), replacementSession);
  }

  g_criticals.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepCriticals);
  QWidget alone;
  QLabel label;
  const std::shared_ptr<RecordingSession> first = sessionOf(&alone);
  const std::shared_ptr<RecordingSession> second = sessionOf(&label);
  const Api* standInApi = AppContext::of(&alone).api;
  qInstallMessageHandler(previous);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(standInApi, &Api::instance());
  ASSERT_EQ(g_criticals.size(), 3);
  EXPECT_TRUE(g_criticals[0].contains("no window carries an application context for QWidget"))
      << g_criticals[0].toStdString();
  EXPECT_TRUE(g_criticals[1].contains("QLabel")) << g_criticals[1].toStdString();
}

TEST(RecordingClock, Text) {
  EXPECT_EQ(RecordingScreen::clockFor(0), "00:00");
  EXPECT_EQ(RecordingScreen::clockFor(425), "07:05");
  EXPECT_EQ(RecordingScreen::clockFor(3599), "59:59");
  EXPECT_EQ(RecordingScreen::clockFor(3600), "1:00:00");
  EXPECT_EQ(RecordingScreen::clockFor(3729), "1:02:09");
}

TEST_F(RecordingScreenTest, AFailedStartClosesThePageWithoutAJournalAndSaysWhatFailed) {
  const auto t = l10n(nullptr);
  const struct {
    const char* code;
    QString message;
  } cases[] = {
      {"no_room", t->couldNotStartNoRoom()},            // the write probe found the disk full
      {"start_failed", t->couldNotStartAudioDevice()},  // the audio devices
      {"files_failed", t->couldNotStartRecording()},    // either, as far as the user can tell
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    result.reset();
    plugin.failStarts = 1;
    plugin.failStartCode = c.code;
    auto* page = new RecordingScreen;
    recordClose(page, result);
    ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, RecordingOutcome::Discarded);
    EXPECT_EQ(shownMessage(page), c.message);
    EXPECT_FALSE(Prefs::contains("live_recording"));
    delete page;
    EXPECT_FALSE(session->recording());
  }
}

// The recordings folder cannot be made, which fails the start before its first wait: the user is
// back on the page they came from, told which folder cannot be made and why, and the drafts are
// retried by themselves again.
TEST_F(RecordingScreenTest, AStartThatFailsAtOnceLeavesTheUserWhereTheyCameFromWithWhatFailed) {
  const QString recordings = recordingsFolder();
  const QString documents = QFileInfo(recordings).path();
  const struct {
    const char* name;
    QString blocker;  // a file where a folder must go
  } cases[] = {{"a file named as the recordings folder", recordings},
               {"a file named as the documents folder", documents}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(documents).removeRecursively();
    QFile::remove(documents);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(c.blocker).path()));
    QFile blocker(c.blocker);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Navigator navigator;
    auto* home = new QWidget;
    navigator.setRoot(home);
    navigator.resize(460, 900);
    apitest::Running<RecordingOutcome> opening(openRecordingScreen(&navigator));
    const auto& closed = opening.wait(5000);
    ASSERT_TRUE(closed.finished) << "the page closed and its push completed";
    EXPECT_EQ(*closed.value, RecordingOutcome::Discarded);
    qvtest::runQueued();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentWidget(), home);
    const QString message = shownMessage(&navigator);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(c.blocker))) << message.toStdString();
    EXPECT_EQ(message, l10n(&navigator)->couldNotStartFolderIsFile(isolate(QDir::toNativeSeparators(c.blocker))));
    EXPECT_FALSE(session->recording()) << "the drafts are retried by themselves again";
    EXPECT_FALSE(RecordingScreen::active(&navigator));
    EXPECT_TRUE(plugin.started.isEmpty()) << "capture was never asked to start";
    EXPECT_FALSE(Prefs::contains("live_recording"));
    if (c.blocker == recordings) qvtest::renderVariants(&navigator, "recording_start_failed_folder");
    QFile::remove(c.blocker);
  }
}

// Why the recordings folder cannot be made, as the system says it: the start names that cause.
TEST(RecordingFolder, WhyAFolderCannotBeMade) {
  using P = FolderProblem;
  const struct {
    std::errc error;
    P problem;
  } cases[] = {{std::errc::no_space_on_device, P::NoRoom},
               {std::errc::permission_denied, P::ReadOnly},
               {std::errc::read_only_file_system, P::ReadOnly},
               {std::errc::operation_not_permitted, P::ReadOnly},
               {std::errc::not_a_directory, P::TakenByFile},
               {std::errc::file_exists, P::TakenByFile},
               {std::errc::io_error, P::Other}};
  for (const auto& c : cases) EXPECT_EQ(folderProblemOf(std::make_error_code(c.error)), c.problem) << int(c.error);
#ifdef EDQUOT
  EXPECT_EQ(folderProblemOf(std::error_code(EDQUOT, std::generic_category())), P::NoRoom) << "over the quota";
#endif
  // What is made, and the file named that stands in the way.
  QTemporaryDir dir;
  const QString folder = dir.filePath("recordings");
  EXPECT_FALSE(makePrivateFolder(folder)) << "made";
  EXPECT_FALSE(makePrivateFolder(folder)) << "there already";
  QFile(dir.filePath("taken")).open(QIODevice::WriteOnly);
  const auto failure = makePrivateFolder(dir.filePath("taken/recordings"));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->problem, P::TakenByFile);
  EXPECT_EQ(failure->path, QDir::toNativeSeparators(dir.filePath("taken"))) << "the file in the way";
}

// Capture has not started yet (a slow device, or a start that waits): the page says so, its clock
// stands at zero, and Finish or the close button leave at once.
TEST_F(RecordingScreenTest, UntilCaptureStartsThePageSaysSoAndCanBeLeftAtOnce) {
  const auto t = l10n(nullptr);
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "Finish" : "close");
    result.reset();
    plugin.holdStarts = true;
    auto* page = new RecordingScreen;
    const std::unique_ptr<RecordingScreen> owned(page);  // also when a check below ends the test
    page->resize(460, 900);
    recordClose(page, result);
    ASSERT_TRUE(qvtest::waitUntil([&] { return plugin.held != nullptr; }));
    const auto shows = [&](const QString& text) {
      for (auto* label : page->findChildren<QLabel*>())
        if (label->text() == text) return true;
      return false;
    };
    EXPECT_FALSE(shows(t->meetingListeningHint())) << "nothing is being listened to yet";
    EXPECT_TRUE(shows(t->recordingStartingHint()));
    // The start's recovery saving the last recording meanwhile holds nothing up: still starting.
    session->recoveries().claim({recordingsFolder() + "/1717000000000.wav"});
    EXPECT_TRUE(shows(t->recordingStartingHint()));
    session->recoveries().release(recordingsFolder() + "/1717000000000.wav");
    EXPECT_EQ(RecordingScreenTestPeer::clockText(page), "00:00");
    apitest::Running<void> leaving(finish ? RecordingScreenTestPeer::stopAndUpload(page)
                                          : RecordingScreenTestPeer::confirmExit(page));
    ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }, 3000)) << "the page goes without waiting";
    EXPECT_EQ(*result, RecordingOutcome::Discarded);
    EXPECT_FALSE(page->window()->findChild<ui::Dialog*>()) << "nothing was recorded: no question";
    // The start answers late: what it started is stopped and nothing is kept.
    plugin.held->Success();
    plugin.held.reset();
    EXPECT_TRUE(qvtest::waitUntil([&] { return !plugin.session; })) << "what started was stopped";
    EXPECT_TRUE(leaving.wait().ok());
    EXPECT_FALSE(Prefs::contains("live_recording"));
    EXPECT_TRUE(qvtest::waitUntil([&] { return recordings().isEmpty(); })) << recordings().join(",").toStdString();
    EXPECT_FALSE(session->recording()) << "the page was left";
  }
}

// Nothing of a recording reached the disk: the user is told so (not that it was "interrupted"), and
// the service hears of it.
TEST_F(RecordingScreenTest, ARecordingOfWhichNothingWasSavedIsToldAndReported) {
  RecordingScreen* page = open();
  advance(page, 40);
  plugin.session = false;  // the capture lost its session: its stop writes nothing
  run(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, RecordingOutcome::Discarded);
  const QString message = shownMessage(page);
  EXPECT_EQ(message, l10n(page)->recordingNothingSaved()) << "the recording was not interrupted";
  QJsonObject event;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (const auto& request : logged("POST", "/api/client-events")) {
      const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
      if (sent.value("kind").toString() == "recording_lost") event = sent;
    }
    return !event.isEmpty();
  })) << "the service is told";
  const QJsonObject context = event.value("context").toObject();
  EXPECT_EQ(context.value("duration_sec"), QJsonValue(40));
  EXPECT_EQ(context.value("segments"), QJsonValue(1));
  EXPECT_EQ(context.value("stopped"), QJsonValue(false)) << "the stop wrote no WAV";
  delete page;
}

// A failed upload names what failed, and while it runs the page shows that it is sending, not
// listening.
TEST_F(RecordingScreenTest, AFailedUploadSaysWhatFailed) {
  const auto t = l10n(nullptr);
  std::map<std::string, QString> messages;
  const struct {
    const char* name;
    std::function<void()> script;
  } cases[] = {
      {"no connection", [&] { svc().drop("POST", "/api/meetings"); }},  // every attempt
      {"sign-in expired", [&] { svc().forceResponse("POST", "/api/meetings", 401, R"({"error":"expired"})", 1); }},
      {"too large", [&] { svc().forceResponse("POST", "/api/meetings", 413, R"({"error":"too big"})", 1); }},
      {"service failed", [&] { svc().forceResponse("POST", "/api/meetings", 500, R"({"error":"down"})", 1); }},
      {"an answer that is no meeting",
       [&] { svc().forceResponse("POST", "/api/meetings", 200, "<html>Gateway</html>", 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    result.reset();
    svc().clearScripts();
    svc().delay("POST", "/api/meetings", std::chrono::milliseconds(400), 1);
    c.script();
    RecordingScreen* page = open();
    page->show();
    advance(page, 10);
    apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
    ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::uploading(page); }));
    bool listening = false, sending = false;
    for (auto* label : page->findChildren<QLabel*>()) {
      listening |= label->isVisible() && label->text() == t->meetingListeningHint();
      sending |= label->isVisible() && label->text() == t->recordingSendingHint();
    }
    EXPECT_FALSE(listening) << "the page is sending, not listening";
    EXPECT_TRUE(sending);
    EXPECT_TRUE(RecordingScreenTestPeer::levels(page).isEmpty()) << "no live level";
    ASSERT_TRUE(finishing.wait(30000).ok());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, RecordingOutcome::Saved) << "kept as a draft";
    messages[c.name] = shownMessage(page);
    delete page;
    for (const QString& name : recordings()) QFile::remove(folders.filePath("documents/recordings/" + name));
  }
  EXPECT_EQ(messages["no connection"], t->noConnectionDraftSaved());
  EXPECT_EQ(messages["sign-in expired"], t->uploadFailedSignInExpired());
  EXPECT_EQ(messages["too large"], t->uploadFailedTooLarge());
  EXPECT_EQ(messages["service failed"], t->uploadFailedServiceError());
  EXPECT_EQ(messages["an answer that is no meeting"], t->uploadFailedNotTheService());
  for (const auto& [name, message] : messages) {
    EXPECT_FALSE(message.isEmpty()) << name;
    for (const auto& [other, otherMessage] : messages)
      if (other != name) EXPECT_NE(message, otherMessage) << name << " / " << other;
  }
}

// The page before capture has started, and while the finished recording is sent: in every look,
// with the hint that says what it does.
TEST_F(RecordingScreenTest, RenderingsWhileStartingAndWhileSending) {
  plugin.holdStarts = true;
  qvtest::renderVariants(
      "recording_starting",
      [&] {
        plugin.held.reset();  // the start of the page of the look before
        return new RecordingScreen;
      },
      [&](QWidget*) { return plugin.held != nullptr; },
      [](QWidget* page) { EXPECT_TRUE(qvtest::shows(page, l10n(page)->recordingStartingHint())); });
  plugin.held.reset();
  plugin.holdStarts = false;

  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(4000));
  std::vector<std::unique_ptr<apitest::Running<void>>> finishing;
  qvtest::renderVariants(
      "recording_sending", [] { return new RecordingScreen; },
      [&](QWidget* shown) {
        auto* page = static_cast<RecordingScreen*>(shown);
        if (!RecordingScreenTestPeer::finishing(page)) {
          if (!plugin.recording || !Prefs::contains("live_recording")) return false;
          advance(page, 25);
          finishing.push_back(std::make_unique<apitest::Running<void>>(RecordingScreenTestPeer::stopAndUpload(page)));
          return false;
        }
        return RecordingScreenTestPeer::uploadProgress(page) > 0;
      },
      [](QWidget* page) { EXPECT_TRUE(qvtest::shows(page, l10n(page)->recordingSendingHint())); });
  for (auto& upload : finishing) EXPECT_TRUE(upload->wait(30000).finished);
}

TEST_F(RecordingScreenTest, RecordsMarksAndUploadsEverySegmentThenDeletesTheFiles) {
  RecordingScreen* page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(session->recording());
  EXPECT_TRUE(Prefs::contains("live_recording"));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  EXPECT_TRUE(QFileInfo(first).fileName().contains(QRegularExpression("^\\d{13}\\.wav$"))) << first.toStdString();

  advance(page, 12);
  RecordingScreenTestPeer::markMoment(page);
  advance(page, 4);
  RecordingScreenTestPeer::markMoment(page);  // 16 s: refused, within 4 s of the last
  advance(page, 1);
  RecordingScreenTestPeer::markMoment(page);
  RecordingScreenTestPeer::markMoment(page);  // the same second counts once
  EXPECT_EQ(RecordingScreenTestPeer::marks(page), (QList<int>{12, 17}));
  QFile marks(*RecordingScreenTestPeer::marksFile(page));
  ASSERT_TRUE(marks.open(QIODevice::ReadOnly));
  EXPECT_EQ(marks.readAll(), "[12,17]");
  marks.close();

  // Capture stopped behind the page's back: a new segment continues the recording; a failed
  // switch uses up its number.
  plugin.dropCapture();
  plugin.failStarts = 1;
  run(RecordingScreenTestPeer::ensureCapturing(page));
  EXPECT_TRUE(RecordingScreenTestPeer::paused(page));
  RecordingScreenTestPeer::markMoment(page);
  EXPECT_EQ(RecordingScreenTestPeer::marks(page).size(), 2) << "no marks while paused";
  run(RecordingScreenTestPeer::resumeVerified(page));
  EXPECT_FALSE(RecordingScreenTestPeer::paused(page));
  EXPECT_TRUE(RecordingScreenTestPeer::segmentPath(page)->endsWith("-p3.wav"))
      << RecordingScreenTestPeer::segmentPath(page)->toStdString();
  EXPECT_EQ(RecordingScreenTestPeer::earlierSegments(page), QStringList{first});
  RecordingScreenTestPeer::titleField(page)->setText(QStringLiteral("  Weekly sync "));

  advance(page, 10);
  run(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, RecordingOutcome::Saved);
  EXPECT_TRUE(recordings().isEmpty()) << recordings().join(",").toStdString();
  EXPECT_FALSE(Prefs::contains("live_recording"));

  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  QStringList audio;
  std::map<std::string, std::string> fields;
  for (const auto& part : upload->parts) {
    if (part.filename)
      audio << QString::fromStdString(*part.filename);
    else
      fields[part.name] = part.value;
  }
  EXPECT_EQ(audio, (QStringList{QFileInfo(first).fileName(),
                                QFileInfo(*RecordingScreenTestPeer::segmentPath(page)).fileName()}));
  EXPECT_EQ(fields["title"], "Weekly sync");
  EXPECT_EQ(fields["duration_sec"], "27");
  EXPECT_EQ(fields["marks"], "[12,17]");
  delete page;
}

TEST_F(RecordingScreenTest, TooShortRecordingsAreDeletedSilently) {
  RecordingScreen* page = open();
  advance(page, 2);
  run(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, RecordingOutcome::Discarded);
  EXPECT_TRUE(recordings().isEmpty());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  delete page;
}

TEST_F(RecordingScreenTest, AFailedUploadKeepsTheFilesAsADraft) {
  // A fault of the service, and answers of 200 that name no meeting (a proxy's page, an empty body).
  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
           {500, R"({"error":"down"})"}, {200, "<html><body>Gateway</body></html>"}, {200, ""}}) {
    SCOPED_TRACE(body);
    for (const QString& name : recordings()) QFile::remove(folders.filePath("documents/recordings/" + name));
    result.reset();
    svc().forceResponse("POST", "/api/meetings", status, body, 1);
    RecordingScreen* page = open();
    advance(page, 20);
    RecordingScreenTestPeer::markMoment(page);
    run(RecordingScreenTestPeer::stopAndUpload(page));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, RecordingOutcome::Saved) << "kept as a draft";
    // The WAV, its marks and the account that made it.
    ASSERT_EQ(recordings().size(), 3) << recordings().join(",").toStdString();
    const QString main = folders.filePath("documents/recordings/" + recordings().filter(".wav").first());
    const std::optional<RecordingOwner> owner = recordingOwner(main);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->userId, *api().session().userId());
    delete page;
  }
}

// The service refused the account's token and the device went on under its anonymous identity, as
// the service allows: a recording made then, whose upload failed, goes with the account that signs
// in next, as the anonymous identity's meetings do on the service, and it carries the name and the
// template chosen while recording.
TEST_F(RecordingScreenTest, ARecordingMadeAfterTheTokenWasRefusedGoesWithTheNextSignInWithItsName) {
  const QString email = QStringLiteral("ada@example.com");
  const std::optional<QString> ada = signIn(email);
  svc().revokeAllTokens();
  run(api().account().getMe());  // refused: the device registers again, under its anonymous identity
  ASSERT_NE(api().session().userId(), ada);

  RecordingScreen* page = open();
  RecordingScreenTestPeer::titleField(page)->setText(QStringLiteral("  Budget review "));
  RecordingScreenTestPeer::pickTemplate(page, QStringLiteral("standup"));
  advance(page, 20);
  svc().forceResponse("POST", "/api/meetings", 503, R"({"error":"down"})", 1);
  run(RecordingScreenTestPeer::stopAndUpload(page));
  delete page;
  const QStringList drafts = pendingDrafts(draftsFolder());
  ASSERT_EQ(drafts.size(), 1) << "kept as a draft";

  signIn(email);
  ASSERT_EQ(api().session().userId(), ada);
  svc().clearRequests();
  const auto sent = run(sendDraftsNow(&appWindow, drafts));
  ASSERT_TRUE(sent.ok());
  EXPECT_TRUE(*sent.value) << "sent into the account that signed in";
  EXPECT_TRUE(pendingDrafts(draftsFolder()).isEmpty());
  const auto uploads = logged("POST", "/api/meetings");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(formField(uploads[0].body, "title"), "Budget review");
  EXPECT_EQ(formField(uploads[0].body, "template"), "standup");
  const auto meetings = run(api().meetings().listMeetings());
  ASSERT_TRUE(meetings.ok());
  ASSERT_EQ(meetings.value->size(), 1) << "in the account of " << email.toStdString();
  EXPECT_EQ(meetings.value->first().title, QStringLiteral("Budget review"));
}

TEST_F(RecordingScreenTest, APartlyCapturedRecordingAsksBeforeSending) {
  plugin.secondsPerSegment = 300;
  RecordingScreen* page = open();
  page->show();
  advance(page, 600);
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  ui::Dialog* dialog = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = page->window()->findChild<ui::Dialog*>()) != nullptr; }));
  auto t = l10n(page);
  bool bodyShown = false;
  for (auto* label : dialog->findChildren<QLabel*>()) bodyShown |= label->text() == t->partNotCapturedBody(5, 10);
  EXPECT_TRUE(bodyShown);
  answer(dialog, t->discard());
  finishing.wait();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, RecordingOutcome::Discarded);
  EXPECT_TRUE(recordings().isEmpty());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  delete page;
}

// The disk at Finish has room for the raw tracks but not for the WAV beside them.
TEST_F(RecordingScreenTest, AFullDiskAtFinishKeepsTheWholeRecordingAndNamesTheDisk) {
  // The WAV went into the tracks' own space: the recording is whole and is sent, and the user
  // hears that the disk is nearly full.
  {
    svc().delay("POST", "/api/meetings", std::chrono::milliseconds(1000), 1);
    plugin.mixedInPlace = true;
    RecordingScreen* page = open();
    page->show();
    advance(page, 20);
    apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
    ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::uploading(page); }));
    EXPECT_EQ(shownMessage(page), l10n(page)->recordingSavedDiskFull());
    qvtest::renderToPng(page, "recording_uploading_disk_full");
    ASSERT_TRUE(finishing.wait(30000).ok());
    EXPECT_EQ(*result, RecordingOutcome::Saved);
    EXPECT_TRUE(svc().lastUpload());
    delete page;
    plugin.mixedInPlace = false;
    result.reset();
    svc().clearRequests();
  }
  // Not even that: the last segment's tracks stay. Nothing is sent without them, nothing is
  // deleted (the marks neither), and the page says so, naming the disk.
  RecordingScreen* page = open();
  advance(page, 12);
  RecordingScreenTestPeer::markMoment(page);
  plugin.dropCapture();
  run(RecordingScreenTestPeer::ensureCapturing(page));
  const QString first = RecordingScreenTestPeer::earlierSegments(page).value(0);
  const QString last = *RecordingScreenTestPeer::segmentPath(page);
  ASSERT_NE(first, last);
  advance(page, 12);
  plugin.stopLeavesTracks = true;
  run(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, RecordingOutcome::Saved) << "kept";
  EXPECT_EQ(shownMessage(page), l10n(page)->recordingKeptDiskFull());
  EXPECT_TRUE(logged("POST", "/api/meetings").empty()) << "no segment is sent without the last";
  const QString base = QFileInfo(recordingBase(first)).fileName();
  EXPECT_EQ(recordings(), (QStringList{base + "-p2.mic.pcm", base + "-p2.system.pcm", base + ".account.json",
                                       base + ".marks.json", QFileInfo(first).fileName()}));
  delete page;
}

// A recording cut short by a full disk is sent with the length of the audio kept, not the time
// the clock ran.
TEST_F(RecordingScreenTest, ARecordingCutShortIsSentWithTheLengthOfItsAudio) {
  plugin.cutShort = true;
  RecordingScreen* page = open();
  page->show();
  advance(page, 32);
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  ui::Dialog* dialog = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = page->window()->findChild<ui::Dialog*>()) != nullptr; }));
  answer(dialog, l10n(page)->saveWhatWeHave());
  ASSERT_TRUE(finishing.wait(30000).ok());
  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  std::string duration;
  for (const auto& part : upload->parts)
    if (part.name == "duration_sec") duration = part.value;
  EXPECT_EQ(duration, "10") << "the ten seconds in the WAV";
  delete page;
}

TEST_F(RecordingScreenTest, FinishWaitsForASegmentSwitchInProgress) {
  RecordingScreen* page = open();
  advance(page, 30);
  // The switch has stopped the first segment and is starting the second when Finish comes.
  apitest::Running<void> switching = switchHeldAtItsStart(page);
  ASSERT_TRUE(plugin.held);
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  qvtest::runQueued();  // Finish has come as far as it can
  EXPECT_TRUE(RecordingScreenTestPeer::switching(page));
  plugin.held->Success();
  plugin.held.reset();
  finishing.wait();
  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  int audioParts = 0;
  for (const auto& part : upload->parts) audioParts += part.filename.has_value();
  EXPECT_EQ(audioParts, 2) << "the segment stopped by the switch is sent too";
  delete page;
}

TEST_F(RecordingScreenTest, SelfModeSendsTheSelfTemplateAndFetchesNothing) {
  session->forgetTemplates();
  RecordingScreen::Options self;
  self.selfMode = true;
  RecordingScreen* page = open(self);
  advance(page, 5);
  run(RecordingScreenTestPeer::stopAndUpload(page));
  EXPECT_TRUE(logged("GET", "/api/templates").empty());
  EXPECT_TRUE(logged("GET", "/api/teams").empty());
  std::string templ;
  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  for (const auto& part : upload->parts)
    if (part.name == "template") templ = part.value;
  EXPECT_EQ(templ, "self");
  delete page;
}

TEST_F(RecordingScreenTest, TheUploadCarriesEveryChoiceOfThePage) {
  const auto team = run(api().teams().createTeam(QStringLiteral("Design")));
  ASSERT_TRUE(team.ok()) << apitest::describe(team.error);
  const QString teamId = team.value->id;
  session->keepTemplates(QList<qv::MeetingTemplate>{{"standup", "Stand-up"}});
  rememberProcessingOptions({QStringLiteral("German"), QStringLiteral("now")});

  apitest::Answers teams("GET", "/api/teams");
  RecordingScreen* page = open();
  ASSERT_TRUE(teams.waitFor(1));  // the chips are built from the team list
  RecordingScreenTestPeer::pickTeam(page, teamId);
  RecordingScreenTestPeer::pickTemplate(page, QStringLiteral("standup"));
  RecordingScreenTestPeer::toggleConsent(page);
  RecordingScreenTestPeer::titleField(page)->setText(QStringLiteral("Café review"));
  advance(page, 8);
  RecordingScreenTestPeer::markMoment(page);
  run(RecordingScreenTestPeer::stopAndUpload(page));
  EXPECT_EQ(Prefs::getString("record_team_id"), teamId);

  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  std::map<std::string, std::string> fields;
  for (const auto& part : upload->parts)
    if (!part.filename) fields[part.name] = part.value;
  EXPECT_EQ(fields["title"], "Café review");
  EXPECT_EQ(fields["team_id"], teamId.toStdString());
  EXPECT_EQ(fields["template"], "standup");
  EXPECT_EQ(fields["consent_noted"], "true");
  EXPECT_EQ(fields["output_language"], "German");
  EXPECT_EQ(fields["tier"], "now");
  EXPECT_EQ(fields["marks"], "[8]");
  delete page;
}

TEST_F(RecordingScreenTest, TheExitDialogCancelsDiscardsOrSaves) {
  const struct {
    QString (AppLocalizations::*button)() const;  // none: dismissed
    std::optional<RecordingOutcome> closedWith;
    bool uploaded;
  } cases[] = {{nullptr, std::nullopt, false},
               {&AppLocalizations::discard, RecordingOutcome::Discarded, false},
               {&AppLocalizations::stopAndSave, RecordingOutcome::Saved, true}};
  for (const auto& c : cases) {
    result.reset();
    svc().clearRequests();
    RecordingScreen* page = open();
    page->show();
    advance(page, 6);
    apitest::Running<void> exiting(RecordingScreenTestPeer::confirmExit(page));
    ui::Dialog* dialog = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = page->window()->findChild<ui::Dialog*>()) != nullptr; }));
    if (c.button)
      answer(dialog, (*l10n(page).*c.button)());
    else
      dialog->dismiss();
    exiting.wait();
    EXPECT_EQ(result, c.closedWith);
    EXPECT_EQ(!logged("POST", "/api/meetings").empty(), c.uploaded);
    if (!c.closedWith) {
      EXPECT_FALSE(RecordingScreenTestPeer::finishing(page)) << "the recording goes on";
      RecordingScreenTestPeer::tick(page);
      EXPECT_EQ(RecordingScreenTestPeer::elapsedSec(page), 7);
      run(RecordingScreenTestPeer::discard(page));
    }
    EXPECT_TRUE(recordings().isEmpty()) << recordings().join(",").toStdString();
    delete page;
  }
}

TEST_F(RecordingScreenTest, ARecordingCutShortIsFoundAtTheNextStart) {
  RecordingScreen* page = open();
  advance(page, 3);
  delete page;  // the process ends without finishing: the journal stays
  const auto orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->segments, 1);
  EXPECT_FALSE(orphan->recoverable) << "the first segment's WAV is written only at stop";
}

TEST_F(RecordingScreenTest, RenderingsWithABriefAndWhileUploading) {
  RecordingScreen::Options followUp;
  followUp.parentId = QStringLiteral("m1");
  followUp.parentTitle = QStringLiteral("Quarterly planning with the whole product group");
  followUp.brief =
      LastTimeBrief{{"Ship the beta in May", "Hire a designer", "Keep Fridays free", "Fourth"},
                    {"Draft the budget — Dana", "Book the offsite", "Send notes — Bo", "Call Ann", "Fifth"}};
  RecordingScreen* page = open(followUp);
  for (int i = 0; i < 20; ++i) RecordingScreenTestPeer::tick(page);
  qvtest::waitUntil([&] { return RecordingScreenTestPeer::levels(page).size() >= 3; }, 3000);
  qvtest::renderToPng(page, "recording_follow_up");

  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(1500), 1);
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::uploadProgress(page) > 0; }, 5000));
  qvtest::renderToPng(page, "recording_uploading");
  finishing.wait();
  delete page;
}

TEST(ProcessingOptionsSheetTest, StartsByItselfAfterItsCountdown) {
  Prefs::useTemporaryFile();
  QWidget window;
  window.resize(460, 900);
  window.show();
  auto* fresh = new ui::ResultSheet<ProcessingOptions>(&window);
  auto* counting = new ProcessingOptionsSheet({QStringLiteral("French"), QStringLiteral("now")}, 15);
  // The test counts the seconds itself: the sheet's own second timer must not add one while a slow
  // machine renders it.
  for (auto* timer : counting->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) timer->stop();
  fresh->setContent(counting);
  apitest::Running<std::optional<ProcessingOptions>> answer(fresh->exec());
  ASSERT_TRUE(qvtest::waitForAnimations());
  qvtest::renderToPng(&window, "processing_options_sheet");
  for (int i = 0; i < 14; ++i) ProcessingOptionsSheetTestPeer::tick(counting);
  EXPECT_EQ(ProcessingOptionsSheetTestPeer::left(counting), 1);
  EXPECT_FALSE(answer.wait(50).finished);
  ProcessingOptionsSheetTestPeer::tick(counting);  // the fifteenth second
  const auto& outcome = answer.wait();
  ASSERT_TRUE(outcome.ok());
  ASSERT_TRUE(outcome.value->has_value());
  EXPECT_EQ(**outcome.value, (ProcessingOptions{QStringLiteral("French"), QStringLiteral("now")}));
  EXPECT_FALSE(savedProcessingOptions()) << "nothing remembered without the box";
}

TEST(ProcessingOptionsSheetTest, NamesTheMeetingsOwnLanguageInWords) {
  Prefs::useTemporaryFile();
  const auto t = systemL10n();
  // "original" is how the meeting's own language is stored and sent; the sheet shows its words.
  for (const auto& [stored, shown] : {std::pair{QStringLiteral("original"), t->originalLanguage()},
                                      std::pair{QStringLiteral("German"), QStringLiteral("German")}}) {
    ProcessingOptionsSheet sheet({stored, QStringLiteral("now")}, 15);
    EXPECT_EQ(ProcessingOptionsSheetTestPeer::shownLanguage(&sheet), shown) << stored.toStdString();
  }

  // As the user meets it after a recording, in every look.
  qvtest::renderVariants(
      "processing_options_original",
      [] {
        auto* page = new QWidget;
        QTimer::singleShot(0, page, [page] {
          auto* sheet = new ui::ResultSheet<ProcessingOptions>(page);
          auto* content = new ProcessingOptionsSheet({QStringLiteral("original"), QStringLiteral("now")}, 15);
          // Rendered as it first shows: the countdown does not run on while the looks are drawn.
          for (auto* timer : content->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) timer->stop();
          sheet->setContent(content);
          spawn([](ui::ResultSheet<ProcessingOptions>* open) -> QCoro::Task<> { co_await open->exec(); }(sheet));
        });
        return page;
      },
      [](QWidget* page) {
        const ui::Overlay* layer = ui::Overlay::topmost(page->window());
        return layer && layer->isOpen() && qvtest::animationsDone();
      },
      [](QWidget* page) {
        EXPECT_TRUE(qvtest::shows(page->window(), l10n(page)->originalLanguage()));
        // The hint under "Process now" starts past the button, on the start side in either direction.
        auto* sheet = page->window()->findChild<ProcessingOptionsSheet*>();
        ASSERT_TRUE(sheet);
        const auto fromStart = [sheet](const QWidget* widget, const QRect& inside) {
          return qvtest::fromStartEdge(sheet, QRect(widget->mapTo(sheet, inside.topLeft()), inside.size()));
        };
        const QRadioButton* now = sheet->findChildren<QRadioButton*>().value(0);
        const QLabel* hint = nullptr;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
          if (label->text() == l10n(page)->processNowSubtitle()) hint = label;
        ASSERT_TRUE(now && hint);
        EXPECT_EQ(fromStart(hint, hint->contentsRect()) - fromStart(now, now->rect()), ui::metrics::choiceHintIndent);
      });
}

// The sheet and the language list it opens each start with the keyboard on a control a reader
// names: the sheet on its language row, the list on the language chosen. The list, which has no
// title on screen, is named by the question it answers, not by its first language.
TEST(ProcessingOptionsSheetTest, OpensOnANamedControlAndNamesItsLanguageListByItsQuestion) {
  Prefs::useTemporaryFile();
  const auto t = systemL10n();
  QWidget window;
  window.resize(460, 900);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* sheet = new ui::ResultSheet<ProcessingOptions>(&window);
  auto* content = new ProcessingOptionsSheet({QStringLiteral("Spanish"), QStringLiteral("now")}, 15);
  for (auto* timer : content->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) timer->stop();
  sheet->setContent(content);
  apitest::Running<std::optional<ProcessingOptions>> answer(sheet->exec());
  const auto nameOf = [](QObject* object) {
    QAccessibleInterface* described = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return described ? described->text(QAccessible::Name) : QString();
  };
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && content->isAncestorOf(focus));
  EXPECT_TRUE(nameOf(focus).startsWith(t->minutesLanguage())) << nameOf(focus).toStdString();

  QTest::keyClick(focus, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::Overlay::topmost(&window) != sheet; }));
  ui::Overlay* list = ui::Overlay::topmost(&window);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(nameOf(list), t->languageAskTitle());
  focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && list->isAncestorOf(focus));
  EXPECT_TRUE(nameOf(focus).startsWith(QStringLiteral("Spanish"))) << nameOf(focus).toStdString();

  QTest::keyClick(focus, Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::Overlay::topmost(&window) == sheet; }));
  sheet->dismiss();
  EXPECT_TRUE(answer.wait().ok());
}

// The whole road on the real capture plugin (synthetic device): Record, a few seconds, Finish,
// and a meeting at the service that turns ready.
class RecordingEndToEnd : public RecordingFixture {
 protected:
  void SetUp() override {
    RecordingFixture::SetUp();
    auto synthetic = std::make_unique<kestrune::SyntheticBackend>(kestrune::SystemClock());
    backend = synthetic.get();
    kestrune::KestrunePlugin::RegisterWithRegistrar(registrar.get(), std::move(synthetic), kestrune::SystemClock(),
                                                    kestrune::PlatformHooks{});
  }
  void TearDown() override {
    registrar.reset();
    RecordingFixture::TearDown();
  }

  std::unique_ptr<engine::PluginRegistrar> registrar =
      std::make_unique<engine::PluginRegistrar>("KestrunePluginCApi", messenger.get(), runner.get());
  kestrune::SyntheticBackend* backend = nullptr;  // the plugin's, while the registrar lives
};

TEST_F(RecordingEndToEnd, ARecordingBecomesAMeetingAtTheService) {
  std::optional<RecordingOutcome> closed;
  auto* page = new RecordingScreen;
  recordClose(page, closed);
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 10000))
      << "the clock runs";
  EXPECT_FALSE(RecordingScreenTestPeer::levels(page).isEmpty()) << "levels arrive from the plugin";
  RecordingScreenTestPeer::titleField(page)->setText(QStringLiteral("Synthetic stand-up"));
  run(RecordingScreenTestPeer::stopAndUpload(page), 30000);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(*closed, RecordingOutcome::Saved);

  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  ASSERT_FALSE(upload->meetingId.empty());
  std::uint64_t audioBytes = 0;
  for (const auto& part : upload->parts)
    if (part.filename) audioBytes += part.size;
  EXPECT_GT(audioBytes, 44u + 2 * 16000u * 2) << "at least two seconds of 16 kHz audio";

  const QString id = QString::fromStdString(upload->meetingId);
  QString status;  // as the service sent it
  ASSERT_TRUE(qvtest::waitUntil(
      [&] {
        const auto meeting = run(api().meetings().getMeeting(id));
        status = meeting.ok() ? meeting.value->raw.value("status").toString() : QString();
        return meeting.ok() && meeting.value->status == qv::MeetingStatus::Ready;
      },
      10000))
      << status.toStdString();
  EXPECT_EQ(run(api().meetings().getMeeting(id)).value->title, QStringLiteral("Synthetic stand-up"));
  delete page;
}

// A device slow to open (1.5 s) keeps the start of a page in the plugin while the user leaves that
// page, by any way off it, and presses Record again at once: the new page waits until what the
// left one began is stopped, then records for real, and its own audio reaches the service.
TEST_F(RecordingEndToEnd, RecordAgainRightAfterLeavingAPageThatWasStartingRecordsForReal) {
  kestrune::SyntheticDevice slow;
  slow.openDelayMs = 1500;
  backend->Set(kestrune::Flow::render, slow);
  enum class Leave { CloseButton, Escape, Finish };
  for (const Leave leave : {Leave::CloseButton, Leave::Escape, Leave::Finish}) {
    SCOPED_TRACE(int(leave));
    Navigator navigator;
    navigator.setRoot(new QWidget);
    navigator.resize(460, 900);
    navigator.show();
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    const auto t = l10n(&navigator);

    apitest::Running<RecordingOutcome> first(openRecordingScreen(&navigator));
    RecordingScreen* left = RecordingScreen::active(&navigator);
    ASSERT_TRUE(left);
    // The start is in the plugin: the tracks are made, and the device is still opening.
    ASSERT_TRUE(qvtest::waitUntil([&] { return startIsInThePlugin(left); }));
    ASSERT_FALSE(RecordingScreenTestPeer::started(left));
    EXPECT_TRUE(qvtest::shows(left, t->recordingStartingHint()));
    switch (leave) {
      case Leave::CloseButton: {
        ui::IconButton* close = nullptr;
        for (auto* button : left->findChildren<ui::IconButton*>())
          if (button->accessibleName() == t->cancel() || button->toolTip() == t->cancel()) close = button;
        ASSERT_TRUE(close);
        close->click();
        break;
      }
      case Leave::Escape:
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : left, Qt::Key_Escape);
        break;
      case Leave::Finish: {
        ui::Button* finish = qvtest::buttonWithText(left, t->finish());
        ASSERT_TRUE(finish);
        finish->click();
        break;
      }
    }
    const auto& leftClosed = first.wait(3000);
    ASSERT_TRUE(leftClosed.finished) << "the page goes at once";
    EXPECT_EQ(*leftClosed.value, RecordingOutcome::Discarded);

    apitest::Running<RecordingOutcome> second(openRecordingScreen(&navigator));
    RecordingScreen* page = RecordingScreen::active(&navigator);
    ASSERT_TRUE(page);
    ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 20000));
    const QString recorded = *RecordingScreenTestPeer::segmentPath(page);
    run(RecordingScreenTestPeer::stopAndUpload(page), 30000);
    const auto& closed = second.wait(30000);
    ASSERT_TRUE(closed.finished);
    EXPECT_EQ(*closed.value, RecordingOutcome::Saved) << shownMessage(&navigator).toStdString();
    const auto upload = svc().lastUpload();
    ASSERT_TRUE(upload);
    QStringList names;
    std::uint64_t audioBytes = 0;
    for (const auto& part : upload->parts) {
      if (!part.filename) continue;
      names << QString::fromStdString(*part.filename);
      audioBytes += part.size;
    }
    EXPECT_EQ(names, QStringList{QFileInfo(recorded).fileName()}) << "the new page's recording";
    EXPECT_GT(audioBytes, 44u + 16000u * 2) << "a second of its audio at least";
    EXPECT_TRUE(QDir(recordingsFolder()).entryList(QDir::Files).isEmpty())
        << QDir(recordingsFolder()).entryList(QDir::Files).join(",").toStdString();
  }
}

// A double click on Finish with the processing options remembered: the first click sends the
// recording and the page closes at once, and the second, 80 or 200 ms later in the pointer's own
// time, lands where Record stands on the page below. It was aimed at Finish: no recording starts.
// A click of the user's own after the double click records as ever.
TEST_F(RecordingEndToEnd, ADoubleClickOnFinishStartsNoSecondRecording) {
  Navigator navigator;
  // The window of its own carries the test's services, as every window of the app does.
  AppContext::install(&navigator, AppContext::of(&appWindow));
  auto* home = new QWidget;
  auto* record = new ui::Button(QStringLiteral("Record meeting"), ui::Button::Variant::Filled, home);
  navigator.setRoot(home);
  navigator.resize(460, 900);
  navigator.show();
  navigator.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
  const auto t = l10n(&navigator);
  int records = 0;
  std::optional<apitest::Running<RecordingOutcome>> recorded;
  QObject::connect(record, &ui::Button::clicked, &navigator, [&] {
    ++records;
    recorded.emplace(openRecordingScreen(&navigator));
  });
  QWindow* pointer = navigator.windowHandle();
  const ulong interval = ulong(QApplication::doubleClickInterval());
  ASSERT_GT(interval, 200u) << "both clicks are a double click on this platform";
  // A click as the platform delivers it: pressed at `at` in the pointer's own clock, released 1 ms later.
  const auto clickAt = [&](QPoint at, ulong time) {
    QTest::lastMouseTimestamp = time - 1;
    QTest::mousePress(pointer, Qt::LeftButton, {}, at, 1);
    QTest::mouseRelease(pointer, Qt::LeftButton, {}, at, 1);
  };

  for (const ulong gap : {80ul, 200ul}) {
    SCOPED_TRACE(gap);
    apitest::Running<RecordingOutcome> first(openRecordingScreen(&navigator));
    RecordingScreen* page = RecordingScreen::active(&navigator);
    ASSERT_TRUE(page);
    ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 15000));
    ui::Button* finish = qvtest::buttonWithText(page, t->finish());
    ASSERT_TRUE(finish);
    // Record stands on the page below where Finish stands on the recording page.
    record->setGeometry(QRect(home->mapFrom(&navigator, finish->mapTo(&navigator, QPoint(0, 0))), finish->size()));
    const QPoint onFinish = finish->mapTo(&navigator, finish->rect().center());
    const ulong at = QTest::lastMouseTimestamp + 10 * interval;  // a sequence of its own

    clickAt(onFinish, at);
    const auto& closed = first.wait(30000);
    ASSERT_TRUE(closed.finished) << "the page goes once the recording is sent";
    EXPECT_EQ(*closed.value, RecordingOutcome::Saved);
    ASSERT_EQ(navigator.currentWidget(), home);
    ASSERT_TRUE(record->geometry().contains(home->mapFrom(&navigator, onFinish)));
    clickAt(onFinish, at + gap);
    QCoreApplication::processEvents();
    EXPECT_EQ(records, 0) << "the second click of the double click pressed Record";
    EXPECT_EQ(RecordingScreen::active(&navigator), nullptr);
    EXPECT_EQ(navigator.depth(), 1);

    clickAt(onFinish, at + gap + interval + 50);
    ASSERT_EQ(records, 1) << "a click of its own records";
    RecordingScreen* another = RecordingScreen::active(&navigator);
    ASSERT_TRUE(another);
    run(RecordingScreenTestPeer::discard(another));
    ASSERT_TRUE(recorded->wait().finished);
    records = 0;
    recorded.reset();
  }
}

// The account that makes a recording is written beside it as capture starts. Cut off before its
// upload (the program ended while the page recorded), it stays that account's: when that account's
// token is refused at the next start and another account signs in, the recording waits for its own
// account instead of going into the one shown.
TEST_F(RecordingEndToEnd, ARecordingCutOffBeforeItsUploadStaysWithTheAccountThatMadeIt) {
  const QString adaEmail = QStringLiteral("ada@example.com");
  const QString ada = signIn(adaEmail);
  auto* page = new RecordingScreen;
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 1; }, 15000));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  const std::optional<RecordingOwner> owner = recordingOwner(first);
  ASSERT_TRUE(owner) << "written as capture started";
  EXPECT_EQ(owner->userId, ada);
  EXPECT_EQ(owner->email, adaEmail);
  EXPECT_FALSE(owner->anonymous);
  // The program ends: the page never finishes, and the plugin ends the capture as the engine goes.
  delete page;
  registrar.reset();

  svc().revokeAllTokens();
  run(api().account().getMe());  // refused: the device goes on under its anonymous identity
  const QString bob = signIn(QStringLiteral("bob@example.com"));
  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());
  const QStringList drafts = pendingDrafts(draftsFolder());
  ASSERT_EQ(drafts, QStringList{first});
  // As the home screen does with the drafts it lists for the account it shows.
  claimRecordings(drafts, RecordingOwner{bob, QStringLiteral("bob@example.com")});
  ASSERT_TRUE(recordingOwner(first));
  EXPECT_EQ(recordingOwner(first)->userId, ada);
  EXPECT_EQ(sendRight(readOwnerRecord(first), RecordingSender{bob, false}), SendRight::Wait);
}

// Made under the device's anonymous identity, a recording goes with the account that signs in
// while it still runs, as that identity's finished recordings do.
TEST_F(RecordingEndToEnd, AnAccountThatSignsInWhileARecordingRunsTakesItOver) {
  auto* page = new RecordingScreen;
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::started(page); }, 15000));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  ASSERT_TRUE(recordingOwner(first));
  EXPECT_TRUE(recordingOwner(first)->anonymous);
  const QString ada = signIn(QStringLiteral("ada@example.com"));
  ASSERT_TRUE(recordingOwner(first));
  EXPECT_EQ(recordingOwner(first)->userId, ada);
  EXPECT_FALSE(recordingOwner(first)->anonymous);
  run(RecordingScreenTestPeer::discard(page), 30000);
  EXPECT_TRUE(QDir(recordingsFolder()).entryList(QDir::Files).isEmpty())
      << "discarded, owner's file included: "
      << QDir(recordingsFolder()).entryList(QDir::Files).join(",").toStdString();
  delete page;
}

// The WAV cannot be written at Finish though the disk has room (here its temporary name is taken
// by a folder, as a read-only folder or a file another program holds refuses it): the page says
// that the file could not be written, not that the disk is full, and keeps the recording, which the
// next start finishes once the way is clear.
TEST_F(RecordingEndToEnd, AWavThatCannotBeWrittenAtFinishIsKeptAndToldForWhatFailed) {
  std::optional<RecordingOutcome> closed;
  auto* page = new RecordingScreen;
  page->resize(460, 900);
  page->show();
  recordClose(page, closed);
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 15000));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  const QString blocked = first + ".part";
  ASSERT_TRUE(QDir().mkpath(blocked));
  run(RecordingScreenTestPeer::stopAndUpload(page), 30000);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(*closed, RecordingOutcome::Saved) << "kept";
  EXPECT_EQ(shownMessage(page), l10n(page)->recordingKeptNotWritten());
  qvtest::renderVariants(page, "recording_kept_not_written");
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  EXPECT_TRUE(QFileInfo::exists(recordingBase(first) + ".system.pcm")) << "the tracks stay";
  EXPECT_TRUE(recordingOwner(first)) << "and the account they belong to";
  delete page;

  ASSERT_TRUE(QDir(blocked).removeRecursively());
  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());
  EXPECT_EQ(pendingDrafts(draftsFolder()), QStringList{first});
  EXPECT_GE(wavSeconds(first), 2.5);
}

// What the user typed and chose for a recording is beside it before Finish stops the capture: a WAV
// that cannot be written then keeps the recording for the next start, which sends it with its name,
// its template and its marks.
TEST_F(RecordingEndToEnd, ARecordingWhoseFinishFailedIsSentLaterWithItsNameTemplateAndMarks) {
  signIn(QStringLiteral("ada@example.com"));
  std::optional<RecordingOutcome> closed;
  auto* page = new RecordingScreen;
  recordClose(page, closed);
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 15000));
  RecordingScreenTestPeer::markMoment(page);
  RecordingScreenTestPeer::pickTemplate(page, QStringLiteral("standup"));
  RecordingScreenTestPeer::titleField(page)->setText(QStringLiteral("Board: Q3 plan"));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  const QString blocked = first + ".part";
  ASSERT_TRUE(QDir().mkpath(blocked));
  run(RecordingScreenTestPeer::stopAndUpload(page), 30000);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(*closed, RecordingOutcome::Saved) << "kept";
  EXPECT_TRUE(logged("POST", "/api/meetings").empty());
  delete page;

  ASSERT_TRUE(QDir(blocked).removeRecursively());
  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());
  const QStringList drafts = pendingDrafts(draftsFolder());
  ASSERT_EQ(drafts, QStringList{first});
  svc().clearRequests();
  const auto sent = run(sendDraftsNow(&appWindow, drafts));
  ASSERT_TRUE(sent.ok());
  EXPECT_TRUE(*sent.value);
  const auto uploads = logged("POST", "/api/meetings");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(formField(uploads[0].body, "title"), "Board: Q3 plan");
  EXPECT_EQ(formField(uploads[0].body, "template"), "standup");
  EXPECT_EQ(formField(uploads[0].body, "marks"), "[3]");
}

// The owner's file of a recording cannot be written as its capture starts (here a folder stands
// where it goes): the page says so, naming the folder, and the page that `blocked` receives goes
// on recording. `first` receives the recording's first segment.
class OwnerNotWritten : public RecordingEndToEnd {
 protected:
  RecordingScreen* startBlocked(QString& first) {
    // The device opens slowly, so that the folder is in the way before the start is confirmed.
    kestrune::SyntheticDevice slow;
    slow.openDelayMs = 1000;
    backend->Set(kestrune::Flow::render, slow);
    auto* page = new RecordingScreen;
    page->resize(460, 900);
    page->show();
    EXPECT_TRUE(qvtest::waitUntil([&] { return startIsInThePlugin(page); }));
    first = RecordingScreenTestPeer::segmentPath(page).value_or(QString());
    blocker = ownerFileOf(first);
    EXPECT_TRUE(QDir().mkpath(blocker));
    EXPECT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::started(page); }, 15000));
    const QString folder = isolate(QDir::toNativeSeparators(QFileInfo(first).absolutePath()));
    EXPECT_EQ(shownMessage(page), l10n(page)->recordingOwnerNotSaved(folder)) << "told, naming the folder";
    return page;
  }
  QString blocker;
};

// Written again once the way is clear, at the next change of the name.
TEST_F(OwnerNotWritten, IsToldAndWrittenWithTheNameOnceItCanBe) {
  const QString ada = signIn(QStringLiteral("ada@example.com"));
  QString first;
  RecordingScreen* page = startBlocked(first);
  EXPECT_FALSE(recordingOwner(first));
  ASSERT_TRUE(QDir(blocker).removeRecursively());
  RecordingScreenTestPeer::titleField(page)->setText(QStringLiteral("Weekly"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return recordingOwner(first).has_value(); }, 5000));
  EXPECT_EQ(recordingOwner(first)->userId, ada);
  EXPECT_EQ(recordingOwner(first)->title, QStringLiteral("Weekly"));
  run(RecordingScreenTestPeer::discard(page), 30000);
  delete page;
  EXPECT_TRUE(QDir(recordingsFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(prefs::recordingOwnersDue.get().isEmpty()) << "nothing due for a recording that is gone";
}

// Cut off while the file could still not be written: the recording's owner cannot be told, so
// neither the account that signs in after the token was refused nor any other takes it; it is sent
// only when the user says whose it is. A recording from before these files (none was ever due)
// still goes to the first account that lists it.
TEST_F(OwnerNotWritten, ARecordingCutOffWithoutItIsNeverHandedOnSilently) {
  signIn(QStringLiteral("ada@example.com"));
  QString first;
  RecordingScreen* page = startBlocked(first);
  delete page;
  registrar.reset();  // the program ends while the page records
  ASSERT_TRUE(QDir(blocker).removeRecursively());
  const QString older = QFileInfo(first).dir().filePath(QStringLiteral("1600000000000.wav"));
  {
    QFile wav(older);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(apitest::wavBytes(44 + 4 * 32000));
  }

  svc().revokeAllTokens();
  run(api().account().getMe());  // refused: the device goes on under its anonymous identity
  const QString bob = signIn(QStringLiteral("bob@example.com"));
  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());
  const QStringList drafts = pendingDrafts(draftsFolder());
  ASSERT_EQ(drafts, (QStringList{first, older}));
  // As the home screen does with the drafts it lists for the account it shows.
  claimRecordings(drafts, RecordingOwner{bob, QStringLiteral("bob@example.com")});
  EXPECT_EQ(readOwnerRecord(first).state, OwnerRecord::State::Unreadable);
  EXPECT_EQ(sendRight(readOwnerRecord(first), RecordingSender{bob, false}), SendRight::Ask);
  EXPECT_EQ(draftsAskingFirst(drafts), QStringList{first});
  ASSERT_TRUE(recordingOwner(older));
  EXPECT_EQ(recordingOwner(older)->userId, bob);
  svc().clearRequests();
  const auto sent = run(sendDraftsNow(&appWindow, drafts));
  ASSERT_TRUE(sent.ok());
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 1u) << "the older one only";
  EXPECT_EQ(pendingDrafts(draftsFolder()), QStringList{first});
}

// A device slower than the capture's 4-s start limit: the recording page that was starting closes,
// left by the user or by its failed start, and Record is pressed again at once. The left page's
// failure is never told on the new page, which tells only its own state (here: recording).
TEST_F(RecordingEndToEnd, ALeftPagesStartFailureIsNotToldOnTheNextPage) {
  enum class Closed { ByTheUser, ByItsFailure };
  for (const Closed how : {Closed::ByTheUser, Closed::ByItsFailure}) {
    SCOPED_TRACE(int(how));
    kestrune::SyntheticDevice slow;
    slow.openDelayMs = 4500;
    backend->Set(kestrune::Flow::render, slow);
    Navigator navigator;
    navigator.setRoot(new QWidget);
    navigator.resize(460, 900);
    navigator.show();
    const auto t = l10n(&navigator);

    apitest::Running<RecordingOutcome> first(openRecordingScreen(&navigator));
    RecordingScreen* left = RecordingScreen::active(&navigator);
    ASSERT_TRUE(left);
    ASSERT_TRUE(qvtest::waitUntil([&] { return startIsInThePlugin(left); }));
    QStringList refusals{t->couldNotStartAudioDevice(), t->couldNotStartRecording()};
    if (how == Closed::ByTheUser) {
      run(RecordingScreenTestPeer::confirmExit(left));
      ASSERT_TRUE(first.wait(3000).finished) << "the page goes at once";
    } else {
      ASSERT_TRUE(first.wait(15000).finished);
      const QString told = shownMessage(&navigator);
      EXPECT_TRUE(refusals.contains(told)) << "told where the user is left: " << told.toStdString();
    }
    backend->Set(kestrune::Flow::render, kestrune::SyntheticDevice{});

    apitest::Running<RecordingOutcome> second(openRecordingScreen(&navigator));
    RecordingScreen* page = RecordingScreen::active(&navigator);
    ASSERT_TRUE(page);
    QStringList shown;
    ASSERT_TRUE(qvtest::waitUntil(
        [&] {
          if (const QString text = shownMessage(&navigator); !text.isEmpty() && !shown.contains(text)) shown << text;
          return RecordingScreenTestPeer::elapsedSec(page) >= 1;
        },
        20000));
    for (const QString& refusal : refusals) EXPECT_FALSE(shown.contains(refusal)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(qvtest::shows(page, t->meetingListeningHint()));
    run(RecordingScreenTestPeer::discard(page), 30000);
    EXPECT_TRUE(second.wait(30000).finished);
  }
}

TEST_F(RecordingScreenTest, ASecondRecordRequestBringsTheRunningRecorderForward) {
  Navigator navigator;
  navigator.setRoot(new QWidget);
  apitest::Running<RecordingOutcome> first(openRecordingScreen(&navigator));
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreen::active(&navigator) && plugin.recording; }));
  RecordingScreen* running = RecordingScreen::active(&navigator);
  navigator.setCurrentIndex(0);  // the user went back to the home page meanwhile

  const auto second = run(openRecordingScreen(&navigator));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second.value, RecordingOutcome::NoValue);
  EXPECT_EQ(navigator.currentWidget(), running);
  EXPECT_EQ(navigator.depth(), 2) << "no second recorder";
  EXPECT_EQ(plugin.started.size(), 1) << "capture was not restarted";

  run(RecordingScreenTestPeer::discard(running));
  const auto& closed = first.wait();
  ASSERT_TRUE(closed.ok());
  EXPECT_EQ(*closed.value, RecordingOutcome::Discarded);
}

TEST_F(RecordingScreenTest, APageThatGoesWhileCaptureStartsLeavesNothingRunning) {
  plugin.holdStarts = true;
  auto* page = new RecordingScreen;
  ASSERT_TRUE(qvtest::waitUntil([&] { return plugin.held != nullptr; }));
  delete page;
  plugin.held->Success();
  plugin.held.reset();
  EXPECT_TRUE(qvtest::waitUntil([&] { return !plugin.session; })) << "capture stopped";
  qvtest::waitUntil([&] { return !Prefs::contains("live_recording") && recordings().isEmpty(); });
  qvtest::runQueued();
  EXPECT_FALSE(Prefs::contains("live_recording"));
  EXPECT_TRUE(recordings().isEmpty()) << recordings().join(",").toStdString();
  EXPECT_FALSE(session->recording());
}

TEST_F(RecordingScreenTest, FinishWhileCaptureStartsEndsCleanly) {
  plugin.holdStarts = true;
  auto* page = new RecordingScreen;
  page->resize(460, 900);
  recordClose(page, result);
  ASSERT_TRUE(qvtest::waitUntil([&] { return plugin.held != nullptr; }));
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  plugin.held->Success();
  plugin.held.reset();
  ASSERT_TRUE(finishing.wait().ok());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, RecordingOutcome::Discarded) << "nothing was recorded";
  qvtest::waitUntil([&] { return !plugin.session; });  // the start's answer came after the page went
  EXPECT_FALSE(plugin.session) << "what started was stopped";
  // The stopped start's files go once its stop has answered.
  qvtest::waitUntil([&] { return !Prefs::contains("live_recording") && recordings().isEmpty(); });
  EXPECT_FALSE(Prefs::contains("live_recording"));
  EXPECT_TRUE(recordings().isEmpty()) << recordings().join(",").toStdString();
  // Time itself is what is tested: a second passes, and a clock that had started would have counted it.
  qvtest::settle(1200);
  EXPECT_EQ(RecordingScreenTestPeer::elapsedSec(page), 0) << "no clock started";
  bool startMessage = false;
  for (auto* label : page->findChildren<QLabel*>())
    startMessage |= label->text() == l10n(page)->couldNotStartRecording();
  EXPECT_FALSE(startMessage);
  delete page;
}

TEST_F(RecordingScreenTest, APageThatGoesDuringASwitchOrTheUploadLeavesTheRecordingIntact) {
  {
    RecordingScreen* page = open();
    advance(page, 10);
    apitest::Running<void> switching = switchHeldAtItsStart(page);
    ASSERT_TRUE(plugin.held);
    delete page;
    plugin.held->Success();
    plugin.held.reset();
    EXPECT_TRUE(switching.wait().ok());
    plugin.holdStarts = false;
    result.reset();
  }
  // The upload goes on without the page; once it has succeeded the files go.
  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(800), 1);
  RecordingScreen* page = open();
  advance(page, 10);
  RecordingScreenTestPeer::markMoment(page);
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("POST", "/api/meetings").empty(); }));
  delete page;
  EXPECT_TRUE(finishing.wait().ok());
  ASSERT_TRUE(svc().lastUpload());
  // Only the segment that the first page's switch finished stays, as a draft, with the account it
  // belongs to (beside the raw tracks of the segment that switch started, which nothing stopped).
  const auto kept = [&] { return recordings().filter(QRegularExpression("\\.(wav|account\\.json)$")); };
  EXPECT_TRUE(qvtest::waitUntil([&] { return kept().size() == 2; })) << recordings().join(",").toStdString();
}

TEST_F(RecordingEndToEnd, ADiskThatFillsKeepsWhatWasWrittenAndTellsTheUser) {
  svc().forceResponse("POST", "/api/meetings", 500, R"({"error":"down"})");
  // Files may grow to 200,000 bytes: each raw track (64,000 bytes a second) is cut after 3.125 s,
  // while the WAV of that much (100,044 bytes) still fits.
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of the files one process writes";
#else
  FileSizeLimit limit(200000);
  ASSERT_TRUE(limit.set());

  std::optional<RecordingOutcome> closed;
  auto* page = new RecordingScreen;
  page->resize(460, 900);
  page->show();
  recordClose(page, closed);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] {
        return RecordingScreenTestPeer::segmentPath(page).has_value() && RecordingScreenTestPeer::elapsedSec(page) >= 1;
      },
      15000));
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  // The user hears of it while recording, as soon as the track reaches the limit.
  const QString track = recordingBase(first) + ".system.pcm";
  ASSERT_TRUE(qvtest::waitUntil([&] { return QFileInfo(track).size() >= 200000; }, 15000));
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::storageFull(page); }))
      << "the failed write is reported at once";
  auto t = l10n(page);
  EXPECT_EQ(shownMessage(page), t->storageFullWhileRecording());
  EXPECT_FALSE(RecordingScreenTestPeer::finishing(page)) << "the recording goes on until the user finishes it";

  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 6; }, 15000));
  apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  ui::Dialog* dialog = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = page->window()->findChild<ui::Dialog*>()) != nullptr; }, 15000))
      << "the user is told that part was not captured";
  limit.lift();
  QStringList texts;
  for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(t->partNotCapturedTitle()));
  EXPECT_TRUE(texts.contains(t->storageFullWhileRecording())) << "storage ran out, not the microphone";

  const double seconds = wavSeconds(first);
  EXPECT_NEAR(seconds, 3.125, 0.01) << "a WAV of what was written before the disk filled";
  EXPECT_FALSE(QFileInfo::exists(recordingBase(first) + ".system.pcm")) << "the tracks went into the WAV";

  answer(dialog, t->saveWhatWeHave());
  ASSERT_TRUE(finishing.wait(30000).ok());
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(*closed, RecordingOutcome::Saved);
  EXPECT_TRUE(QFileInfo::exists(first)) << "kept as a draft after the failed upload";
  delete page;
#endif
}

TEST_F(RecordingEndToEnd, ADiskAlreadyFullRefusesToRecordAndLeavesNoTracks) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no limit on the size of the files one process writes";
#else
  std::optional<RecordingOutcome> closed;
  RecordingScreen* page = nullptr;
  {
    // Room for small files, not for a second of a track.
    FileSizeLimit limit(32768);
    ASSERT_TRUE(limit.set());
    page = new RecordingScreen;
    recordClose(page, closed);
    qvtest::waitUntil([&] { return closed.has_value(); }, 15000);
  }
  if (!closed) {
    run(RecordingScreenTestPeer::discard(page));
    delete page;
    FAIL() << "the page went on \"Listening\" over tracks that hold nothing";
  }
  EXPECT_EQ(*closed, RecordingOutcome::Discarded);
  EXPECT_EQ(shownMessage(page), l10n(page)->couldNotStartNoRoom()) << "the disk, not the microphone";
  EXPECT_EQ(RecordingScreenTestPeer::elapsedSec(page), 0);
  EXPECT_FALSE(Prefs::contains("live_recording"));
  EXPECT_TRUE(QDir(recordingsFolder()).entryList(QDir::Files).isEmpty())
      << QDir(recordingsFolder()).entryList(QDir::Files).join(",").toStdString();
  delete page;
#endif
}

TEST_F(RecordingEndToEnd, AKilledRecordingIsMixedAtTheNextStart) {
  const QString folder = recordingsFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString first = firstSegmentPath(folder, 1718000000000);
  markRecordingStarted(first);  // as the page writes it once capture runs
  QProcess program;
  const auto recorded = recording_program::recordThenKill(program, first, 2500);
  ASSERT_GT(recorded.atLeast, 0);
  ASSERT_TRUE(QFileInfo::exists(recordingBase(first) + ".system.pcm"));
  ASSERT_FALSE(QFileInfo::exists(first));

  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());
  const double mixed = wavSeconds(first);
  EXPECT_GT(mixed, recorded.atLeast - 1.0) << "at most a second lost of at least " << recorded.atLeast << " s";
  EXPECT_LT(mixed, recorded.atMost + 0.2) << "recorded for at most " << recorded.atMost << " s";
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(first).fileName()}) << "tracks removed";
  const auto orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_TRUE(orphan->recoverable);
}

TEST_F(RecordingScreenTest, AJournalThatCannotBeSavedIsReportedAtTheStart) {
  makePreferencesUnwritable();
  RecordingScreen* page = open();
  EXPECT_EQ(shownMessage(page), l10n(page)->crashProtectionNotSaved()) << "what is at stake";
  EXPECT_FALSE(RecordingScreenTestPeer::finishing(page)) << "the recording goes on";
  run(RecordingScreenTestPeer::discard(page));
  delete page;
}

TEST_F(RecordingEndToEnd, TracksThatNoJournalNamesAreMixedIntoADraftAtTheNextStart) {
  const QString folder = recordingsFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString first = firstSegmentPath(folder, 1718000000000);
  makePreferencesUnwritable();
  EXPECT_FALSE(markRecordingStarted(first)) << "a journal that did not reach the disk says so";
  QProcess program;
  const auto recorded = recording_program::recordThenKill(program, first, 2500);
  ASSERT_GT(recorded.atLeast, 0);
  ASSERT_TRUE(QFileInfo::exists(recordingBase(first) + ".system.pcm"));

  Prefs::useTemporaryFile();  // the next start finds what reached the disk: no journal
  ASSERT_FALSE(journalRecordingPath());
  ASSERT_TRUE(run(recoverInterruptedRecording()).ok());
  const double mixed = wavSeconds(first);
  EXPECT_GT(mixed, recorded.atLeast - 1.0) << "at most a second lost of at least " << recorded.atLeast << " s";
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(first).fileName()})
      << "a WAV, which the home screen lists as a draft, and no tracks";
}

TEST_F(RecordingScreenTest, TheUploadPageCanBeLeftWhileTheServiceStalls) {
  for (const bool closeButton : {false, true}) {
    SCOPED_TRACE(closeButton ? "close button" : "Escape");
    result.reset();
    svc().delay("POST", "/api/meetings", std::chrono::milliseconds(3000), 1);
    // The page in a window of its own, as in the navigator: a key reaches the focused widget, or
    // the window when nothing on the page has the focus.
    QWidget window;
    window.resize(460, 900);
    RecordingScreen* page = open();
    page->setParent(&window);
    page->resize(window.size());
    window.show();
    page->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    advance(page, 10);
    RecordingScreenTestPeer::markMoment(page);
    apitest::Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
    ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::uploading(page); }));
    if (closeButton) {
      ui::IconButton* close = nullptr;
      for (auto* button : page->findChildren<ui::IconButton*>())
        if (button->accessibleName() == l10n(page)->cancel() || button->toolTip() == l10n(page)->cancel())
          close = button;
      ASSERT_TRUE(close);
      close->click();
    } else {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
    }
    ASSERT_TRUE(result.has_value()) << "the page closes at once";
    EXPECT_EQ(*result, RecordingOutcome::Saved) << "kept as a draft";
    EXPECT_TRUE(ui::MessageBar::current(&window) &&
                ui::MessageBar::current(&window)->text() == l10n(page)->uploadGoesOn())
        << "the message says the upload goes on";
    EXPECT_FALSE(finishing.wait(0).finished) << "the upload is still waiting for the service";
    EXPECT_EQ(recordings().size(), 3) << "the WAV, its marks and its account stay: "
                                      << recordings().join(",").toStdString();
    const QString main = folders.filePath("documents/recordings/" + recordings().filter(".wav").first());
    delete page;
    EXPECT_TRUE(session->uploads().contains(main))
        << "listed as running: the draft's row shows it, and a tap does not send it a second time";

    // The stalled upload gets through after all: the draft goes, as after any upload.
    ASSERT_TRUE(finishing.wait(30000).ok());
    EXPECT_FALSE(session->uploads().contains(main));
    EXPECT_TRUE(recordings().isEmpty()) << recordings().join(",").toStdString();
  }
}

TEST_F(RecordingEndToEnd, TheFilesOfARecordingAreTheUsersAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX file modes";
#else
  const mode_t umaskBefore = ::umask(022);
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  svc().forceResponse("POST", "/api/meetings", 500, R"({"error":"down"})");
  auto* page = new RecordingScreen;
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 10000));
  RecordingScreenTestPeer::markMoment(page);
  const QString first = *RecordingScreenTestPeer::segmentPath(page);
  EXPECT_EQ(mode(recordingsFolder()), 0700);
  EXPECT_EQ(mode(recordingBase(first) + ".system.pcm"), 0600);
  EXPECT_EQ(mode(recordingBase(first) + ".mic.pcm"), 0600);
  EXPECT_EQ(mode(marksFileOf(first)), 0600);
  run(RecordingScreenTestPeer::stopAndUpload(page), 30000);
  EXPECT_EQ(mode(first), 0600) << "the draft's WAV";
  EXPECT_EQ(mode(marksFileOf(first)), 0600);
  delete page;
  ::umask(umaskBefore);
#endif
}

TEST_F(RecordingScreenTest, TheLayoutAtDesktopSizes) {
  QList<qv::MeetingTemplate> templates;
  for (const char* label : {"One-on-one", "Stand-up", "Interview", "Sales call", "Retrospective", "Board meeting"})
    templates.append(qv::MeetingTemplate{QString::fromLatin1(label).toLower(), label});
  session->keepTemplates(templates);
  RecordingScreen::Options followUp;
  followUp.parentTitle = QStringLiteral("Quarterly planning with the whole product group and the regional leads");
  followUp.brief = LastTimeBrief{
      {"Ship the beta in May once the accessibility review and the translations are done", "Hire a designer"},
      {"Draft the budget for the second half — Dana"}};
  RecordingScreen* page = open(followUp);
  page->show();
  advance(page, 3599);
  const auto button = [&](const QString& text) -> ui::Button* {
    for (auto* b : page->findChildren<ui::Button*>())
      if (b->text() == text) return b;
    return nullptr;
  };
  auto t = l10n(page);

  for (const QSize size : {QSize(460, 480), QSize(460, 900), QSize(1100, 640), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width() * 10000 + size.height());
    page->resize(size);
    qvtest::runQueued();  // the page lays itself out
    ui::Button* finish = button(t->finish());
    ASSERT_TRUE(finish);
    const QRect shown(finish->mapTo(page, QPoint(0, 0)), finish->size());
    EXPECT_TRUE(page->rect().contains(shown)) << "Finish within reach";
    if (size.width() > 1000) {
      const QLabel* clock = nullptr;
      for (auto* label : page->findChildren<QLabel*>())
        if (label->text() == RecordingScreenTestPeer::clockText(page)) clock = label;
      ASSERT_TRUE(clock);
      EXPECT_LE(clock->parentWidget()->width(), 560) << "a centred column";
    }
    qvtest::renderToPng(page, QStringLiteral("recording_page_%1x%2").arg(size.width()).arg(size.height()), size);
  }

  // The clock keeps its width from 59:59 on, and the count on Mark never moves Finish.
  page->resize(460, 900);
  qvtest::runQueued();
  const int finishX = button(t->finish())->mapTo(page, QPoint(0, 0)).x();
  QLabel* clock = nullptr;
  for (auto* label : page->findChildren<QLabel*>())
    if (label->text() == RecordingScreenTestPeer::clockText(page)) clock = label;
  ASSERT_TRUE(clock);
  const QRect clockBefore = clock->geometry();
  RecordingScreenTestPeer::markMoment(page);
  RecordingScreenTestPeer::tick(page);
  qvtest::runQueued();
  EXPECT_TRUE(RecordingScreenTestPeer::clockText(page).startsWith("1:00:"))
      << RecordingScreenTestPeer::clockText(page).toStdString();
  EXPECT_EQ(clock->geometry(), clockBefore);
  ASSERT_TRUE(button(t->markN(1)));
  EXPECT_EQ(button(t->finish())->mapTo(page, QPoint(0, 0)).x(), finishX);

  ui::Theme::setMode(ui::Theme::Mode::Dark);
  qvtest::renderToPng(page, "recording_page_dark");
  ui::Theme::setMode(ui::Theme::Mode::Light);
  run(RecordingScreenTestPeer::discard(page));
  delete page;
}
