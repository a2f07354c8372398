// The meeting screen's actions against the local service: exports and share links, the share
// sheet's pieces, e-mail to attendees, asking, the bookmark, the prompts and the follow-up.

#include <gtest/gtest.h>

#include <stdexcept>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/meeting/ask/ask_screen.h"
#include "features/meeting/ask/ask_sheet.h"
#include "features/meeting/detail/detail_actions.h"
#include "features/meeting/detail_host.h"
#include "features/meeting/share/email_sheet.h"
#include "features/meeting/share/export_actions.h"
#include "features/meeting/share/share_sheet.h"
#include "features/meeting/share/whatsapp_sheet.h"
#include "features/recording/recording_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "store/pref_keys.h"
#include "tests/meeting/ask_screen_test_peer.h"
#include "tests/meeting/ask_sheet_test_peer.h"
#include "tests/meeting/email_sheet_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/screen_variants.h"
#include "ui/kit.h"
#include "ui/navigator.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;

namespace {

// What the meeting screen lends the actions, with a record of what they did to it. Its window has
// `routes`.
class FakeHost : public DetailHost {
 public:
  // Builds a real window with a navigator and a page, because the actions open their sheets and
  // messages in it. Only the window is owned here; the layout and the navigator take the widgets
  // created with new.
  explicit FakeHost(QJsonObject meeting, QString id = QStringLiteral("m1"), Routes routes = appRoutes())
      : window(std::make_unique<QWidget>()), _id(std::move(id)), _meeting(qv::Meeting::fromJson(meeting)) {
    // The routes and the app context are attached to the window itself, so each host can have its
    // own: a test swaps a route by changing its copy before it creates the host.
    Routes::install(window.get(), std::move(routes));
    AppContext::install(window.get(), AppContext::shipped());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    nav = new Navigator;
    column->addWidget(nav);
    pageWidget = new Page;
    nav->setRoot(pageWidget);
    window->resize(460, 900);
    window->show();
  }
  QWidget* page() override { return pageWidget; }
  Navigator* navigator() override { return nav; }
  QString meetingId() const override { return _id; }
  qv::Meeting meeting() const override { return _meeting; }
  void setMeeting(const qv::Meeting& meeting) override { _meeting = meeting; }
  // A meeting without minutes gives an empty Minutes, so the actions can run on a record that
  // holds nothing but a title.
  qv::Minutes minutesOnDisplay() const override { return _meeting.minutes.value_or(qv::Minutes()); }
  QList<qv::Segment> segmentsOnDisplay() const override { return _meeting.segments; }
  std::optional<QString> viewLanguage() const override { return language; }
  std::optional<QList<qv::MeetingSummary>> meetings() const override { return list; }
  bool sharing() const override { return _sharing; }
  // Records every call, not just changes of value, so a test can tell a flag that was set and
  // cleared once from one that was never touched.
  void setSharing(bool on) override {
    _sharing = on;
    sharingChanges << on;
  }
  void jumpToSegment(int index) override { jumps << index; }
  void clearPlayingSegment() override { ++playingCleared; }
  void reload() override {}
  void close() override { ++closed; }

  // The message shown in the window now ("" when none).
  QString message() const {
    auto* bar = ui::MessageBar::current(window.get());
    return bar ? bar->text() : QString();
  }

  // Resetting this frees the navigator and the page with it. The raw pointers below are then
  // dangling and must not be used.
  std::unique_ptr<QWidget> window;
  Navigator* nav;
  // A test may delete this itself to act out the user leaving the page; the window and its
  // navigator live on, but page() must not be used after that.
  QWidget* pageWidget;
  std::optional<QString> language;
  std::optional<QList<qv::MeetingSummary>> list;
  QList<bool> sharingChanges;
  QList<int> jumps;
  int playingCleared = 0;
  int closed = 0;

 private:
  QString _id;
  qv::Meeting _meeting;
  bool _sharing = false;
};

// Closed layers can still be children of the window, so each is asked whether it is open. Gives
// null when none is.
ui::Overlay* openLayer(QWidget* window) {
  for (auto* layer : window->findChildren<ui::Overlay*>())
    if (layer->isOpen()) return layer;
  return nullptr;
}

// Searches the whole subtree and also finds buttons that are hidden; null means that no button
// with this text exists.
ui::Button* buttonWithText(QWidget* within, const QString& text) {
  for (auto* b : within->findChildren<ui::Button*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Waits for an open layer and presses its button or row with the accessible name `name`.
void press(QWidget* window, const QString& name) {
  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // with nothing pressed.
  ASSERT_TRUE(qvtest::waitUntil([&] { return openLayer(window) != nullptr; })) << name.toStdString();
  // The layer may open before its content is complete, so the button gets a wait of its own.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* b : openLayer(window)->findChildren<QAbstractButton*>())
      if (b->accessibleName() == name || b->text() == name) return true;
    return false;
  })) << name.toStdString();
  // The buttons are looked up afresh after the wait, and the function returns right after the
  // click, because a click can close the layer and take the remaining buttons in the list with it.
  for (auto* b : openLayer(window)->findChildren<QAbstractButton*>()) {
    if (b->accessibleName() == name || b->text() == name) {
      b->click();
      return;
    }
  }
}

// A body that is not a JSON object gives an empty object, so a comparison with the expected fields
// fails instead of crashing.
QJsonObject bodyOf(const quorvanta::service::LoggedRequest& request) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

class MeetingActionsTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    // The language is fixed before systemL10n() is read below, so the texts in `t` are the English
    // ones that the screens show.
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    registerDevice();
    t = systemL10n();
    shared.clear();
    routes = appRoutes();
    // Replaces the system's chooser: a share is only written down in `shared`, and the task is
    // finished at once. The closure refers to this fixture, so the routes must not outlive it.
    routes.share = [this](QWidget*, ShareRequest request) -> QCoro::Task<> {
      shared << request;
      co_return;
    };
    // A new temporary folder for each test. Exports land here, and the tests compare file paths
    // against it.
    downloads.emplace();
    api().downloads().downloadFolder = downloads->path();
  }
  void TearDown() override {
    // Done before the base class takes its part down, while the API object is still there to be
    // reset.
    api().downloads().downloadFolder.clear();
    ApiFixture::TearDown();
  }

  // A meeting the service has finished; its id.
  QString readyMeeting() {
    // Deleted when this function returns, which is fine because the upload has run to its end by
    // then.
    QTemporaryDir files;
    const QString wav = files.filePath("1717171717171.wav");
    QFile file(wav);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavBytes(70000, 'a'));
    file.close();
    const auto upload = run(api().upload().uploadMeeting(wav, {}, std::nullopt, std::nullopt));
    EXPECT_TRUE(upload.ok()) << apitest::describe(upload.error);
    const QString id = *upload.value;
    // Asks the service again and again, since the processing goes on after the upload has been
    // answered.
    EXPECT_TRUE(qvtest::waitUntil(
        [&] {
          const auto m = run(api().meetings().getMeeting(id));
          return m.ok() && m.value->status == qv::MeetingStatus::Ready;
        },
        10000));
    // Forgets the upload and the status queries, so that a test counts only the requests of its
    // own action.
    svc().clearRequests();
    return id;
  }

  std::unique_ptr<AppLocalizations> t;
  Routes routes;  // the app's, with a recorder for sharing: what the hosts' windows get
  // In the order in which they were shared. Several tests run more than one export without
  // clearing it and then look at the next index.
  QList<ShareRequest> shared;
  // Optional so that SetUp can create the folder; it is removed from disk together with the
  // fixture.
  std::optional<QTemporaryDir> downloads;
};

// ---- exports -------------------------------------------------------------------------------

TEST(ExportParameters, LanguageAndTitle) {
  // `view` is the language the meeting is read in, `pdf` and `other` what is sent for a PDF and
  // for the other formats.
  struct Case {
    std::optional<QString> view;
    std::optional<QString> pdf;
    std::optional<QString> other;
  };
  // Names are sent in lower case. Japanese is the case that tells the two functions apart: the PDF
  // gets no language for it, the other formats get "japanese".
  const Case cases[] = {{std::nullopt, std::nullopt, std::nullopt},
                        {QString("Hinglish"), QString("hinglish"), QString("hinglish")},
                        {QString("Japanese"), std::nullopt, QString("japanese")},
                        {QString("Hindi"), QString("hindi"), QString("hindi")}};
  for (const Case& c : cases) {
    EXPECT_EQ(pdfExportLanguage(c.view), c.pdf) << c.view.value_or("none").toStdString();
    EXPECT_EQ(exportLanguage(c.view), c.other) << c.view.value_or("none").toStdString();
  }
  // The title the meeting's app bar shows: its own, else the catalogue's fallback.
  const QString fallback = l10n(nullptr)->meetingFallbackTitle();
  // An absent title, an empty one and one of blanks alone must all give the same fallback.
  EXPECT_EQ(exportTitle(qv::Meeting::fromJson(QJsonObject{})), fallback);
  EXPECT_EQ(exportTitle(qv::Meeting::fromJson(QJsonObject{{"title", ""}})), fallback);
  EXPECT_EQ(exportTitle(qv::Meeting::fromJson(QJsonObject{{"title", "   "}})), fallback);
  EXPECT_EQ(exportTitle(qv::Meeting::fromJson(QJsonObject{{"title", "Budget"}})), "Budget");
}

TEST_F(MeetingActionsTest, PdfAndWordExportsAreRealDocumentsSharedWhileBusy) {
  const QString id = readyMeeting();
  FakeHost host(QJsonObject{}, id, routes);  // without a title
  host.language = "Hinglish";

  // The action starts at once and then waits at its section sheet, so the press has to come before
  // the wait for its end.
  Running<void> pdf(sharePdf(&host));
  press(host.window.get(), t->shareFormatAction("PDF"));
  ASSERT_TRUE(pdf.wait().ok());
  // Exactly one switch on and one off: the flag is neither set twice nor left on after the file
  // has been shared.
  EXPECT_EQ(host.sharingChanges, (QList<bool>{true, false}));
  ASSERT_EQ(shared.size(), 1);
  const QString fallback = l10n(nullptr)->meetingFallbackTitle();
  // The title is wrapped by isolate() before it goes into the sentence, so a title written in the
  // other direction cannot reorder the words around it.
  EXPECT_EQ(shared[0].subject, t->minutesSubject(isolate(fallback)));
  ASSERT_EQ(shared[0].files.size(), 1);
  const QString pdfFile = shared[0].files[0];
  EXPECT_EQ(QFileInfo(pdfFile).absolutePath(), QFileInfo(downloads->path()).absoluteFilePath());
  // Without a title the file name starts with the fixed word "meeting".
  EXPECT_EQ(QFileInfo(pdfFile).fileName(), "meeting-minutes.pdf");
  const auto pdfRequest = logged("GET", "/api/meetings/" + id.toStdString() + "/pdf");
  ASSERT_EQ(pdfRequest.size(), 1u);
  EXPECT_NE(pdfRequest[0].query.find("lang=hinglish"), std::string::npos) << pdfRequest[0].query;
  // No section was unchecked in the sheet, so all six are sent, in this order; %2C is the comma in
  // its URL-encoded form.
  EXPECT_NE(pdfRequest[0].query.find("sections=summary%2Ckey_points%2Cdecisions%2Cnotes%2Caction_items%2Cfollow_ups"),
            std::string::npos)
      << pdfRequest[0].query;
  // The tool is optional. Where it is installed the first page is really rendered, otherwise the
  // test settles for the signature at the start of the file.
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (!pdftoppm.isEmpty()) {
    const QString prefix = downloads->filePath("page");
    // One page at 40 dpi is enough to show that the document can be drawn. The tool adds the page
    // number to the prefix, hence the wildcard in the check that follows.
    EXPECT_EQ(QProcess::execute(pdftoppm, {"-png", "-f", "1", "-l", "1", "-r", "40", pdfFile, prefix}), 0);
    EXPECT_FALSE(QDir(downloads->path()).entryList({"page*.png"}).isEmpty()) << "the first page renders";
  } else {
    QFile f(pdfFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
  }

  // Word passes a language that the PDF would not.
  host.language = "Japanese";
  Running<void> docx(shareDocx(&host));
  press(host.window.get(), t->shareFormatAction(t->formatWordFile()));
  ASSERT_TRUE(docx.wait().ok());
  ASSERT_EQ(shared.size(), 2);
  EXPECT_EQ(shared[1].subject, t->minutesSubject(isolate(fallback))) << "the same fallback as the PDF";
  const auto docxRequest = logged("GET", "/api/meetings/" + id.toStdString() + "/docx");
  ASSERT_EQ(docxRequest.size(), 1u);
  EXPECT_NE(docxRequest[0].query.find("lang=japanese"), std::string::npos) << docxRequest[0].query;
  QProcess unzip;
  // A Word file is a ZIP archive whose main part is word/document.xml. Unlike the PDF tool, unzip
  // is required: without it the wait below fails the test.
  unzip.start("unzip", {"-l", shared[1].files[0]});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_EQ(unzip.exitCode(), 0);
  EXPECT_TRUE(unzip.readAllStandardOutput().contains("word/document.xml"));
}

// Runs the three formats through a failing download. Each must show its own message, clear the
// busy flag and share nothing.
TEST_F(MeetingActionsTest, ExportFailuresShowTheFormatsMessageAndEndBusy) {
  struct Case {
    const char* route;
    std::function<QCoro::Task<>(DetailHost*)> action;
    QString button;
    QString failure;
  };
  const Case cases[] = {
      {"pdf", sharePdf, t->shareFormatAction("PDF"), t->couldNotFetchPdf()},
      {"docx", shareDocx, t->shareFormatAction(t->formatWordFile()), t->couldNotFetchWord()},
      {"md", shareMd, t->shareFormatAction("Markdown"), t->couldNotFetchTranscript()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    FakeHost host(QJsonObject{{"title", "../../etc/Plan"}}, "m1", routes);
    // Only the next request to this route is answered with the error, so each case forces its own
    // and leaves nothing behind for the following one.
    svc().forceResponse("GET", std::string("/api/meetings/m1/") + c.route, 500, R"({"error":"boom"})", 1);
    Running<void> running(c.action(&host));
    press(host.window.get(), c.button);
    ASSERT_TRUE(running.wait().ok());
    EXPECT_EQ(host.message(), c.failure);
    EXPECT_EQ(host.sharingChanges, (QList<bool>{true, false}));
    EXPECT_TRUE(shared.isEmpty());
  }
  // A dismissed section sheet asks nothing and never sets the busy flag.
  svc().clearRequests();
  // The busy flag belongs to the download, not to the sheet. Closing the sheet ends the action
  // before the flag is set and before any request is made.
  FakeHost host(QJsonObject{{"title", "Plan"}}, "m1", routes);
  Running<void> dismissed(sharePdf(&host));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openLayer(host.window.get()) != nullptr; }));
  openLayer(host.window.get())->dismiss();
  ASSERT_TRUE(dismissed.wait().ok());
  EXPECT_TRUE(host.sharingChanges.isEmpty());
  EXPECT_TRUE(logged("GET", "/api/meetings/m1/*").empty());
}

// Here the download succeeds and only the hand-over fails. The user must be told where the file
// is, as a message about a failed download would hide that it exists.
TEST_F(MeetingActionsTest, AFileThatArrivedButCouldNotBeOpenedIsToldWithItsPlace) {
  const QString id = readyMeeting();
  // Sharing a file opens it in its program; here that fails, as with no program for the kind.
  routes.share = [](QWidget*, ShareRequest) -> QCoro::Task<> {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is therefore held by the returned task and arrives where the task is awaited, not
    // at the call.
    throw std::runtime_error("The file could not be shared");
    co_return;
  };
  struct Case {
    std::function<QCoro::Task<>(DetailHost*)> action;
    QString button;
    QString name;
  };
  const Case cases[] = {
      {sharePdf, t->shareFormatAction("PDF"), "Plan-minutes.pdf"},
      {shareDocx, t->shareFormatAction(t->formatWordFile()), "Plan-minutes.docx"},
      {shareMd, t->shareFormatAction("Markdown"), "Plan-transcript.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    FakeHost host(QJsonObject{{"title", "Plan"}}, id, routes);
    Running<void> running(c.action(&host));
    press(host.window.get(), c.button);
    ASSERT_TRUE(running.wait().ok());
    const QString file = QDir(downloads->path()).filePath(c.name);
    // The file stays on disk after the failed hand-over, which is what makes the path in the
    // message useful.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(host.message(), exportNotSharedMessage(*t, file)) << "not a failed download";
    EXPECT_TRUE(host.message().contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(host.sharingChanges, (QList<bool>{true, false}));
  }
}

// The title holds parent folders, a backslash and a colon. Whatever the name becomes, its folder
// must be exactly the download folder, and its ending must survive.
TEST_F(MeetingActionsTest, AHostileTitleStillNamesAFileInsideTheDownloadFolder) {
  const QString id = readyMeeting();
  FakeHost host(QJsonObject{{"title", "../../outside\\name:x"}}, id, routes);
  Running<void> md(shareMd(&host));
  press(host.window.get(), t->shareFormatAction("Markdown"));
  ASSERT_TRUE(md.wait().ok());
  ASSERT_EQ(shared.size(), 1);
  EXPECT_EQ(QFileInfo(shared[0].files[0]).absolutePath(), QFileInfo(downloads->path()).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(shared[0].files[0]).fileName().endsWith("-transcript.md"));
}

// ---- a page that closes while its request is on its way --------------------------------------

// The user leaves while a request of the meeting's page (or a sheet's) is on its way: the answer
// arrives for a page that is gone. Nothing of it runs on: no chooser without its page, no message,
// no busy flag set back on a freed screen, and the action ends. The app's own routes are used, so
// a share reaches the real chooser (which, anchored on a freed page, ends the program).
TEST_F(MeetingActionsTest, ClosingWhileARequestIsOnItsWayEndsTheActionWithNothingShown) {
  const QString id = readyMeeting();
  const std::string meeting = "/api/meetings/" + id.toStdString();
  QJsonArray segments;
  for (int i = 0; i < 3; ++i) segments.append(QJsonObject{{"text", QString("Segment %1 words").arg(i)}});
  // The host gets this record instead of the service's own, so the title and the three segments
  // are known, while the requests go to a meeting that exists.
  const QJsonObject record{{"title", "Plan"}, {"transcript_json", QJsonObject{{"segments", segments}}}};
  // How each case closes: the page leaves (its navigator deletes it), or the sheet that sent the
  // request is dismissed.
  const auto leave = [](FakeHost& host) { delete host.pageWidget; };
  const auto dismissSheet = [](FakeHost& host) { openLayer(host.window.get())->dismiss(); };
  struct Case {
    const char* name;
    // Used twice: to delay the answer, and to recognise in the log that the request has gone out.
    std::string method, path;  // the request that is on its way when the page goes
    std::function<QCoro::Task<>(DetailHost*)> action;
    std::function<void(FakeHost&)> send;  // the steps that send it
    std::function<void(FakeHost&)> close;
    // With true, the sign-in prompt is already spent and the share link goes straight to its
    // expiry sheet; with false, the action first asks the service who the user is.
    bool promptShown = true;  // the sign-in prompt was shown before
  };
  // Takes the name by value, because the returned steps run long after this call has ended.
  const auto pressing = [](QString name) { return [name](FakeHost& host) { press(host.window.get(), name); }; };
  const auto asking = [](FakeHost& host) {
    ASSERT_TRUE(qvtest::waitUntil([&] { return openLayer(host.window.get()) != nullptr; }));
    auto* sheet = openLayer(host.window.get())->findChild<AskSheet*>();
    ASSERT_TRUE(sheet);
    sheet->questionField()->setText("What about pricing?");
    // Started without waiting for it: the test has to go on and dismiss the sheet while the
    // question is still unanswered.
    spawn(AskSheetTestPeer::ask(sheet));
  };
  // The sign-in case has no step that sends anything, as its request goes out as soon as the
  // action starts. Asking is the one case in which the sheet closes and the page stays.
  const Case cases[] = {
      {"PDF", "GET", meeting + "/pdf", sharePdf, pressing(t->shareFormatAction("PDF")), leave},
      {"Word", "GET", meeting + "/docx", shareDocx, pressing(t->shareFormatAction(t->formatWordFile())), leave},
      {"Markdown", "GET", meeting + "/md", shareMd, pressing(t->shareFormatAction("Markdown")), leave},
      {"share link", "POST", meeting + "/share-link", [](DetailHost* h) { return shareLink(h); },
       pressing(t->noExpiry()), leave},
      {"sign-in prompt before a link", "GET", "/api/me", [](DetailHost* h) { return shareLink(h); }, [](FakeHost&) {},
       leave, false},
      {"ask", "POST", meeting + "/ask", openAskSheet, asking, dismissSheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs::authPromptShown.set(c.promptShown);
    svc().clearRequests();
    // The answer is held back long enough for the page to go first. The time is scaled, and the
    // delay covers one request only.
    svc().delay(c.method, c.path, std::chrono::milliseconds(qvtest::scaled(1000)), 1);
    // No routes are passed, so the host takes the app's own and not the recorder.
    FakeHost host(record, id);
    // Becomes null when the page is deleted, which tells the two ways of closing apart at the end
    // of the loop.
    QPointer<QWidget> page(host.pageWidget);
    Running<void> running(c.action(&host));
    c.send(host);
    // Closing must come after the request has reached the service; earlier, the test would only
    // show that an action can be stopped before it sends.
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged(c.method, c.path).empty(); }));
    // What the flag had done before the closing. A page that is gone must add nothing to it, not
    // even the usual switch back to false.
    const QList<bool> busy = host.sharingChanges;
    c.close(host);
    // Only once the delayed answer has been handled does it mean anything that nothing was shown,
    // so this wait comes before the checks.
    ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000))) << "the answer has come";
    const auto& ended = running.wait();
    ASSERT_TRUE(ended.finished) << "the action ends";
    // An action may end normally or with the error that says its owner is gone; any other error is
    // a failure.
    EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
    EXPECT_EQ(openLayer(host.window.get()), nullptr) << "no chooser, sheet or prompt without its page";
    EXPECT_EQ(host.message(), QString());
    if (!page) EXPECT_EQ(host.sharingChanges, busy) << "a screen that is gone is not touched";
  }
}

// The follow-up draft belongs to the window, not to the meeting's page: after the page has gone
// it still reaches the chooser there; once the window has gone, nothing of it runs on.
TEST_F(MeetingActionsTest, TheFollowUpDraftOutlivesItsPageButNotItsWindow) {
  const QString id = readyMeeting();
  const std::string path = "/api/meetings/" + id.toStdString() + "/followup";
  // Guarded pointers, because an anchor may be freed before the test compares it.
  QList<QPointer<QWidget>> anchors;
  // A copy, so that the fixture's own routes keep their recorder.
  Routes recorder = routes;
  recorder.share = [&anchors](QWidget* anchor, ShareRequest) -> QCoro::Task<> {
    anchors << anchor;
    co_return;
  };
  // The same steps run twice and differ only in what is freed while the draft is on its way.
  for (const bool windowCloses : {false, true}) {
    SCOPED_TRACE(windowCloses ? "the window closes" : "the page closes");
    anchors.clear();
    svc().clearRequests();
    svc().delay("POST", path, std::chrono::milliseconds(qvtest::scaled(1000)), 1);
    FakeHost host(QJsonObject{{"title", "Plan"}}, id, recorder);
    // Taken before the window can be reset, so that it can still be compared with the anchor
    // later.
    QPointer<QWidget> window = host.window.get();
    Running<void> running(followupDraft(&host));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("POST", path).empty(); }));
    // Resetting the window frees the page and the navigator as well; deleting the page leaves both
    // the window and its navigator in place.
    if (windowCloses)
      host.window.reset();
    else
      delete host.pageWidget;
    ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000))) << "the draft has come";
    const auto& ended = running.wait();
    ASSERT_TRUE(ended.finished);
    EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
    if (windowCloses) {
      EXPECT_TRUE(anchors.isEmpty()) << "no chooser without its window";
    } else {
      ASSERT_EQ(anchors.size(), 1);
      // The chooser must hang on the window itself, the one widget here that outlives the page.
      EXPECT_EQ(anchors[0], window);
    }
  }
}

// ---- share links and the sign-in prompt ------------------------------------------------------

TEST_F(MeetingActionsTest, TheSignInPromptShowsOncePerInstallation) {
  const QString id = readyMeeting();
  QStringList prompts;
  // Takes the place of the sign-in screen and notes the reason it was opened with; returning at
  // once is as if the user had closed it.
  routes.signIn = [&prompts](QWidget*, QString reason) -> QCoro::Task<> {
    prompts << reason;
    co_return;
  };
  FakeHost host(QJsonObject{{"title", "Budget"}}, id, routes);
  // The second link is a redacted one, which shows that the prompt does not come back for another
  // kind of link either.
  for (int i = 0; i < 2; ++i) {
    Running<void> link(shareLink(&host, i == 1));
    press(host.window.get(), t->noExpiry());
    ASSERT_TRUE(link.wait().ok());
  }
  EXPECT_EQ(prompts, QStringList{t->signInReasonShare()});
  EXPECT_TRUE(prefs::authPromptShown.get());
  const auto links = logged("POST", "/api/meetings/" + id.toStdString() + "/share-link");
  ASSERT_EQ(links.size(), 2u);
  // The field has to be present with the value null: value() gives "undefined" for a missing key,
  // and isNull() is false for that.
  EXPECT_TRUE(bodyOf(links[0]).value("expires_in_days").isNull());
  EXPECT_EQ(bodyOf(links[1]).value("redact"), true);
  ASSERT_EQ(shared.size(), 2);
  EXPECT_EQ(shared[0].subject, t->minutesSubject(isolate("Budget")));
  EXPECT_TRUE(shared[0].text.contains("quorvanta://share/")) << shared[0].text.toStdString();
  // The expiry is told in the chooser, so that what the chooser says afterwards (or its silence
  // when dismissed) is what stays.
  EXPECT_EQ(shared[0].note, t->linkNeverExpires());
  EXPECT_EQ(host.message(), QString());

  // An account that has signed in never sees it.
  prefs::authPromptShown.remove();
  // The stored mark was just removed, so this account is what keeps the prompt away.
  svc().forceResponse("GET", "/api/me", 200, R"({"id":"u","auth_provider":"email"})");
  Running<void> signedIn(shareLink(&host));
  press(host.window.get(), t->sevenDays());
  ASSERT_TRUE(signedIn.wait().ok());
  EXPECT_EQ(prompts.size(), 1);
  // The mark stays unset, as it records that the prompt was shown and here it was not.
  EXPECT_FALSE(prefs::authPromptShown.get());
}

// ---- share sheet: the messaging text's people ------------------------------------------------

TEST(WhatsappPeople, SpeakersThenOwnersTrimmedWithoutRepeats) {
  struct Case {
    const char* name;
    QJsonObject speakers;
    QJsonArray items;
    QStringList people;
  };
  // In the last case the owner "S1" resolves to Dana, who is already listed as a speaker and so is
  // not repeated. "Unassigned" is nobody, and " Eli " is trimmed and comes after the speakers.
  const Case cases[] = {
      {"none", {}, {}, {}},
      {"speakers trimmed", {{"S1", "  Dana  "}, {"S2", ""}}, {}, {"Dana"}},
      {"owner through its label, unassigned left out",
       {{"S1", "Dana"}},
       {QJsonObject{{"owner", "S1"}}, QJsonObject{{"owner", "Unassigned"}}, QJsonObject{{"owner", " Eli "}},
        QJsonObject{{"task", "no owner"}}},
       {"Dana", "Eli"}},
  };
  for (const Case& c : cases) {
    const QJsonObject meeting{{"speaker_names", c.speakers}};
    EXPECT_EQ(
        whatsappPeople(qv::Meeting::fromJson(meeting), qv::Minutes::fromJson(QJsonObject{{"action_items", c.items}})),
        c.people)
        << c.name;
  }
}

TEST_F(MeetingActionsTest, TheMessagingTextFollowsTheChosenPerson) {
  // The task's owner is given by the speaker label S1, not by a name, so the text can only mention
  // Dana if the label is resolved.
  FakeHost host(
      QJsonObject{{"speaker_names", QJsonObject{{"S1", "Dana"}}},
                  {"summary_json",
                   QJsonObject{{"summary", "We agreed."},
                               {"action_items", QJsonArray{QJsonObject{{"task", "Send it"}, {"owner", "S1"}}}}}}},
      "m1", routes);
  Running<void> sharing(shareWhatsappText(&host));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openLayer(host.window.get()) != nullptr; }));
  auto* chips = openLayer(host.window.get())->findChild<ui::ChipRowBase*>();
  ASSERT_TRUE(chips);
  // One chip for everyone and one for Dana: the speaker and the owner of the task are the same
  // person.
  ASSERT_EQ(chips->chips().size(), 2);
  EXPECT_EQ(chips->chips()[0]->text(), t->everyone());
  // Chosen before the share button is pressed, since the press is what closes the sheet with the
  // current choice.
  chips->chips()[1]->click();
  press(host.window.get(), t->shareAsText());
  ASSERT_TRUE(sharing.wait().ok());
  ASSERT_EQ(shared.size(), 1);
  EXPECT_EQ(shared[0].subject, t->minutesSubject(isolate(t->meetingFallbackTitle())));
  EXPECT_TRUE(shared[0].text.contains("Dana")) << shared[0].text.toStdString();
}

// A meeting whose title is empty is shared under the title its screen shows, as one without a
// title: the subject and the messaging text. Its files are named "meeting-…" in every language,
// also where the screen's word for it has no letter a file name keeps.
TEST_F(MeetingActionsTest, AnEmptyTitleSharesUnderTheTitleTheScreenShows) {
  const QString id = readyMeeting();
  for (const char* language : {"de", "ar", "hi", "ru"}) {
    SCOPED_TRACE(language);
    setInterfaceLocale(AppLocale(QString::fromLatin1(language)));
    // The texts of the language just set. `t` was read in SetUp and stays English, so it cannot be
    // used for the buttons inside this loop.
    const auto texts = l10n(nullptr);
    const QString shown = texts->meetingFallbackTitle();
    shared.clear();
    FakeHost host(QJsonObject{{"title", ""}}, id, routes);
    Running<void> pdf(sharePdf(&host));
    press(host.window.get(), texts->shareFormatAction("PDF"));
    ASSERT_TRUE(pdf.wait().ok());
    Running<void> md(shareMd(&host));
    press(host.window.get(), texts->shareFormatAction("Markdown"));
    ASSERT_TRUE(md.wait().ok());
    ASSERT_EQ(shared.size(), 2);
    ASSERT_EQ(shared[0].files.size(), 1);
    // The same name in all four languages, while the subject below follows the interface language.
    EXPECT_EQ(QFileInfo(shared[0].files[0]).fileName(), "meeting-minutes.pdf");
    EXPECT_EQ(shared[0].subject, texts->minutesSubject(isolate(shown)));
    ASSERT_EQ(shared[1].files.size(), 1);
    EXPECT_EQ(QFileInfo(shared[1].files[0]).fileName(), "meeting-transcript.md");
    EXPECT_EQ(shared[1].subject, texts->transcriptSubject(isolate(shown)));
  }
  // Back to English, so that `t` matches the buttons again for the rest of the test.
  setInterfaceLocale(AppLocale(QStringLiteral("en")));
  shared.clear();

  const QString fallback = l10n(nullptr)->meetingFallbackTitle();
  // Has a summary as well, so that the messaging text has something to say below the title.
  FakeHost host(QJsonObject{{"title", ""}, {"summary_json", QJsonObject{{"summary", "We agreed."}}}}, id, routes);
  Running<void> pdf(sharePdf(&host));
  press(host.window.get(), t->shareFormatAction("PDF"));
  ASSERT_TRUE(pdf.wait().ok());
  ASSERT_EQ(shared.size(), 1);
  EXPECT_EQ(shared[0].subject, t->minutesSubject(isolate(fallback)));
  ASSERT_EQ(shared[0].files.size(), 1);
  EXPECT_EQ(QFileInfo(shared[0].files[0]).fileName(), "meeting-minutes.pdf");

  Running<void> text(shareWhatsappText(&host));
  press(host.window.get(), t->shareAsText());
  ASSERT_TRUE(text.wait().ok());
  ASSERT_EQ(shared.size(), 2);
  EXPECT_EQ(shared[1].subject, t->minutesSubject(isolate(fallback)));
  // The asterisks are the messaging app's marks for bold; the text must open with the fallback
  // title inside them.
  EXPECT_TRUE(shared[1].text.startsWith("*" + fallback + "*")) << shared[1].text.toStdString();
}

// ---- e-mail to attendees --------------------------------------------------------------------

TEST_F(MeetingActionsTest, SendNeedsARealAddress) {
  struct Case {
    const char* name;
    QList<QJsonObject> participants;
    QString heading, line;
    bool send;
  };
  // The person is the same in each case and only the address differs, so nothing else can explain
  // a change of the button.
  const auto withEmail = [](const char* email) {
    return QJsonObject{{"person", QJsonObject{{"id", "p1"}, {"name", "Anna"}, {"email", email}}}};
  };
  // An address of blanks counts as none. A meeting without participants gets a line of its own,
  // because there is nobody to add an address to.
  const Case cases[] = {
      {"no participants", {}, t->noEmailsOnFile(), t->noParticipantsNameSpeakers(), false},
      {"no address",
       {QJsonObject{{"person", QJsonObject{{"name", "Anna"}}}}},
       t->noEmailsOnFile(),
       t->addOneAddress(),
       false},
      {"blanks only", {withEmail("   ")}, t->noEmailsOnFile(), t->addOneAddress(), false},
      {"an address", {withEmail("anna@example.com")}, t->emailMinutesTitle(), t->emailMinutesBody(), true},
  };
  for (const Case& c : cases) {
    CollectEmailsSheet sheet("m1", c.participants);
    EXPECT_EQ(CollectEmailsSheetTestPeer::heading(&sheet)->text(), c.heading) << c.name;
    EXPECT_EQ(CollectEmailsSheetTestPeer::line(&sheet)->text(), c.line) << c.name;
    EXPECT_EQ(CollectEmailsSheetTestPeer::send(&sheet)->isEnabled(), c.send) << c.name;
    // The button to add an address exists only where it helps: somebody is listed and nobody has
    // an address. The search finds hidden buttons too, so otherwise it must not have been created.
    EXPECT_EQ(buttonWithText(&sheet, t->addEmail()) != nullptr, !c.send && !c.participants.isEmpty()) << c.name;
  }
}

TEST_F(MeetingActionsTest, AnAddressAddedInTheSheetEnablesSendAndTheAnswerOutlivesTheScreen) {
  const QString id = readyMeeting();
  // Added without an address, so the sheet opens with its send button disabled.
  ASSERT_TRUE(run(api().meetings().addParticipant(id, QStringLiteral("Anna Berg"), std::nullopt)).ok());
  // The host is built from the service's raw record. It keeps the app's own routes, as this test
  // shares nothing.
  auto host = std::make_unique<FakeHost>(run(api().meetings().getMeeting(id)).value->raw, id);
  QWidget* window = host->window.get();
  Running<void> emailing(emailAttendees(host.get()));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openLayer(window) != nullptr; }));
  auto* sheet = openLayer(window)->findChild<CollectEmailsSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(CollectEmailsSheetTestPeer::send(sheet)->isEnabled());
  buttonWithText(sheet, t->addEmail())->click();
  // The dialog is looked for in the whole window and not inside the sheet.
  ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChild<ui::Dialog*>() != nullptr; }));
  auto* dialog = window->findChild<ui::Dialog*>();
  dialog->findChild<ui::TextField*>()->setText("anna@example.com");
  buttonWithText(dialog, t->save())->click();
  // The new address is first saved, so the button is enabled a little later and not by the click
  // itself.
  ASSERT_TRUE(qvtest::waitUntil([&] { return CollectEmailsSheetTestPeer::send(sheet)->isEnabled(); }));
  EXPECT_EQ(CollectEmailsSheetTestPeer::heading(sheet)->text(), t->emailMinutesTitle());

  // The screen closes while the service sends; the answer is still told in the window.
  svc().delay("POST", "/api/meetings/" + id.toStdString() + "/email", std::chrono::milliseconds(300), 1);
  CollectEmailsSheetTestPeer::send(sheet)->click();
  ASSERT_TRUE(
      qvtest::waitUntil([&] { return !logged("POST", "/api/meetings/" + id.toStdString() + "/email").empty(); }));
  // The page goes while the e-mail request is still held back; the window and its message bar
  // stay.
  delete host->pageWidget;
  // Unlike the exports above, this action has to finish without an error even though its page has
  // gone.
  ASSERT_TRUE(emailing.wait().ok());
  ASSERT_TRUE(ui::MessageBar::current(window));
  EXPECT_EQ(ui::MessageBar::current(window)->text(), t->sentToList(isolate("anna@example.com")));
}

// ---- asking ---------------------------------------------------------------------------------

TEST(CitedSegments, OnlyTheFirstThreeThatNameASegment) {
  // The first three are taken before they are checked: of 7, 2 and 9 only 2 is below the count of
  // 5. The 4 would name a segment but comes fourth and is dropped.
  EXPECT_EQ(citedSegments({7, 2, 9, 4}, 5), QList<int>{2});
  EXPECT_EQ(citedSegments({0, 1, 2, 3}, 5), (QList<int>{0, 1, 2}));
  // A negative index and one equal to the count both lie outside the list.
  EXPECT_EQ(citedSegments({-1, 5}, 5), QList<int>{});
}

// With five segments, the citations 7, 2, 9 and 4 leave one card, and pressing it must jump to
// segment 2.
TEST_F(MeetingActionsTest, AskingOneMeetingGivesOneCardForCitations7294) {
  QJsonArray segments;
  for (int i = 0; i < 5; ++i) segments.append(QJsonObject{{"text", QString("Segment %1 words").arg(i)}});
  FakeHost host(QJsonObject{{"transcript_json", QJsonObject{{"segments", segments}}}}, "m1", routes);
  svc().forceResponse("POST", "/api/meetings/m1/ask", 200, R"({"answer":"Pricing stays.","citations":[7,2,9,4]})");
  Running<void> opening(openAskSheet(&host));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openLayer(host.window.get()) != nullptr; }));
  auto* sheet = openLayer(host.window.get())->findChild<AskSheet*>();
  sheet->questionField()->setText("   ");
  // run() waits until the asking has ended, so the empty log that follows is final and not just
  // early.
  run(AskSheetTestPeer::ask(sheet));
  EXPECT_TRUE(logged("POST", "/api/meetings/m1/ask").empty()) << "blanks send nothing";
  sheet->questionField()->setText("  What about pricing? ");
  run(AskSheetTestPeer::ask(sheet));
  EXPECT_EQ(bodyOf(logged("POST", "/api/meetings/m1/ask").at(0)).value("question"), "What about pricing?");
  EXPECT_EQ(AskSheetTestPeer::answer(sheet), QString("Pricing stays."));
  ASSERT_EQ(AskSheetTestPeer::cards(sheet).size(), 1);
  // Calls the signal directly, which has the same effect as a press. It also closes the sheet,
  // which is why the action can be waited for on the next line.
  static_cast<ui::Card*>(AskSheetTestPeer::cards(sheet)[0])->clicked();
  ASSERT_TRUE(opening.wait().ok());
  EXPECT_EQ(host.jumps, QList<int>{2});
}

TEST_F(MeetingActionsTest, AskScreenLimitsAndTheNewestAnswerFirst) {
  // The navigator is itself the window here. It gets only the app context for now; the routes are
  // installed further down, just before the first card is pressed.
  Navigator nav;
  AppContext::install(&nav, AppContext::shipped());
  nav.resize(460, 900);
  auto* screen = new AskScreen;
  nav.setRoot(screen);
  nav.show();
  // The field counts characters as seen; the check before sending counts UTF-16 units.
  struct Case {
    QString typed;
    int kept;  // characters left in the field
    bool counter;
  };
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // The counter appears above 400 characters and the field cuts at 500. Each emoji is one
  // character as seen but two UTF-16 units, so 300 of them fit without a counter. That row must
  // stay last, because the check after the loop uses the text it leaves behind.
  const Case cases[] = {{QString(400, 'a'), 400, false},
                        {QString(401, 'a'), 401, true},
                        {QString(600, 'a'), 500, true},
                        {emoji.repeated(300), 300, false}};
  for (const Case& c : cases) {
    AskScreenTestPeer::question(screen)->setText(c.typed);
    // Counts graphemes, as the field does; size() would give 600 for the 300 emoji.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, AskScreenTestPeer::question(screen)->text());
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    EXPECT_EQ(count, c.kept) << c.typed.size();
    EXPECT_EQ(AskScreenTestPeer::counter(screen)->isVisibleTo(screen), c.counter) << c.typed.size();
  }
  // The field still holds the 300 emoji. At 600 units they are over the limit of 500 for sending,
  // so the screen shows its message and asks nothing.
  run(AskScreenTestPeer::ask(screen));
  EXPECT_TRUE(logged("POST", "/api/ask").empty());
  ASSERT_TRUE(ui::MessageBar::current(screen));
  EXPECT_EQ(ui::MessageBar::current(screen)->text(), t->keepQuestionUnder500());

  // Forced for exactly the two questions that follow.
  svc().forceResponse("POST", "/api/ask", 200,
                      R"({"answer":"Friday.","sources":[{"meeting_id":"m7","title":"Budget","quote":"by Friday"}]})",
                      2);
  for (const char* q : {" first question ", "second question"}) {
    AskScreenTestPeer::question(screen)->setText(q);
    run(AskScreenTestPeer::ask(screen));
  }
  // The history is kept newest first, so the second question is at index 0. Both are stored
  // without the blanks around them.
  ASSERT_EQ(AskScreenTestPeer::history(screen).size(), 2);
  EXPECT_EQ(AskScreenTestPeer::history(screen)[0].question, "second question");
  EXPECT_EQ(AskScreenTestPeer::history(screen)[1].question, "first question");
  EXPECT_TRUE(AskScreenTestPeer::question(screen)->text().isEmpty());
  // A quoted meeting opens through the app's route to a meeting, on the screen's navigator.
  QStringList opened;
  QList<Navigator*> openedOn;
  routes.openMeeting = [&](Navigator* navigator, QString id, std::optional<TaskFocus> focus) -> QCoro::Task<> {
    opened << id;
    openedOn << navigator;
    EXPECT_FALSE(focus);
    co_return;
  };
  // Installed on the navigator, where the screen finds them when the card is pressed.
  Routes::install(&nav, routes);
  AskScreenTestPeer::cards(screen)[0]->findChild<ui::Card*>()->clicked();
  // Checked without any wait: the route is called during the press itself.
  EXPECT_EQ(opened, QStringList{"m7"});
  EXPECT_EQ(openedOn, QList<Navigator*>{&nav});

  // A failure keeps the question and the history.
  svc().forceResponse("POST", "/api/ask", 429, R"({"error":"slow down"})");
  AskScreenTestPeer::question(screen)->setText("third question");
  run(AskScreenTestPeer::ask(screen));
  EXPECT_EQ(AskScreenTestPeer::history(screen).size(), 2);
  EXPECT_EQ(AskScreenTestPeer::question(screen)->text(), "third question");
}

// ---- bookmark, deletion, prompts, follow-up -------------------------------------------------

TEST_F(MeetingActionsTest, BookmarkIsOptimisticAndRevertsOnFailure) {
  const QString id = readyMeeting();
  FakeHost host(QJsonObject{{"title", "Budget"}}, id, routes);
  ASSERT_TRUE(run(detail_actions::toggleBookmark(&host)).ok());
  EXPECT_TRUE(host.meeting().bookmarked);
  // Compares the whole body, so a request that carried any other field of the meeting would fail.
  EXPECT_EQ(bodyOf(logged("PATCH", "/api/meetings/" + id.toStdString()).at(0)), (QJsonObject{{"bookmarked", true}}));

  svc().forceResponse("PATCH", "/api/meetings/" + id.toStdString(), 500, R"({"error":"boom"})", 1);
  // The action runs up to its request as soon as it is created. The next line therefore sees the
  // new state before the service has answered.
  Running<void> failing(detail_actions::toggleBookmark(&host));
  EXPECT_FALSE(host.meeting().bookmarked) << "shown at once";
  ASSERT_TRUE(failing.wait().ok());
  EXPECT_TRUE(host.meeting().bookmarked) << "put back";
  // The failure is silent: the bookmark going back to its old state is the only sign of it.
  EXPECT_TRUE(host.message().isEmpty());
}

TEST_F(MeetingActionsTest, DeletingTheRecordingAfterConfirming) {
  const QString id = readyMeeting();
  FakeHost host(QJsonObject{{"has_audio", true}}, id, routes);
  // Cancelling comes first, so the empty log shows that nothing is deleted before the answer to
  // the question.
  Running<void> cancelled(detail_actions::confirmDeleteAudio(&host));
  press(host.window.get(), t->cancel());
  ASSERT_TRUE(cancelled.wait().ok());
  EXPECT_TRUE(logged("DELETE", "/api/meetings/*").empty());

  Running<void> deleting(detail_actions::confirmDeleteAudio(&host));
  press(host.window.get(), t->delete_());
  ASSERT_TRUE(deleting.wait().ok());
  EXPECT_FALSE(host.meeting().hasAudio);
  // The playing segment has to be cleared along with the recording, as there is nothing left to
  // play.
  EXPECT_EQ(host.playingCleared, 1);
  EXPECT_EQ(host.message(), t->recordingDeletedKept());
}

TEST_F(MeetingActionsTest, FollowUpClosesTheMeetingOnlyWhenTheRecorderSaved) {
  QList<RecordingScreenOptions> opened;
  // Captured by reference in the route below, so changing it between the two runs changes how the
  // recorder ends.
  RecordingOutcome answer = RecordingOutcome::Discarded;
  routes.record = [&](Navigator*, RecordingScreenOptions options) -> QCoro::Task<RecordingOutcome> {
    opened << options;
    co_return answer;
  };
  FakeHost host(QJsonObject{{"title", "Budget"},
                            {"speaker_names", QJsonObject{{"S1", "Dana"}}},
                            {"summary_json", QJsonObject{{"decisions", QJsonArray{"Ship it"}}}}},
                "m9", routes);
  ASSERT_TRUE(run(detail_actions::recordFollowUp(&host)).ok());
  // A discarded recording leaves the meeting open, since no follow-up has come of it.
  EXPECT_EQ(host.closed, 0);
  answer = RecordingOutcome::Saved;
  ASSERT_TRUE(run(detail_actions::recordFollowUp(&host)).ok());
  EXPECT_EQ(host.closed, 1);
  // The recorder opened in both runs; only its outcome decided whether the meeting closed.
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0].parentId, QString("m9"));
  EXPECT_EQ(opened[0].parentTitle, QString("Budget"));
  ASSERT_TRUE(opened[0].brief.has_value());
  // The brief carries the meeting's decisions over to the recorder, so they can be seen while the
  // next meeting is recorded.
  EXPECT_EQ(opened[0].brief->decisions, QStringList{"Ship it"});
  EXPECT_FALSE(opened[0].selfMode);
}

TEST_F(MeetingActionsTest, TheReviewIsAskedOnlyWhereAvailableAndOnce) {
  // `asked` counts the questions whether a review is possible at all, `requested` the reviews
  // really requested.
  int asked = 0, requested = 0;
  bool available = false;
  routes.reviewAvailable = [&]() -> QCoro::Task<bool> {
    ++asked;
    co_return available;
  };
  routes.requestReview = [&]() -> QCoro::Task<> {
    ++requested;
    co_return;
  };
  FakeHost host(QJsonObject{}, "m1", routes);
  host.list = QList<qv::MeetingSummary>{qv::MeetingSummary::fromJson(QJsonObject{{"status", "processing"}})};
  ASSERT_TRUE(run(detail_actions::maybeRequestReview(&host)).ok());
  // Without a ready meeting the action stops before it even asks about availability.
  EXPECT_EQ(asked, 0) << "no ready meeting";
  host.list = QList<qv::MeetingSummary>{qv::MeetingSummary::fromJson(QJsonObject{{"status", "ready"}})};
  ASSERT_TRUE(run(detail_actions::maybeRequestReview(&host)).ok());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(prefs::reviewRequested.get()) << "not available: asked again next time";
  available = true;
  // Run twice on purpose: the first run requests the review and stores the mark, the second finds
  // the mark and requests nothing.
  ASSERT_TRUE(run(detail_actions::maybeRequestReview(&host)).ok());
  ASSERT_TRUE(run(detail_actions::maybeRequestReview(&host)).ok());
  EXPECT_EQ(requested, 1);
  EXPECT_TRUE(prefs::reviewRequested.get());
}

// ---- renderings -----------------------------------------------------------------------------

// The host of a rendering: the page is the one renderVariants puts into its window.
QJsonObject renderedMeeting() {
  return {{"title", "Budget sync"},
          {"speaker_names", QJsonObject{{"S1", "Dana Whitfield"}, {"S2", "Eli"}}},
          {"summary_json", QJsonObject{{"summary", "We agreed the budget."}}}};
}

class PageHost : public FakeHost {
 public:
  // The base class creates and shows a window of its own, which would get in the way of the
  // rendering, so it is hidden at once.
  explicit PageHost(QWidget* page) : FakeHost(renderedMeeting()) {
    window->hide();
    _page = page;
  }
  // Sends the actions to the rendered page, so their sheets open in its window. The navigator is
  // still the one in the hidden window.
  QWidget* page() override { return _page; }

 private:
  // Not owned: the page belongs to the window it is put into.
  QWidget* _page;
};

TEST_F(MeetingActionsTest, Renderings) {
  // Keeps the hosts alive until the test ends, because the sheets go on using them after the
  // factory has returned.
  std::vector<std::unique_ptr<PageHost>> hosts;
  const auto sheetOver = [&](std::function<QCoro::Task<>(DetailHost*)> open) {
    return [&hosts, open]() -> QWidget* {
      auto* page = new QWidget;
      hosts.push_back(std::make_unique<PageHost>(page));
      // Stays valid when the vector grows, since growing moves only the owning pointers and not
      // the hosts.
      DetailHost* host = hosts.back().get();
      // Put off to the next turn of the event loop, when the page is already in its window and a
      // sheet can open over it. With the page as context, the call is dropped if the page goes
      // first.
      QTimer::singleShot(0, page, [open, host] { spawn(open(host)); });
      return page;
    };
  };
  const auto sheetOpen = [](QWidget* page) {
    auto* layer = openLayer(page->window());
    return layer != nullptr && layer->isOpen();
  };
  qvtest::renderVariants("meeting_share_sheet_rows", sheetOver(openShareSheet), sheetOpen, [](QWidget* page) {
    EXPECT_TRUE(qvtest::shows(page->window(), l10n(page)->sharePdfTitle()));
    EXPECT_TRUE(qvtest::shows(page->window(), l10n(page)->followupDraftTitle()));
  });

  // The second person has no address, so the rendering shows both kinds of row.
  svc().forceResponse("GET", "/api/meetings/m1/participants", 200,
                      R"({"participants":[{"person":{"id":"p1","name":"Dana Whitfield","email":"dana@example.com"}},
                                          {"person":{"id":"p2","name":"Eli"}}]})");
  qvtest::renderVariants("meeting_email_sheet_attendees", sheetOver(emailAttendees), sheetOpen,
                         [](QWidget* page) { EXPECT_TRUE(qvtest::shows(page->window(), "Dana Whitfield")); });

  // The long quote tries the wrapping of a card, and the second source has neither a meeting nor a
  // quote.
  svc().forceResponse("POST", "/api/ask", 200,
                      R"({"answer":"The budget is due on Friday; Dana sends it after the review with finance.",
          "sources":[{"meeting_id":"m1","title":"Budget sync","started_at":"2025-03-07T09:30:00Z",
                      "quote":"OK, I will send the budget on Friday, once finance has looked at the numbers and we have agreed what goes to the board."},
                     {"title":"Planning"}]})");
  qvtest::renderVariants(
      "meeting_ask_screen_citations",
      [] {
        auto* screen = new AskScreen;
        AskScreenTestPeer::question(screen)->setText("When is the budget due?");
        // Asking starts before the screen is returned; the condition below waits for the first
        // entry in the history, so the picture is taken with the answer in place.
        spawn(AskScreenTestPeer::ask(screen));
        return screen;
      },
      [](QWidget* w) { return !AskScreenTestPeer::history(static_cast<AskScreen*>(w)).isEmpty(); },
      [](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, "The budget is due on Friday")); });
  // Nothing has to load here, so the screen counts as ready at once.
  qvtest::renderVariants(
      "meeting_ask_screen_empty", [] { return new AskScreen; }, [](QWidget*) { return true; },
      [](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, l10n(w)->askEmptyTitle())); });
}

}  // namespace
