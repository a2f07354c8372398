// The home list's folders (chip row, name dialog, create, rename, delete, suggestions), the
// selection's actions (delete, move, export) and the update and meeting-application strip, against
// the local service in-process; the running programs come from a fake lister.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include "app/app_routes.h"
#include "engine/task_runner.h"
#include "features/app_context.h"
#include "features/home/desktop_update.h"
#include "features/home/folder_chips.h"
#include "features/home/home_screen.h"
#include "features/home/meeting_list_view.h"
#include "features/recording_session.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/platform_name.h"
#include "platform/process_list.h"
#include "platform/running_processes.h"
#include "platform/share.h"
#include "store/folders.h"
#include "store/pref_keys.h"
#include "tests/home/desktop_banner_test_peer.h"
#include "tests/home/home_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/recording_share.h"
#include "tests/support/share_chooser_probe.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/navigator.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;

namespace {

// `extra` adds fields or replaces the status "ready"; an id, title or start time in it is
// overwritten. Every meeting starts at the same moment, so the start time does not tell two of
// them apart.
QJsonObject meeting(const QString& id, QJsonObject extra = {}) {
  extra.insert("id", id);
  if (!extra.contains("status")) extra.insert("status", "ready");
  extra.insert("title", "Meeting " + id);
  extra.insert("started_at", "2026-03-05T09:30:00Z");
  return extra;
}

// A body that is not a JSON object gives an empty object, whose values are undefined. Undefined is
// not null in Qt, so a check with isNull() on a field also proves that the field was sent.
QJsonObject bodyJson(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// A null layer counts as not having the text, so the result of overlay() can be passed in
// directly. The whole label text has to match, not a part of it.
bool hasText(QWidget* layer, const QString& text) {
  if (!layer) return false;
  const auto labels = layer->findChildren<QLabel*>();
  return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
}

QStringList texts(const QList<ui::Chip*>& chips) {
  QStringList out;
  for (ui::Chip* chip : chips) out << chip->text();
  return out;
}

// A desktop-version answer with "HERE" made the system the tests run on and "OTHER" another one.
QString forThisSystem(QString body) {
  // The other system has to differ from the one in use: on Windows it is linux, everywhere else
  // windows.
  const QString other =
      platformName() == QLatin1String("windows") ? QStringLiteral("linux") : QStringLiteral("windows");
  return body.replace(QLatin1String("HERE"), platformName()).replace(QLatin1String("OTHER"), other);
}

// The home screen on a navigator of its own; the running programs are `running`, the share layer
// records what it is handed.
class HomeActions : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
    setFolderRootForTest(dir.path());
    setAppMessenger(messenger.get());
    // The lister reads the `running` member at each call, so a test changes the running programs
    // by assigning to it, also while a strip is open.
    setProcessListerForTest([this] { return running; });
    registerDevice();
    // Without the sign-in card the chips are row 0 of the list and the first meeting is row 1,
    // which is what the row numbers in most tests below count on. A test that wants the card sets
    // this back to false.
    prefs::signinNudgeDismissed.set(true);
    // The one-time sheets were shown on this computer before.
    for (const prefs::FlagKey* shown : {&prefs::privacyNoteShown, &prefs::askedLanguageOnce, &prefs::widgetPromoShown})
      shown->set(true);
    // The expected texts, and the names by which press finds its buttons. It has to be looked up
    // again when a test drives the screen in another language.
    t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  }
  // The navigator goes first, and the screen with it, while the lister, the messenger and the
  // folder root it was opened with are still in place. The lister holds `this`, so it has to be
  // taken back before the fixture goes.
  void TearDown() override {
    navigator.reset();
    setProcessListerForTest({});
    setAppMessenger(nullptr);
    setFolderRootForTest({});
    ApiFixture::TearDown();
  }

  void serve(const QList<QJsonObject>& meetings) {
    // This drops every scripted answer and delay, not just the list of meetings, so a test scripts
    // its failures after calling serve. Folders made with createFolder belong to the service
    // itself and stay.
    svc().clearScripts();
    served = meetings;
    QJsonArray list;
    for (const auto& m : meetings) list.append(m);
    svc().forceResponse("GET", "/api/meetings", 200,
                        QJsonDocument(QJsonObject{{"meetings", list}}).toJson().toStdString());
  }
  // What GET /api/desktop/latest answers from now on: `version`, downloadable for the system in
  // use (the list of meetings stays as served).
  void offerVersion(const QString& version) {
    // Clearing the scripts also removes the version offered before, so that a second call replaces
    // the first: 1.5.0 after 1.4.0 answers 1.5.0.
    serve(served);
    const QString body = QStringLiteral(R"({"version":"%1","HERE":{"url":"https://dl.example/q"}})").arg(version);
    svc().forceResponse("GET", "/api/desktop/latest", 200, forThisSystem(body).toStdString());
  }
  // Makes the folder through the real API and returns its id. A failure is recorded, but the test
  // goes on with an empty id. The call is logged like any other POST, so a test that counts
  // requests takes its starting count afterwards.
  QString createFolder(const QString& name) {
    const auto created = run(api().folders().createFolder(name));
    EXPECT_TRUE(created.ok());
    return created.ok() ? created.value->id : QString();
  }

  HomeScreen* open() {
    // Assigning a new navigator destroys the one before and the screen on it, so a loop over
    // variants can call open again and start from a fresh screen. Pointers taken from the earlier
    // screen are invalid from here on.
    navigator = std::make_unique<Navigator>();
    navigator->resize(460, 900);
    AppContext context = AppContext::shipped();
    context.share = &share;  // records what it is handed
    // The context and the routes are on the navigator before the screen becomes its root, so they
    // are there from the first load. The context keeps the address of `share`, not a copy.
    AppContext::install(navigator.get(), context);
    Routes::install(navigator.get(), appRoutes());
    // The 8 s reload never ticks here.
    HomeServices services = shippedHomeServices();
    // The source hands back a plain object and drops the callback, so no reload comes from the
    // clock. The tests that compare exact numbers of GET /api/meetings depend on this.
    services.tickSource = [](std::chrono::milliseconds, std::function<void()>) { return std::make_unique<QObject>(); };
    home = new HomeScreen({}, std::move(services));
    navigator->setRoot(home);
    // The first load has to be over before a test reads rows or counts requests. A timeout is
    // recorded as a failure, and the screen is returned all the same.
    EXPECT_TRUE(qvtest::waitUntil([&] { return home->state().loadedAt.has_value(); }, 10000));
    return home;
  }
  // Searched for at each call, because the strip is destroyed and made anew as selection mode
  // starts and ends; null while there is none. A pointer kept across such a change would dangle.
  DesktopBanner* banner() { return home->findChild<DesktopBanner*>(); }

  // The open sheet or dialog.
  ui::Overlay* overlay() {
    // Waits, since a layer may open a moment after the action that asks for it, for instance the
    // name dialog after a sheet entry. If several are open, the last one found is returned; if
    // none opens in time, the test is marked failed and the result is null.
    ui::Overlay* found = nullptr;
    qvtest::waitUntil([&] {
      for (auto* o : navigator->findChildren<ui::Overlay*>())
        if (o->isOpen()) found = o;
      return found != nullptr;
    });
    EXPECT_TRUE(found) << "no sheet or dialog opened";
    return found;
  }
  // Presses the button or sheet entry named `name` in the open layer and lets it close (until it
  // has faded out, so that a rendering that follows shows the screen alone).
  void press(const QString& name) {
    // A QPointer, because the press may destroy the layer; it then turns null, and the wait at the
    // end takes that as closed.
    QPointer<ui::Overlay> layer = overlay();
    if (!layer) return;
    QAbstractButton* button = nullptr;
    for (auto* b : layer->findChildren<QAbstractButton*>())
      if (b->text() == name || b->accessibleName() == name) button = b;
    ui::Card* entry = nullptr;
    // Sheet entries are cards rather than buttons and have no click() here, so they are found by
    // their spoken name and their signal is emitted. If both a button and a card match, the button
    // is used.
    for (auto* c : layer->findChildren<ui::Card*>())
      if (c->accessibleName() == name) entry = c;
    // This ends press but not the test that called it; the caller goes on with the layer still
    // open.
    ASSERT_TRUE(button || entry) << name.toStdString();
    if (button)
      button->click();
    else
      emit entry->clicked();
    qvtest::waitUntil([&] { return !layer || !layer->isVisible(); });
  }
  // Replaces whatever the field holds by setting its text in code, without key events. A test
  // about typing or pasting has to send keys to the line edit itself.
  void typeAndSave(const QString& text) {
    ui::Overlay* layer = overlay();
    auto* field = layer ? layer->findChild<ui::TextField*>() : nullptr;
    ASSERT_TRUE(field);
    field->setText(text);
    press(t->save());
  }
  // No message bar reads as an empty string, so "nothing was said" can be compared like any other
  // text.
  QString message() {
    ui::MessageBar* bar = ui::MessageBar::current(home);
    return bar ? bar->text() : QString();
  }
  // Keeps the order in which the service received the requests, so comparing with a list checks
  // the order and the number as well as the targets. The query string is a separate field of the
  // log and is left out.
  QStringList paths(std::string_view method, std::string_view pattern) {
    QStringList out;
    for (const auto& r : logged(method, pattern)) out << QString::fromStdString(r.path);
    return out;
  }

  QTemporaryDir dir;
  // The messenger is made from the runner, so the runner is declared first: members are made in
  // this order and destroyed in reverse, which ends the messenger before it.
  std::unique_ptr<engine::TaskRunner> runner = engine::CreateEventLoopTaskRunner();
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(runner.get());
  std::unique_ptr<Navigator> navigator;
  // Owned by the navigator once it is the root, so this pointer is invalid after navigator.reset()
  // until the next open().
  HomeScreen* home = nullptr;
  QStringList running;
  QList<QJsonObject> served;
  // The navigator's context points to this member. Members declared later are destroyed earlier,
  // so without the reset in TearDown it would go before the navigator that refers to it.
  qvtest::RecordingShare share;
  std::unique_ptr<AppLocalizations> t;
};

}  // namespace

// ---- folders -------------------------------------------------------------------------------

TEST_F(HomeActions, TheChipRowIsARowOfTheListBelowTheCardsAndScrollsWithIt) {
  prefs::signinNudgeDismissed.set(false);  // an anonymous device with meetings: the sign-in card shows
  createFolder("Sales");
  QList<QJsonObject> many;
  // Enough rows to overflow the 900-pixel window; otherwise the scroll bar would have no range and
  // the chips could not leave the view below.
  for (int i = 0; i < 30; ++i) many << meeting(QStringLiteral("m%1").arg(i));
  serve(many);
  open();
  navigator->show();
  FolderChipRow* chips = HomeScreenTestPeer::folderChips(home);
  HomeMeetingList* list = HomeScreenTestPeer::list(home);
  const auto kinds = [&] {
    QList<HomeRowKind> out;
    for (const HomeRow& row : home->model().rows().mid(0, 3)) out << row.kind();
    return out;
  };
  EXPECT_EQ(kinds(), (QList<HomeRowKind>{HomeRowKind::SignInCard, HomeRowKind::Chips, HomeRowKind::Meeting}));
  // On screen: on that row, below the card and above the first meeting.
  const auto top = [&] {
    // Both points go through screen coordinates, which gives the chips' top relative to the
    // viewport. visualRect answers in the same coordinates, so the two can be compared.
    return chips->mapToGlobal(QPoint(0, 0)).y() - list->viewport()->mapToGlobal(QPoint(0, 0)).y();
  };
  // Polled as a whole, because the layout settles in the event loop. QRect::bottom() is the last
  // pixel inside a rectangle, not the first below it, so the comparisons with the neighbouring
  // rows leave one pixel of play.
  EXPECT_TRUE(qvtest::waitUntil([&] {
    return chips->isVisibleTo(home) && top() == list->visualRect(home->model().index(1)).top() &&
           top() >= list->visualRect(home->model().index(0)).bottom() &&
           top() + chips->height() <= list->visualRect(home->model().index(2)).top() + 1;
  })) << top();
  // Assistive technology reaches the chips, as on the screen.
  const auto reachable = [](QAccessibleInterface* node, const QString& name, auto& self, int depth = 0) -> bool {
    // The lambda receives itself as `self`, because a lambda held in an auto variable cannot name
    // itself inside its own body. The depth limit ends the search in a very deep or circular tree.
    // A chip is recognised by its check box role as well as its name.
    if (!node || depth > 40) return false;
    if (node->text(QAccessible::Name) == name && node->role() == QAccessible::CheckBox) return true;
    for (int i = 0; i < node->childCount(); ++i)
      if (self(node->child(i), name, self, depth + 1)) return true;
    return false;
  };
  EXPECT_TRUE(reachable(QAccessible::queryAccessibleInterface(home), t->chipAll(), reachable));

  // It scrolls with the list, and out of view with it.
  list->verticalScrollBar()->setValue(40);
  EXPECT_TRUE(qvtest::waitUntil([&] { return top() == list->visualRect(home->model().index(1)).top(); })) << top();
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  // Off the visible part the row has to be hidden, not merely moved: isVisibleTo looks at the
  // widget's own state, not at whether it lies inside the viewport.
  EXPECT_TRUE(qvtest::waitUntil([&] { return !chips->isVisibleTo(home); }));

  // A filter that reshapes the list keeps the same chip row on its row.
  list->verticalScrollBar()->setValue(0);
  // Chips 0 to 2 are All, Starred and Shared with me, so the first folder is chip 3.
  chips->chips()[3]->click();  // Sales: no meeting in it
  ASSERT_EQ(home->model().rows().size(), 3);
  EXPECT_EQ(kinds(), (QList<HomeRowKind>{HomeRowKind::SignInCard, HomeRowKind::Chips, HomeRowKind::FilterEmpty}));
  // The list is rebuilt around the same widget. A new chip row at each filter change would leave
  // `chips` dangling and lose the row's focus and scroll position.
  EXPECT_EQ(HomeScreenTestPeer::folderChips(home), chips);
  EXPECT_TRUE(qvtest::waitUntil([&] {
    return chips->isVisibleTo(home) && top() == list->visualRect(home->model().index(1)).top();
  })) << top();
  EXPECT_TRUE(chips->chips()[3]->isChecked());
}

TEST_F(HomeActions, ANewFolderJoinsTheChipsInNameOrderAndABlankNameCallsNothing) {
  serve({meeting("m1")});
  createFolder("a");
  createFolder("C");
  open();
  // The two folders above were made with the same request, so the check compares with this count
  // and not with zero.
  const size_t creates = logged("POST", "/api/folders").size();

  // Running starts the task and lets the test go on: the dialog it opens is answered on the next
  // line, and wait() then runs until the task has ended. Waiting before the dialog is answered
  // would leave both sides waiting.
  Running<void> blank(home->folders().newFolder());
  typeAndSave("   ");
  ASSERT_TRUE(blank.wait().ok());
  EXPECT_EQ(logged("POST", "/api/folders").size(), creates) << "a blank name calls nothing";

  Running<void> created(home->folders().newFolder());
  EXPECT_TRUE(hasText(overlay(), t->newFolderTitle()));
  typeAndSave("  b ");
  ASSERT_TRUE(created.wait().ok());
  // The spaces around the typed name are removed before it is sent: "  b " arrives as "b".
  EXPECT_EQ(bodyJson(logged("POST", "/api/folders").back().body).value("name"), "b");
  // The order is by character code, not by dictionary: "C" (67) comes before "a" (97) and "b"
  // (98). The new folder is therefore chip 5, after the three fixed chips, "C" and "a".
  EXPECT_EQ(texts(HomeScreenTestPeer::folderChips(home)->chips()),
            (QStringList{t->chipAll(), t->chipStarred(), t->chipSharedWithMe(), "C", "a", "b", t->chipNewFolder()}));
  ASSERT_TRUE(home->state().filter.folderId);
  EXPECT_TRUE(HomeScreenTestPeer::folderChips(home)->chips()[5]->isChecked()) << "the new folder's chip is selected";
  EXPECT_FALSE(HomeScreenTestPeer::folderChips(home)->chips()[0]->isChecked());
  // With the sign-in card dismissed, row 0 is the chips and row 1 the first thing below them, here
  // the note that the folder is empty.
  EXPECT_EQ(home->model().rows()[1].kind(), HomeRowKind::FilterEmpty);
  EXPECT_EQ(std::get<FilterEmptyRow>(home->model().rows()[1].data).text, t->noMeetingsInFolder());

  // The chips drive the filters; the selected folder's chip stays selected when chosen again.
  HomeScreenTestPeer::folderChips(home)->chips()[5]->click();
  EXPECT_TRUE(home->state().filter.folderId);
  HomeScreenTestPeer::folderChips(home)->chips()[1]->click();
  // Starred is added to the folder filter instead of replacing it; the All chip on the next line
  // clears both at once.
  EXPECT_TRUE(home->state().filter.starredOnly && home->state().filter.folderId);
  HomeScreenTestPeer::folderChips(home)->chips()[0]->click();
  EXPECT_FALSE(home->state().filter.starredOnly || home->state().filter.folderId);
  EXPECT_TRUE(HomeScreenTestPeer::folderChips(home)->chips()[0]->isChecked());
}

// A pasted name goes no further than the service takes (60 characters) and the field says why; a
// name the service kept longer is shown and sent whole; a refused name says the service's reason,
// as plain text, where it gave one, other failures the action's own words.
TEST_F(HomeActions, AFolderNameIsCutOnlyWhereTheUserWentPastTheLimitAndARefusalSaysWhy) {
  const QString pasted = QStringLiteral("Quarterly planning with the regional partners and their attorneys.");
  // Both names have to be longer than 60 characters for the test to mean anything: the pasted one
  // loses its last 6, the kept one is 5 over and has to survive. The checks catch an edit that
  // shortens either.
  ASSERT_EQ(pasted.size(), 66);
  const QString kept = QStringLiteral("Quarterly planning with the regional partners and outside counsel");
  ASSERT_EQ(kept.size(), 65);
  serve({meeting("m1")});
  // Scripted after serve, which would clear it, and before open, so that the first load already
  // shows the long name.
  svc().forceResponse("GET", "/api/folders", 200,
                      QJsonDocument(QJsonObject{{"folders", QJsonArray{QJsonObject{{"id", "f_kept"}, {"name", kept}}}}})
                          .toJson()
                          .toStdString());
  open();

  navigator->show();
  Running<void> created(home->folders().newFolder());
  auto* field = overlay()->findChild<ui::TextField*>();
  ASSERT_TRUE(field);
  QGuiApplication::clipboard()->setText(pasted);
  // A real paste into the line edit, because the limit applies to what the user enters. The name
  // set by the rename dialog further down is longer than 60 characters and is left alone.
  QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->text(), pasted.left(60));
  EXPECT_EQ(field->cutNote(), t->folderNameTooLong()) << "the cut is told under the field";
  ASSERT_TRUE(qvtest::waitForAnimations());
  qvtest::renderToPng(navigator.get(), QStringLiteral("home_folder_name_cut"));
  press(t->save());
  ASSERT_TRUE(created.wait().ok());
  EXPECT_EQ(bodyJson(logged("POST", "/api/folders").back().body).value("name"), pasted.left(60));

  // The menu is handed the folder as a value, so the test can build one itself instead of finding
  // it on the screen.
  const qv::Folder folder = qv::Folder::fromJson({{"id", "f_kept"}, {"name", kept}});
  Running<void> renamed(home->folders().folderMenu(folder));
  // The entry's text wraps the name in direction isolates, so the expected name has to be built
  // with isolate() too or no entry would match. Pressing it closes the sheet, and the name dialog
  // opens after it.
  press(t->renameQuoted(isolate(kept)));
  field = overlay()->findChild<ui::TextField*>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), kept) << "the name as the service keeps it";
  EXPECT_EQ(field->cutNote(), QString());
  press(t->save());
  ASSERT_TRUE(renamed.wait().ok());
  EXPECT_EQ(bodyJson(logged("PATCH", "/api/folders/*").back().body).value("name"), kept) << "sent whole";

  // The tags are there to show that the message is displayed as plain text: read as rich text,
  // they would vanish and turn words bold.
  const QString said = QStringLiteral("A folder needs a name of up to 60 characters <b>or fewer</b>.");
  // The service's own words are shown for the refusals 400 and 409 when the body has them. A 400
  // without a text and any 500 here give the action's general message, so that "database locked"
  // does not reach the user.
  const struct {
    const char* method;
    int status;
    const char* body;
    QString shown;
  } cases[] = {{"POST", 400, R"({"error":"A folder needs a name of up to 60 characters <b>or fewer</b>."})", said},
               {"POST", 409, R"({"error":"A folder with that name exists already."})",
                QStringLiteral("A folder with that name exists already.")},
               {"POST", 400, "{}", t->couldNotCreateFolder()},
               {"POST", 500, R"({"error":"database locked"})", t->couldNotCreateFolder()},
               {"PATCH", 400, R"({"error":"A folder needs a name of up to 60 characters <b>or fewer</b>."})", said},
               {"PATCH", 500, R"({"error":"database locked"})", t->couldNotRenameFolder()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status) + " " + c.body);
    // Takes back the answer scripted for the case before. The scripted folder list goes as well,
    // which does not matter here, because the menu is given `folder` directly.
    serve({meeting("m1")});
    const bool create = std::string_view(c.method) == "POST";
    svc().forceResponse(c.method, create ? "/api/folders" : "/api/folders/*", c.status, c.body);
    // Some cases in a row expect the same text, so a bar left from the one before could make a
    // case pass that showed nothing. It is closed, and its end awaited, before the next action.
    if (ui::MessageBar* bar = ui::MessageBar::current(home)) bar->dismiss();
    ASSERT_TRUE(qvtest::waitUntil([&] { return message().isEmpty(); }));
    if (create) {
      Running<void> made(home->folders().newFolder());
      typeAndSave("Partners");
      ASSERT_TRUE(made.wait().ok());
    } else {
      Running<void> named(home->folders().folderMenu(folder));
      press(t->renameQuoted(isolate(kept)));
      typeAndSave("Partners");
      ASSERT_TRUE(named.wait().ok());
    }
    EXPECT_EQ(message(), c.shown);
    ui::MessageBar* bar = ui::MessageBar::current(home);
    ASSERT_TRUE(bar);
    // Only labels with the message itself are checked. A QLabel left at its default format guesses
    // from the text and would take the tags as markup.
    for (QLabel* label : bar->findChildren<QLabel*>())
      if (label->text() == c.shown) EXPECT_EQ(label->textFormat(), Qt::PlainText) << "the service's words, as written";
  }
}

// A folder chip of the longest name the service keeps fits a narrow window with its name cut short
// (the whole name its tooltip and spoken name), and the Tab key brings every chip of the row, "New"
// last, fully into view, left to right and right to left.
TEST_F(HomeActions, EveryChipComesFullyIntoViewOnANarrowWindow) {
  // W is among the widest letters, so 60 of them are far wider than the narrow windows below and
  // the chip has to cut the name.
  const QString longest = QString(60, QLatin1Char('W'));
  createFolder(longest);
  createFolder(QString(60, QChar(0x0645)));  // Arabic letters
  serve({meeting("m1")});
  // Each rendered with "New" focused, the row scrolled to its end.
  const struct {
    const char* language;
    int width;
    ui::Theme::Mode mode;
    const char* rendering;
  } cases[] = {{"en", 400, ui::Theme::Mode::Light, nullptr},
               {"en", 460, ui::Theme::Mode::Light, ""},
               {"en", 460, ui::Theme::Mode::Dark, "_dark"},
               {"ar", 460, ui::Theme::Mode::Light, "_ar"},
               {"en", 1280, ui::Theme::Mode::Light, "_wide"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.width));
    // Theme, language and direction are set for the whole process, so they are in place before the
    // screen is built and are put back after the loop for the tests that follow.
    ui::Theme::setMode(c.mode);
    setInterfaceLocale(AppLocale{QString::fromLatin1(c.language), {}, {}});
    qApp->setLayoutDirection(QString(c.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    open();
    navigator->resize(c.width, 900);
    navigator->show();
    // QApplication reports a focus widget only for the active window; without this the Tab steps
    // below would have nothing to start from.
    QApplication::setActiveWindow(navigator.get());
    FolderChipRow* row = HomeScreenTestPeer::folderChips(home);
    const QList<ui::Chip*> chips = row->chips();
    // All, Starred, Shared with me, the two folders and New. W sorts before the Arabic letters by
    // character code, so chip 3 is the long Latin name.
    ASSERT_EQ(chips.size(), 6);
    EXPECT_EQ(chips[3]->accessibleName(), longest);
    EXPECT_EQ(chips[3]->toolTip(), longest) << "a name cut short shows whole in its tooltip";
    auto* area = row->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    const QRect window = QRect(QPoint(0, 0), home->size());
    // The viewport itself has to lie inside the window; otherwise a chip inside the viewport could
    // still be cut off by the window's edge.
    ASSERT_TRUE(window.contains(QRect(area->viewport()->mapTo(home, QPoint(0, 0)), area->viewport()->size())));
    chips[0]->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 0; i < chips.size(); ++i) {
      // The first chip got the focus directly, so Tab is pressed from the second on. Each press
      // goes to the widget that has the focus, and the check after it fails if the order skips a
      // chip or leaves the row.
      if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), chips[i]) << i;
      // The chip's rectangle in the viewport's coordinates; contains() then asks for the whole
      // chip, not just a part of it, to be in view.
      const QRect chip(chips[i]->mapTo(area->viewport(), QPoint(0, 0)), chips[i]->size());
      EXPECT_TRUE(area->viewport()->rect().contains(chip))
          << "chip " << i << " at " << chip.x() << " of width " << chip.width() << " in " << area->viewport()->width();
    }
    // A null name means no picture, while the empty string is a valid suffix and does draw one.
    if (c.rendering)
      qvtest::renderToPng(navigator.get(), QStringLiteral("home_chips_long_names%1").arg(c.rendering), {c.width, 900});
  }
  ui::Theme::setMode(ui::Theme::Mode::Light);
  setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
  qApp->setLayoutDirection(Qt::LeftToRight);
}

// With two long folder chips on a narrow window the row shows, by pointer alone, that it goes on:
// the end with chips beyond it fades them under a chevron, a click there scrolls them in until
// "New" is whole in view (the mark then moves to the other end), and the wheel takes the row back;
// left to right and right to left.
TEST_F(HomeActions, TheChipRowShowsItGoesOnAndThePointerBringsNewIntoView) {
  createFolder(QString(60, QLatin1Char('W')));
  createFolder(QString(60, QChar(0x0645)));  // Arabic letters
  serve({meeting("m1")});
  const struct {
    const char* language;
    int width;
    const char* rendering;
  } cases[] = {{"en", 460, "_start"}, {"ar", 460, "_start_ar"}, {"en", 1280, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.width));
    const bool rtl = QString(c.language) == "ar";
    setInterfaceLocale(AppLocale{QString::fromLatin1(c.language), {}, {}});
    qApp->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    open();
    navigator->resize(c.width, 900);
    navigator->show();
    FolderChipRow* row = HomeScreenTestPeer::folderChips(home);
    auto* area = row->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    ui::Chip* newChip = row->chips().last();
    // True only when the whole chip lies in the viewport; a chip that shows in part counts as out
    // of view. It is measured again at each call, since the chips move as the row scrolls.
    const auto inView = [&] {
      const QRect chip(newChip->mapTo(area->viewport(), QPoint(0, 0)), newChip->size());
      return area->viewport()->rect().contains(chip);
    };
    // The start of the row is its leading end: the trailing one shows the chips beyond it.
    auto* leading = area->findChild<QWidget*>(rtl ? "chipRowRightEnd" : "chipRowLeftEnd");
    // The marks are named after the physical sides, while the row starts at the right in Arabic,
    // so the two names swap with the direction.
    auto* trailing = area->findChild<QWidget*>(rtl ? "chipRowLeftEnd" : "chipRowRightEnd");
    ASSERT_TRUE(leading && trailing);
    // The marks depend on the laid-out width of the row, so neither they nor the chip's place mean
    // anything before the content has a size.
    ASSERT_TRUE(qvtest::waitUntil([&] { return newChip->isVisible() && area->widget()->width() > 0; }));
    ASSERT_TRUE(qvtest::waitForAnimations());
    if (c.width > 1000) {  // every chip in view, the row's margins beyond it: no marks
      EXPECT_TRUE(inView());
      EXPECT_FALSE(leading->isVisible() || trailing->isVisible());
      continue;
    }
    EXPECT_FALSE(inView());
    EXPECT_FALSE(leading->isVisible());
    ASSERT_TRUE(trailing->isVisible()) << "the row shows that it goes on";
    if (c.rendering)
      qvtest::renderToPng(navigator.get(), QStringLiteral("home_chips_scroll%1").arg(c.rendering), {c.width, 900});
    // One click may not reach the end, so the test clicks until the mark goes. The limit of 10
    // keeps a mark that stays from hanging the test; the checks after the loop then fail.
    for (int clicks = 0; trailing->isVisible() && clicks < 10; ++clicks)
      QTest::mouseClick(trailing, Qt::LeftButton, {}, trailing->rect().center());
    EXPECT_TRUE(inView()) << "clicks on the mark bring \"New\" whole into view";
    EXPECT_FALSE(trailing->isVisible());
    EXPECT_TRUE(leading->isVisible()) << "the chips passed lie beyond the other end now";

    // The wheel, turned back, brings the row to its start.
    for (int turns = 0; leading->isVisible() && turns < 20; ++turns) {
      // A plain vertical wheel step: 120 is one notch, and the positive sign means turned away
      // from the user. The sideways row has to take it as a move to its start in both directions,
      // so the same event serves Arabic.
      QWheelEvent back(QPointF(50, 10), area->viewport()->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(area->viewport(), &back);
    }
    EXPECT_FALSE(leading->isVisible());
    EXPECT_TRUE(trailing->isVisible());
  }
  setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
  qApp->setLayoutDirection(Qt::LeftToRight);
}

TEST_F(HomeActions, TheFolderSheetRenamesAndDeletesAndARefusedDeleteStillLeavesTheFolder) {
  serve({meeting("m1")});
  const QString id = createFolder("Clients");
  open();
  const qv::Folder folder = qv::Folder::fromJson({{"id", id}, {"name", "Clients"}});
  // Opening has already loaded the list, so the reloads are counted from here.
  const size_t loads = logged("GET", "/api/meetings").size();

  Running<void> rename(home->folders().folderMenu(folder));
  press(t->renameQuoted(isolate("Clients")));
  EXPECT_EQ(overlay()->findChild<ui::TextField*>()->text(), "Clients");
  typeAndSave("Clients");
  ASSERT_TRUE(rename.wait().ok());
  EXPECT_EQ(paths("PATCH", "/api/folders/*"), QStringList{"/api/folders/" + id}) << "the same name is sent too";
  EXPECT_EQ(logged("GET", "/api/meetings").size(), loads + 1);

  // The folder about to be deleted is selected first, so that the check further down can see the
  // list leave it. The fields of the filter are the folder, starred and shared.
  home->folders().setFilter(ListFilter{id, false, false});
  svc().forceResponse("DELETE", "/api/folders/*", 500, R"({"error":"no"})");
  Running<void> remove(home->folders().folderMenu(folder));
  press(t->deleteFolder());
  ASSERT_TRUE(remove.wait().ok());
  EXPECT_EQ(message(), t->couldNotDeleteFolder());
  EXPECT_FALSE(home->state().filter.folderId) << "the list leaves the folder even when the delete was refused";
  // One reload for the rename and one for the refused delete. Setting the filter, and leaving it,
  // work on the meetings already loaded and ask the service for nothing.
  EXPECT_EQ(logged("GET", "/api/meetings").size(), loads + 2);
}

TEST_F(HomeActions, ARefusedSuggestionLeavesAtOnceAndComesBackWithTheReload) {
  const QString id = createFolder("Sales");
  serve({meeting("m1", {{"folder_suggested", id}})});
  svc().forceResponse("PATCH", "/api/meetings/m1", 500, R"({"error":"no"})");
  open();
  ASSERT_EQ(std::get<MeetingRow>(home->model().rows()[1].data).suggestion, t->fileInFolderQuestion(isolate("Sales")));

  Running<void> accept(
      HomeScreenTestPeer::acceptFolderSuggestion(home, std::get<MeetingRow>(home->model().rows()[1].data).meeting));
  // Checked before wait() lets the answer in: the row has to change as soon as the action starts.
  EXPECT_FALSE(std::get<MeetingRow>(home->model().rows()[1].data).suggestion)
      << "the suggestion leaves before the service answers";
  ASSERT_TRUE(accept.wait().ok());
  EXPECT_EQ(bodyJson(logged("PATCH", "/api/meetings/m1").back().body).value("folder_id"), id);
  EXPECT_EQ(message(), t->couldNotFileIt());
  // The served list still carries the suggestion, as the refused change altered nothing, so the
  // reload brings the question back to the row.
  EXPECT_EQ(std::get<MeetingRow>(home->model().rows()[1].data).suggestion, t->fileInFolderQuestion(isolate("Sales")));
}

// The suggestion is read with its row and reached with Tab after it: Enter files the meeting, and
// the close button after it dismisses the suggestion.
TEST_F(HomeActions, TheKeyboardReachesTheSuggestionAndAScreenReaderReadsIt) {
  const QString id = createFolder("Sales");
  // Both meetings have a suggestion, so one can be dismissed and the other filed in the same run.
  serve({meeting("m1", {{"folder_suggested", id}}), meeting("m2", {{"folder_suggested", id}})});
  open();
  navigator->show();
  QApplication::setActiveWindow(navigator.get());
  const QString question = t->fileInFolderQuestion(isolate("Sales"));
  ASSERT_EQ(std::get<MeetingRow>(home->model().rows()[1].data).suggestion, question);
  HomeMeetingList* list = HomeScreenTestPeer::list(home);
  // Children of the list count as its rows do: 0 is the chips, 1 the first meeting.
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list)->child(1);
  ASSERT_NE(row, nullptr);
  // Read without the isolates that order the folder's name on screen.
  EXPECT_TRUE(row->text(QAccessible::Name).endsWith(QStringLiteral(", ") + ui::spokenText(question)))
      << row->text(QAccessible::Name).toStdString();

  list->setFocus(Qt::TabFocusReason);
  list->setCurrentIndex(home->model().index(2));
  // The first Tab moves from the row to its question, the second to the close button.
  // focusedRowControl() is null while the row itself has the focus, hence the assertion before
  // each use.
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_TRUE(list->focusedRowControl());
  EXPECT_EQ(list->focusedRowControl()->name, question);
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_TRUE(list->focusedRowControl());
  EXPECT_EQ(list->focusedRowControl()->name, t->dismiss());
  // The ids are read from the rows instead of written out, because both meetings start at the same
  // time and the test does not depend on which comes first.
  const std::string dismissed =
      "/api/meetings/" + std::get<MeetingRow>(home->model().rows()[2].data).meeting.id.toStdString();
  const std::string filed =
      "/api/meetings/" + std::get<MeetingRow>(home->model().rows()[1].data).meeting.id.toStdString();
  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PATCH", dismissed).empty(); }));
  // Dismissing sends an explicit null. A body without the field would give an undefined value, for
  // which isNull() is false.
  EXPECT_TRUE(bodyJson(logged("PATCH", dismissed).back().body).value("folder_suggested").isNull());

  // Moving to another row starts again at the row itself, so a single Tab reaches its question.
  list->setCurrentIndex(home->model().index(1));
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_TRUE(list->focusedRowControl());
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PATCH", filed).empty(); }));
  EXPECT_EQ(bodyJson(logged("PATCH", filed).back().body).value("folder_id"), id);
}

// ---- selection -----------------------------------------------------------------------------

TEST_F(HomeActions, DeletingGoesOnPastAFailureSilentlyAndReloadsOnce) {
  serve({meeting("m1"), meeting("m2"), meeting("m3")});
  svc().forceResponse("DELETE", "/api/meetings/m1", 500, R"({"error":"no"})");
  open();
  // The meeting whose delete is refused is second of three in the selection, so the request for m2
  // after it shows that the failure did not end the run.
  for (const char* id : {"m3", "m1", "m2"}) home->selection().toggle(id);

  Running<void> cancelled(home->selection().deleteSelected());
  press(t->cancel());
  ASSERT_TRUE(cancelled.wait().ok());
  EXPECT_EQ(home->state().selected.size(), 3) << "cancelling keeps the selection";
  EXPECT_TRUE(logged("DELETE", "/api/meetings/*").empty());

  const size_t loads = logged("GET", "/api/meetings").size();
  // The delay keeps the deletes running long enough to look at the screen between them. They go
  // one after another, so fewer than three have been sent when the selection clears.
  svc().delay("DELETE", "/api/meetings/*", std::chrono::milliseconds(100));
  Running<void> deleted(home->selection().deleteSelected());
  press(t->delete_());
  EXPECT_TRUE(qvtest::waitUntil([&] { return home->state().selected.isEmpty(); }))
      << "normal mode from the start of the deletes";
  EXPECT_LT(logged("DELETE", "/api/meetings/*").size(), 3u);
  EXPECT_TRUE(HomeScreenTestPeer::appBar(home)->isVisibleTo(home));
  ASSERT_TRUE(deleted.wait().ok());
  EXPECT_EQ(paths("DELETE", "/api/meetings/*"),
            (QStringList{"/api/meetings/m3", "/api/meetings/m1", "/api/meetings/m2"}));
  EXPECT_EQ(message(), QString()) << "a failed delete says nothing";
  // A single reload after the last delete, not one for each meeting, and the refused delete does
  // not prevent it.
  EXPECT_EQ(logged("GET", "/api/meetings").size(), loads + 1);
}

// The deletes and moves the user confirmed go on when the screen goes meanwhile (signed out); the
// reload was the screen's and goes with it.
TEST_F(HomeActions, ConfirmedDeletesAndMovesGoOnWhenTheScreenGoes) {
  const QString folder = createFolder("Sales");
  const struct {
    const char* name;
    const char* method;
    // The actions are stored as functions because each case opens a new screen: `home` and its
    // folders are read when the function is called, not when the table is built.
    std::function<QCoro::Task<>()> act;
    QString confirm;  // the button or sheet entry that confirms
  } cases[] = {
      {"delete", "DELETE", [this] { return home->selection().deleteSelected(); }, t->delete_()},
      {"move", "PATCH", [this] { return home->selection().moveSelected(home->state().folders); }, "Sales"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve({meeting("m1"), meeting("m2"), meeting("m3")});
    open();
    for (const char* id : {"m1", "m2", "m3"}) home->selection().toggle(id);
    // Opening the screen loads the meetings too. Dropping those requests lets the last check ask
    // for no load at all.
    svc().clearRequests();
    // The first request is still waiting for its answer when the screen is destroyed below, and
    // the other two have not been sent yet.
    svc().delay(c.method, "/api/meetings/*", std::chrono::milliseconds(200));
    Running<void> confirmed(c.act());
    press(c.confirm);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged(c.method, "/api/meetings/*").empty(); }));
    navigator.reset();
    // The task may end normally or with the error that says its owner has gone; any other error is
    // a failure. The requests are read after that, so all three have to be sent by the time the
    // task ends.
    const auto& ended = confirmed.wait();
    ASSERT_TRUE(ended.finished);
    EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
    EXPECT_EQ(paths(c.method, "/api/meetings/*"),
              (QStringList{"/api/meetings/m1", "/api/meetings/m2", "/api/meetings/m3"}));
    if (std::string_view(c.method) == "PATCH")
      for (const auto& patch : logged("PATCH", "/api/meetings/*"))
        EXPECT_EQ(bodyJson(patch.body).value("folder_id"), folder) << patch.body;
    EXPECT_TRUE(logged("GET", "/api/meetings").empty()) << "no reload after the screen went";
  }
}

TEST_F(HomeActions, MovingToNoFolderSendsNullForEverySelectedMeeting) {
  const QString id = createFolder("Sales");
  serve({meeting("m1", {{"folder_id", id}}), meeting("m2", {{"folder_id", id}})});
  open();
  home->selection().toggle("m2");
  home->selection().toggle("gone");  // vanished from the list: still sent
  Running<void> moved(home->selection().moveSelected(home->state().folders));
  press(t->noFolderAll());
  ASSERT_TRUE(moved.wait().ok());
  const auto patches = logged("PATCH", "/api/meetings/*");
  // The entries are read by number below, so a wrong count has to stop the test here.
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(patches[0].path, "/api/meetings/m2");
  EXPECT_EQ(patches[1].path, "/api/meetings/gone");
  for (const auto& patch : patches) {
    const QJsonObject body = bodyJson(patch.body);
    // Taking a meeting out of its folder needs the field present with the value null; leaving the
    // field out would not say the same, so both are checked.
    EXPECT_TRUE(body.contains("folder_id") && body.value("folder_id").isNull()) << patch.body;
  }
  EXPECT_TRUE(home->state().selected.isEmpty());
}

TEST_F(HomeActions, ExportDownloadsOnceForTwoPressesAndARefusalKeepsTheSelection) {
  serve({meeting("m1"), meeting("m2")});
  open();
  // Selected against the order of the list, so that ids=m2,m1 in the request shows the order of
  // selection being kept.
  home->selection().toggle("m2");
  home->selection().toggle("m1");
  svc().forceResponseWithHeaders(
      "GET", "/api/export/pdfs", 200, "PK\x05\x06zip",
      {{"Content-Type", "application/zip"}, {"Content-Disposition", R"(attachment; filename="minutes.zip")"}}, 1);
  // The download has to be still running when the second press comes; without the delay the two
  // might simply follow one another.
  svc().delay("GET", "/api/export/pdfs", std::chrono::milliseconds(300), 1);
  Running<void> first(home->selection().exportSelected());
  Running<void> second(home->selection().exportSelected());
  EXPECT_TRUE(home->selection().exporting());
  // The second press ends without a request or a chooser of its own, while the first is still
  // under way.
  ASSERT_TRUE(second.wait().ok());
  // The first task waits for this choice once the file has arrived, so it has to be made before
  // first.wait().
  const auto chooser = qvtest::pickShareChoice(home, "Open");
  EXPECT_EQ(chooser.title, "Meeting minutes (2 PDFs)");
  EXPECT_EQ(chooser.choices, (QStringList{"Save a copy…", "Open", "E-mail"}));
  ASSERT_TRUE(first.wait().ok());
  const auto downloads = logged("GET", "/api/export/pdfs");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(downloads[0].query).startsWith("ids=m2,m1&token="));
  ASSERT_EQ(share.steps.size(), 1);
  EXPECT_EQ(share.steps[0].action, qvtest::RecordingShare::Action::Open);
  // The file takes its name from the Content-Disposition header of the answer.
  EXPECT_TRUE(share.steps[0].arguments.value(0).endsWith("minutes.zip"));
  EXPECT_TRUE(home->state().selected.isEmpty());
  EXPECT_FALSE(home->selection().exporting());

  home->selection().toggle("m1");
  svc().forceResponse("GET", "/api/export/pdfs", 500, R"({"error":"The export is not ready."})", 1);
  ASSERT_TRUE(run(home->selection().exportSelected()).ok());
  EXPECT_EQ(message(), "The export is not ready.");
  EXPECT_EQ(home->selection().order(), QStringList{"m1"}) << "the user can press export again";
  EXPECT_FALSE(home->selection().exporting());
}

TEST_F(HomeActions, ShiftClickSelectsTheMeetingsBetweenAndEscapeClearsThem) {
  serve({meeting("m1"), meeting("m2"), meeting("m3"), meeting("m4")});
  open();
  // Row 0 is the chips, so row 2 is m2. That row becomes the start of the range, and the next
  // call, with row 4, selects m2 to m4.
  home->selection().selectRange(home->model().rows(), 2);  // nothing selected yet: the row alone
  EXPECT_EQ(home->selection().order(), QStringList{"m2"});
  home->selection().selectRange(home->model().rows(), 4);
  EXPECT_EQ(home->selection().order(), (QStringList{"m2", "m3", "m4"}));
  // Sent straight to the screen, because the window is not shown yet and has no focus to deliver a
  // key to.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(home, &escape);
  EXPECT_TRUE(home->state().selected.isEmpty());

  // Ctrl-click and Ctrl+Space toggle a row without opening it.
  HomeMeetingList* list = HomeScreenTestPeer::list(home);
  // From here real mouse and key events are used, and the positions of the rows are needed to aim
  // them.
  navigator->show();
  const QPoint first = list->visualRect(home->model().index(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
  EXPECT_EQ(home->selection().order(), QStringList{"m1"});
  // The Ctrl-click on m1 set the start of the range, so Shift-click on row 3 selects m1 to m3.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    list->visualRect(home->model().index(3)).center());
  EXPECT_EQ(home->selection().order(), (QStringList{"m1", "m2", "m3"}));
  list->setCurrentIndex(home->model().index(2));
  QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
  // Toggling m2 off leaves the others in their order.
  EXPECT_EQ(home->selection().order(), (QStringList{"m1", "m3"}));
}

// ---- the strip -----------------------------------------------------------------------------

TEST(DesktopVersion, NewerComparesNumbersNotText) {
  struct Case {
    const char* offered;
    bool newer;
  };
  const Case cases[] = {
      {"1.3.10", true},
      {"1.3.2", false},
      {"1.3.1", false},
      {"2.0", false},
      {"v1.4.0", false},
      {" 1.4.0 ", true},
      {"1.4.0-beta", true},
      {"1.4.0.7", true},
      {"", false},
      {"2.0.0x", true},
      {"0010.0.0", true},
      {"1.2.99", false},
      {"99999999999999999999.0.0", true},
  };
  for (const Case& c : cases) EXPECT_EQ(isNewerVersion(c.offered), c.newer) << c.offered;
  // The table above is written against this version, so raising it means going through the cases
  // again.
  EXPECT_EQ(builtInVersion(), "1.3.2");
  // If the program's own version cannot be read, nothing counts as newer.
  EXPECT_FALSE(isNewerVersion("9.9.9", "not a version"));
}

TEST_F(HomeActions, TheUpdateCheckOffersOnlyANewerVersionWithAnHttpsAddress) {
  struct Case {
    int status;
    const char* body;
    std::optional<QString> version;
  };
  // One good answer, then answers with a single thing wrong: no address for this system, an
  // address that is not text or not https, a version that is the same, not text or absent, a body
  // of another shape, and a failure status around a good body.
  const Case cases[] = {
      {200, R"({"version":"1.4.0","HERE":{"url":"https://dl.example/q"},"mac":{}})", "1.4.0"},
      // Another system's download does not run here (the Windows installer on Linux).
      {200, R"({"version":"1.4.0","OTHER":{"url":"https://dl.example/q"}})", std::nullopt},
      {200, R"({"version":"1.4.0","OTHER":{"url":"https://dl.example/q"},"HERE":{}})", std::nullopt},
      {200, R"({"version":"1.4.0"})", std::nullopt},
      {200, R"({"version":"1.4.0","HERE":{}})", std::nullopt},
      {200, R"({"version":"1.4.0","HERE":{"url":7}})", std::nullopt},
      {200, R"({"version":"1.4.0","HERE":{"url":"http://dl.example/q"}})", std::nullopt},
      {200, R"({"version":"1.4.0","HERE":{"url":"file:///C:/q"}})", std::nullopt},
      {200, R"({"version":"1.3.2","HERE":{"url":"https://dl.example/q"}})", std::nullopt},
      {200, R"({"version":140,"HERE":{"url":"https://dl.example/q"}})", std::nullopt},
      {200, R"({"HERE":{"url":"https://dl.example/q"}})", std::nullopt},
      {200, R"(["1.4.0"])", std::nullopt},
      {200, "not json", std::nullopt},
      {503, R"({"version":"1.4.0","HERE":{"url":"https://dl.example/q"}})", std::nullopt},
  };
  for (const Case& c : cases) {
    svc().clearScripts();
    svc().forceResponse("GET", "/api/desktop/latest", c.status, forThisSystem(c.body).toStdString());
    const auto answer = run(checkForUpdate(api()));
    // A failed check is an answer without a version, not an error: the task ends well for the 503
    // and the broken body too.
    ASSERT_TRUE(answer.ok()) << c.body;
    EXPECT_EQ(answer.value->has_value() ? std::optional((*answer.value)->version) : std::nullopt, c.version) << c.body;
  }
  // Clearing the scripts keeps the request log, so this looks at the requests of all the cases.
  // Header names do not depend on letter case, hence the lower case.
  for (const auto& request : logged("GET", "/api/desktop/latest"))
    for (const auto& [name, value] : request.headers)
      EXPECT_NE(QString::fromStdString(name).toLower(), "authorization");

  svc().clearScripts();
  // A connection that is cut has to end in the same quiet "no update" as a bad answer.
  svc().drop("GET", "/api/desktop/latest", 1);
  const auto dropped = run(checkForUpdate(api()));
  EXPECT_TRUE(dropped.ok() && !dropped.value->has_value());
}

TEST(MeetingApps, TaskListLinesAndPathsFindTheFirstMeetingApplication) {
  struct Case {
    const char* taskList;
    std::optional<QString> app;
  };
  // Lines in the CSV form of the Windows task list count by their first field; plain paths count
  // by their last part, whatever the letter case and with or without ".exe". The whole name has to
  // match: "zoomit.exe" and "skypehost.exe" find nothing. Blank lines are skipped.
  const Case cases[] = {
      {"\"Teams.exe\",\"4120\",\"Console\",\"1\",\"90 K\"\r\n\"Zoom.exe\",\"77\",\"Console\",\"1\",\"9 K\"\r\n",
       "Microsoft Teams"},
      {"\"msteams.exe\",\"1\"\r\n", "Microsoft Teams"},
      {"\"webex.exe\",\"1\"\r\n", "Webex"},
      {"\"CiscoCollabHost.exe\",\"1\"\r\n", "Webex"},
      {"\"ms-teams.exe\",\"1\"\r\n", "Microsoft Teams"},
      {"\"skypehost.exe\",\"1\"\r\n\"explorer.exe\",\"2\"\r\n", std::nullopt},
      {"C:\\Program Files\\Zoom\\bin\\ZOOM.EXE", "Zoom"},
      {"/Applications/zoom.us.app/Contents/MacOS/zoom.us", "Zoom"},
      {"/usr/bin/skype", "Skype"},
      {"Microsoft Teams", "Microsoft Teams"},
      {"\r\n  \r\n", std::nullopt},
      {"zoomit.exe", std::nullopt},
  };
  for (const Case& c : cases) {
    QStringList names;
    for (const std::string& name : processes::imageNamesFromTaskList(c.taskList)) names << QString::fromStdString(name);
    EXPECT_EQ(meetingAppIn(names), c.app) << c.taskList;
  }
}

TEST_F(HomeActions, TheUpdateStripComesFirstAndEachStripIsDismissedItsOwnWay) {
  offerVersion("1.4.0");
  running = {"explorer.exe", "Teams.exe"};
  // Declared before the owner of the strip, whose callback refers to it, so the counter outlives
  // the strip.
  int records = 0;
  auto owner = std::make_unique<QWidget>();
  AppContext::install(owner.get(), AppContext::shipped());  // as on the app's window
  auto* strip = new DesktopBanner([&] { ++records; }, DesktopBanner::kPollEvery, owner.get());
  // The test does not wait for this interval; it calls the poll itself through the peer.
  EXPECT_EQ(DesktopBannerTestPeer::pollTimer(strip)->interval(), 20000);
  // The update check and the look at the running programs end in no fixed order, and the texts
  // below need both results.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return DesktopBannerTestPeer::release(strip).has_value() && DesktopBannerTestPeer::app(strip).has_value();
  }));
  EXPECT_TRUE(DesktopBannerTestPeer::showing(strip));
  EXPECT_EQ(DesktopBannerTestPeer::textLabel(strip)->text(), "Quorvanta 1.4.0 is available.");
  EXPECT_EQ(DesktopBannerTestPeer::actionButton(strip)->text(), "Download");

  DesktopBannerTestPeer::closeButton(strip)->click();
  // The closed version is stored, not a mere yes or no, which is what lets 1.5.0 show later
  // although 1.4.0 was closed.
  EXPECT_EQ(prefs::desktopUpdateDismissed.get(), std::optional<QString>("1.4.0"));
  // The application was found all along; closing the update uncovers its text.
  EXPECT_EQ(DesktopBannerTestPeer::textLabel(strip)->text(), "Microsoft Teams is open. Record this meeting?");
  DesktopBannerTestPeer::actionButton(strip)->click();
  EXPECT_EQ(records, 1);

  DesktopBannerTestPeer::closeButton(strip)->click();
  EXPECT_FALSE(DesktopBannerTestPeer::showing(strip));
  run(DesktopBannerTestPeer::poll(strip));
  EXPECT_FALSE(DesktopBannerTestPeer::showing(strip)) << "hidden while the same application keeps running";
  // One poll without a meeting application is what undoes the closing, so the next one that finds
  // it shows the strip again. Going directly from running to running, as above, does not.
  running = {"explorer.exe"};
  run(DesktopBannerTestPeer::poll(strip));
  running = {"Teams.exe"};
  run(DesktopBannerTestPeer::poll(strip));
  EXPECT_TRUE(DesktopBannerTestPeer::showing(strip)) << "shown again after a poll found no meeting application";

  // The closed version stays closed on the next start; a later version shows.
  auto again = std::make_unique<DesktopBanner>([] {}, DesktopBanner::kPollEvery, owner.get());
  run(DesktopBannerTestPeer::checkUpdate(again.get()));
  EXPECT_FALSE(DesktopBannerTestPeer::release(again.get()));
  offerVersion("1.5.0");
  run(DesktopBannerTestPeer::checkUpdate(again.get()));
  ASSERT_TRUE(DesktopBannerTestPeer::release(again.get()));
  EXPECT_EQ(DesktopBannerTestPeer::release(again.get())->version, "1.5.0");
}

TEST_F(HomeActions, TheStripLivesOnlyInNormalModeAndChecksAgainWhenItComesBack) {
  serve({meeting("m1")});
  running = {"Zoom.exe"};
  open();
  // The strip shows with whichever of its two checks answers first: both are waited for.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return banner() && DesktopBannerTestPeer::showing(banner()) && !logged("GET", "/api/desktop/latest").empty();
  }));
  // Taken after the first check was logged; otherwise that check could arrive late and pass for
  // the one made by the new strip.
  const auto checks = logged("GET", "/api/desktop/latest").size();
  home->selection().toggle("m1");
  EXPECT_FALSE(banner());
  home->selection().clear();
  // Present as soon as the selection is cleared, as a new strip that makes its own update check,
  // which is the one more request awaited below.
  ASSERT_TRUE(banner());
  EXPECT_TRUE(qvtest::waitUntil([&] { return logged("GET", "/api/desktop/latest").size() == checks + 1; }));
}

// ---- renderings ----------------------------------------------------------------------------

TEST_F(HomeActions, RendersTheChipsTheStripsAndSelectionMode) {
  const QString sales = createFolder("Sales");
  createFolder("Clients");
  const QList<QJsonObject> meetings{meeting("m1", {{"folder_id", sales}, {"bookmarked", true}}),
                                    meeting("m2", {{"folder_suggested", sales}}), meeting("m3")};
  struct Variant {
    const char* suffix;
    ui::Theme::Mode mode;
    const char* language;
    QSize size;
  };
  const Variant variants[] = {{"", ui::Theme::Mode::Light, "en", {460, 900}},
                              {"_dark", ui::Theme::Mode::Dark, "en", {460, 900}},
                              {"_ar", ui::Theme::Mode::Light, "ar", {460, 900}},
                              {"_wide", ui::Theme::Mode::Light, "en", {1280, 800}}};
  for (const Variant& v : variants) {
    ui::Theme::setMode(v.mode);
    setInterfaceLocale(AppLocale{QString::fromLatin1(v.language), {}, {}});
    qApp->setLayoutDirection(QString(v.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    // press finds buttons by their visible text, so the expected texts have to follow the language
    // of the screen; the English ones would match nothing in Arabic.
    t = lookupAppLocalizations(AppLocale{QString::fromLatin1(v.language), {}, {}});

    // Also takes back the version offered at the end of the variant before, so the first picture
    // shows the strip for the running application.
    serve(meetings);
    running = {"Zoom.exe"};
    open();
    ASSERT_TRUE(qvtest::waitUntil([&] { return banner() && DesktopBannerTestPeer::showing(banner()); }));
    home->folders().setFilter(ListFilter{std::nullopt, true, false});
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_strip_app_chips%1").arg(v.suffix), v.size);
    // A folder, starred and shared at once: Sales' one meeting is starred but not shared.
    home->folders().setFilter(ListFilter{sales, true, true});
    EXPECT_EQ(std::get<FilterEmptyRow>(home->model().rows().last().data).text, t->noSharedMeetingsInFolder());
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_chips_combined_empty%1").arg(v.suffix), v.size);

    // The strip checks when it is made, so this offer shows once selection mode has ended and a
    // new strip has been created.
    offerVersion("1.4.0");
    home->folders().setFilter({});
    home->selection().toggle("m2");
    home->selection().toggle("m3");
    // Puts the screen into the exporting state directly, without a download that could end before
    // the picture is taken.
    home->selection().setExporting(true);
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_selection_exporting%1").arg(v.suffix), v.size);
    home->selection().setExporting(false);

    Running<void> move(home->selection().moveSelected(home->state().folders));
    // Called for its wait: the sheet has to be open before its animation can be waited for.
    overlay();
    ASSERT_TRUE(qvtest::waitForAnimations());  // the sheet's rise
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_move_sheet%1").arg(v.suffix), v.size);
    // Completing the move ends selection mode, which brings the strip back for the pictures that
    // follow.
    press(t->noFolderAll());
    ASSERT_TRUE(move.wait().ok());

    prefs::desktopUpdateDismissed.remove();
    home->folders().setFilter(ListFilter{sales, false, false});
    // Waits for the release itself, because the strip may already be showing for the running
    // application, which would give the wrong picture.
    ASSERT_TRUE(qvtest::waitUntil([&] { return banner() && DesktopBannerTestPeer::release(banner()).has_value(); }));
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_strip_update%1").arg(v.suffix), v.size);

    Running<void> name(home->folders().newFolder());
    overlay();
    ASSERT_TRUE(qvtest::waitForAnimations());
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_folder_name%1").arg(v.suffix), v.size);
    // Cancelling lets the task end before the next variant replaces the screen under it.
    press(t->cancel());
    ASSERT_TRUE(name.wait().ok());
  }
  ui::Theme::setMode(ui::Theme::Mode::Light);
  setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
  qApp->setLayoutDirection(Qt::LeftToRight);
}
