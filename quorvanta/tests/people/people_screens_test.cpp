// The people feature against the local service: the person picker, the people screen's search,
// the person actions (name conflict and merge, e-mail), the participants row, and renderings of
// the screens and sheets.
#include <gtest/gtest.h>

#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "core/async.h"
#include "features/app_context.h"
#include "features/people/participants_sheet.h"
#include "features/people/people_screen.h"
#include "features/people/person_actions_sheet.h"
#include "features/people/person_picker_sheet.h"
#include "features/people/person_rows.h"
#include "features/people/person_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "tests/people/participants_row_test_peer.h"
#include "tests/people/people_screen_test_peer.h"
#include "tests/people/person_picker_sheet_test_peer.h"
#include "tests/people/person_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/screen_variants.h"
#include "tests/support/window_probe.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/navigator.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;

using qvtest::buttonWithText;

namespace {

// A body that is not a JSON object comes back as an empty object, so a comparison with the
// expected fields fails instead of crashing.
QJsonObject bodyOf(const quorvanta::service::LoggedRequest& request) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// One user with one meeting and two people met in it.
class PeopleFixture : public ApiFixture {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests can rely on the
  // meeting, the two people and their ids being there.
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    registerDevice();
    const QString wav = files.filePath("1717171717171.wav");
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavBytes(70000, 'a'));
    file.close();
    const auto upload = run(api().upload().uploadMeeting(wav, {}, std::nullopt, std::nullopt));
    ASSERT_TRUE(upload.ok()) << apitest::describe(upload.error);
    meetingId = *upload.value;
    // Adding a participant by name also creates the person on the service; the ids it gave them
    // are read back from the people list below.
    ASSERT_TRUE(run(api().meetings().addParticipant(meetingId, QStringLiteral("Anna Berg"), std::nullopt)).ok());
    ASSERT_TRUE(run(api().meetings().addParticipant(meetingId, QStringLiteral("Bob"), std::nullopt)).ok());
    const auto people = run(api().people().listPeople());
    ASSERT_TRUE(people.ok());
    for (const auto& p : *people.value) ids[p.name] = p.id;
    // The upload, the two additions and the listing above are in the request log too. Emptying it
    // lets a test count its own requests from zero.
    svc().clearRequests();
    // The context is installed on the window because the screens, rows and sheets of the tests are
    // opened in or over it.
    AppContext::install(&window, AppContext::shipped());
    window.resize(460, 900);
    window.show();
  }
  // Theme and locale belong to the whole process, so a rendering test that ends in dark or Arabic
  // would otherwise pass its look on to the next test.
  void TearDown() override {
    ui::Theme::install(ui::Theme::Mode::Light);
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    ApiFixture::TearDown();
  }
  // Counts the searches sent since the log was last cleared, whether or not they have been
  // answered.
  size_t peopleSearches() const { return logged("GET", "/api/people").size(); }
  // Starts an edit that asks for a line (a name, an address), types `text` into its dialog (whose
  // first text goes to `initial`) and presses Save; the edit's answer lands in the returned box
  // when it ends.
  std::shared_ptr<std::optional<bool>> saveLine(std::function<QCoro::Task<bool>()> edit, const QString& text,
                                                QString* initial = nullptr) {
    // The box is shared by the caller and the running edit, so it stays valid whichever of them
    // ends first. It stays empty until the edit has answered.
    auto box = std::make_shared<std::optional<bool>>();
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda at the end of this statement, with the
    // edit still suspended.
    spawn([](std::shared_ptr<std::optional<bool>> out, std::function<QCoro::Task<bool>()> start) -> QCoro::Task<> {
      *out = co_await start();
    }(box, std::move(edit)));
    auto* dialog = qvtest::layerContent<ui::Dialog>(&window);
    EXPECT_TRUE(dialog);
    // The missing dialog is already recorded as a failure. The empty box lets the caller's wait
    // run out instead of touching a null pointer.
    if (!dialog) return box;
    auto* field = dialog->findChild<ui::TextField*>();
    // Read before the next line overwrites it. `initial` is not used after this call returns, so a
    // caller's local will do.
    if (initial) *initial = field->text();
    field->setText(text);
    // The click does not wait for the service; callers wait until the box has a value, or until
    // the next dialog is open.
    buttonWithText(dialog, "Save")->click();
    return box;
  }
  // Speaker labels that no one is named for.
  static ParticipantsRow::Speakers unnamed(const QStringList& labels) {
    // In order: the labels, the name of a label, its color, and whether it was matched by voice.
    // The missing name is what makes each chip read as an unnamed speaker.
    return {labels, [](const QString&) { return std::optional<QString>(); },
            [](const QString&) { return QColor(0xFF2E7D32); }, [](const QString&) { return false; }};
  }
  // A participants row of the meeting with the speaker `labels`, shown in the window once its two
  // people are loaded.
  ParticipantsRow* shownRow(const QStringList& labels) {
    // The window owns the row, so a test need not delete it. It may do so earlier when the row
    // would get in the way of a later step.
    auto* row = new ParticipantsRow(meetingId, unnamed(labels), {}, {}, &window);
    row->show();
    // Two is the number of participants SetUp added. An EXPECT is used because ASSERT needs a
    // function that returns nothing; on a timeout the row is returned all the same.
    EXPECT_TRUE(qvtest::waitUntil([&] {
      return ParticipantsRowTestPeer::participants(row) && ParticipantsRowTestPeer::participants(row)->size() == 2;
    }));
    return row;
  }
  // Presses "Combine" once the dialog that offers it is open.
  bool pressCombine() {
    // The dialog comes after the service has answered the rename, and the name dialog may still be
    // in the window then. So the right one is recognized by its button, not by being a dialog.
    ui::Dialog* combine = nullptr;
    const bool shown = qvtest::waitUntil([&] {
      for (auto* d : window.findChildren<ui::Dialog*>())
        if (buttonWithText(d, "Combine")) combine = d;
      return combine != nullptr;
    });
    // Nothing is pressed when the wait runs out; the caller learns of it from the return value.
    if (combine) buttonWithText(combine, "Combine")->click();
    return shown;
  }

  QTemporaryDir files;
  QString meetingId;
  // Service ids by the person's name, as listed in SetUp: "Anna Berg" and "Bob".
  QHash<QString, QString> ids;
  // Declared last and so destroyed first: sheets and screens still open in it go while the other
  // members exist.
  QWidget window;
};

// Opens the picker over the window; `result` gets its answer. The answer is kept in a box that
// outlives the run: a picker still open when its test ends answers once its window goes.
struct PickerRun {
  // The outer optional tells whether the picker has answered, the inner one is the answer itself,
  // which may be empty. A test therefore checks `answered()` before it looks at the choice.
  std::shared_ptr<std::optional<std::optional<PersonChoice>>> answer =
      std::make_shared<std::optional<std::optional<PersonChoice>>>();
  // A shorter name for the box's content. It must stay below `answer`, since members are
  // initialized in the order they are declared.
  std::optional<std::optional<PersonChoice>>& result = *answer;
  // Not owned: the sheet lives in its layer of the window and is gone once that layer has closed.
  // Null when no picker was found.
  PersonPickerSheet* sheet = nullptr;
  PickerRun(QWidget* window, QString title, QString initial = {}, std::optional<QString> suggestion = std::nullopt) {
    using Answer = std::shared_ptr<std::optional<std::optional<PersonChoice>>>;
    // As in `saveLine`, the values are passed as parameters so that the coroutine owns copies of
    // them; the constructor's own arguments are gone long before the picker answers.
    spawn([](Answer box, QWidget* w, QString t, QString i, std::optional<QString> s) -> QCoro::Task<> {
      auto choice = co_await showPersonPicker(w, t, i, s);
      *box = choice;
    }(answer, window, title, initial, suggestion));
    // The layer is looked up in the top-level window because the picker may be opened over a
    // child, as the renderings do with their host widget.
    sheet = qvtest::layerContent<PersonPickerSheet>(window->window());
  }
  // Waits for an answer and gives false on a timeout, so a test asserts it before it dereferences
  // `result`.
  bool answered() {
    return qvtest::waitUntil([&] { return result.has_value(); });
  }
};

}  // namespace

// Two ways to end the picker with different answers: Enter hands over the text as typed, without
// an id, while choosing a row hands over the listed person with the id.
TEST_F(PeopleFixture, PickerEnterOnAKnownNameAnswersTheTypedTextAndATapAnswersThePerson) {
  PickerRun typed(&window, "Who owns this?");
  ASSERT_TRUE(typed.sheet);
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return PersonPickerSheetTestPeer::people(typed.sheet) &&
           PersonPickerSheetTestPeer::people(typed.sheet)->size() == 2;
  }));
  // Typed in lower case to tell the two apart: the list says "Anna Berg", the answer must say
  // "anna berg".
  typed.sheet->field()->lineEdit()->setText("anna berg");
  // Waits for the narrowed result. Until it is in, the list still holds both people of the opening
  // search.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return PersonPickerSheetTestPeer::people(typed.sheet) &&
           PersonPickerSheetTestPeer::people(typed.sheet)->size() == 1;
  }));
  // A listed name: no "Use …" row, the person's row comes first.
  ASSERT_EQ(typed.sheet->list()->rowsModel()->rows().size(), 1);
  EXPECT_EQ(typed.sheet->list()->rowsModel()->rows()[0].title, "Anna Berg");
  QTest::keyClick(typed.sheet->field()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(typed.answered());
  ASSERT_TRUE(*typed.result);
  EXPECT_EQ((*typed.result)->name, "anna berg");
  // No id although the name is listed: the caller is left with a name and nothing that points to
  // Anna's record.
  EXPECT_FALSE((*typed.result)->id);

  ASSERT_TRUE(qvtest::waitForAnimations());  // the first sheet slides away
  PickerRun tapped(&window, "Who owns this?");
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return PersonPickerSheetTestPeer::people(tapped.sheet) &&
           PersonPickerSheetTestPeer::people(tapped.sheet)->size() == 2;
  }));
  // With an empty field and no suggestion the people start at row 0, so 1 is the second person.
  emit tapped.sheet->list()->chosen(1);  // Bob
  ASSERT_TRUE(tapped.answered());
  EXPECT_EQ((*tapped.result)->name, "Bob");
  EXPECT_EQ((*tapped.result)->id, ids["Bob"]);
  // One search per text: the opening one and "anna berg".
  EXPECT_EQ(peopleSearches(), 3u);
}

// "Who is Speaker 3?" isolates the label on screen; a reader gets the question as plain words, from
// the sheet and from its list alike.
TEST_F(PeopleFixture, PickerIsNamedByItsQuestionWithoutDirectionMarks) {
  // The title is built as a caller would build it, with the label between invisible isolate marks
  // that the comparison below must not find.
  const QString question = l10n(&window)->whoIsSpeaker(isolate(QStringLiteral("Speaker 3")));
  PickerRun run(&window, question);
  ASSERT_TRUE(run.sheet);
  // An object without an accessible interface gives an empty name, so the comparison fails with a
  // readable message instead of a crash.
  const auto nameOf = [](QObject* object) {
    QAccessibleInterface* described = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return described ? described->text(QAccessible::Name) : QString();
  };
  const QString plain = QStringLiteral("Who is Speaker 3?");
  // The name is checked on the layer around the sheet and then on the list, because a reader may
  // announce either one when the focus moves in.
  EXPECT_EQ(nameOf(ui::Overlay::containing(run.sheet)), plain);
  EXPECT_EQ(nameOf(run.sheet->list()), plain);
}

TEST_F(PeopleFixture, PickerShowsTheAnswerOfTheLatestSearchOnly) {
  // The delay holds for one request. The search for "bob" is therefore answered first, and the
  // opening one about 900 ms after it was sent.
  svc().delay("GET", "/api/people", std::chrono::milliseconds(900), 1);  // the opening search answers late
  // Set up before the picker opens, so that the answer to the opening search is counted too.
  apitest::Answers searches("GET", "/api/people");
  PickerRun run(&window, "Who else was in the room?");
  run.sheet->field()->lineEdit()->setText("bob");
  ASSERT_TRUE(qvtest::waitUntil([&] { return PersonPickerSheetTestPeer::people(run.sheet).has_value(); }));
  // Without this wait the check below could pass simply because the late answer had not arrived
  // yet.
  ASSERT_TRUE(searches.waitFor(2)) << "the opening search's late answer has come too";
  // The late answer lists both people; a size of 1 shows that it did not replace the newer result.
  ASSERT_EQ(PersonPickerSheetTestPeer::people(run.sheet)->size(), 1);
  EXPECT_EQ(PersonPickerSheetTestPeer::people(run.sheet)->first().name, "Bob");
}

TEST_F(PeopleFixture, PickerFailureStillTakesATypedName) {
  // No count is given, so the search that follows the typed "Zed" fails as well.
  svc().forceResponse("GET", "/api/people", 500, R"({"error":"down"})");
  PickerRun run(&window, "Who else was in the room?", QString(), QStringLiteral("Carla"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return PersonPickerSheetTestPeer::searchError(run.sheet).has_value(); }));
  EXPECT_EQ(run.sheet->field()->errorText(), l10n(&window)->peoplePickerCouldNotLoad());
  // A failed search leaves no people list, and so no "nobody here" row either: the picker cannot
  // know that there is nobody.
  EXPECT_EQ(run.sheet->list()->rowsModel()->rows().size(), 1);  // only the suggestion
  run.sheet->field()->lineEdit()->setText("Zed");
  // Checked without waiting: the rows follow the text at once, whatever the search does.
  ASSERT_EQ(run.sheet->list()->rowsModel()->rows().size(), 1);  // only "Use “Zed”"
  // The signal is emitted directly in place of a tap. Row 0 is the typed name, since a typed text
  // has replaced the suggestion.
  emit run.sheet->list()->chosen(0);
  ASSERT_TRUE(run.answered());
  EXPECT_EQ((*run.result)->name, "Zed");
  EXPECT_FALSE((*run.result)->id);
}

TEST_F(PeopleFixture, PeopleSearchWaitsForTypingToPauseAndLeavingCancelsIt) {
  auto* screen = new PeopleScreen(&window);
  screen->resize(460, 900);
  screen->show();
  // The screen searches once when it opens. That request must be over before the log is cleared,
  // or it would count as one of those tested below.
  ASSERT_TRUE(qvtest::waitUntil([&] { return PeopleScreenTestPeer::people(screen).has_value(); }));
  svc().clearRequests();
  // Two keystrokes in quick succession, to be sent as one search for "bo" and not as "b" followed
  // by "bo".
  QTest::keyClicks(PeopleScreenTestPeer::searchField(screen)->lineEdit(), "bo");
  EXPECT_TRUE(PeopleScreenTestPeer::searchPending(screen));
  EXPECT_EQ(peopleSearches(), 0u);
  ASSERT_TRUE(qvtest::waitUntil([&] { return peopleSearches() == 1; }));
  EXPECT_EQ(logged("GET", "/api/people")[0].query, "q=bo");
  ASSERT_TRUE(qvtest::waitUntil([&] { return PeopleScreenTestPeer::people(screen)->size() == 1; }));
  // The delay has run out and queued work is handled before the count is read again, so a second
  // search for the same pause would be seen.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !PeopleScreenTestPeer::searchPending(screen); }));
  qvtest::runQueued();
  EXPECT_EQ(peopleSearches(), 1u);

  // Enter searches at once; the timer of the keystroke still runs.
  QTest::keyClicks(PeopleScreenTestPeer::searchField(screen)->lineEdit(), "zz");
  // The field now holds "bozz". Enter sends the second search right away, and the keystrokes'
  // timer sends the third when it fires.
  QTest::keyClick(PeopleScreenTestPeer::searchField(screen)->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return peopleSearches() == 2; }));
  ASSERT_TRUE(qvtest::waitUntil([&] { return peopleSearches() == 3; }));
  ASSERT_TRUE(qvtest::waitUntil([&] { return PeopleScreenTestPeer::people(screen)->isEmpty(); }));
  const QLabel* overlay = nullptr;
  // The text for an empty result is a label laid over the list's viewport. The wait's own result
  // is ignored because the pointer is asserted next.
  qvtest::waitUntil([&] { return (overlay = PeopleScreenTestPeer::list(screen)->viewport()->findChild<QLabel*>()); });
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->text(), l10n(screen)->noOneMatchesSearch());

  // A keystroke, then the screen goes away: no search follows.
  svc().clearRequests();
  // The Backspace starts the delay and the screen is deleted before it ends, which is the moment
  // the test is about.
  QTest::keyClick(PeopleScreenTestPeer::searchField(screen)->lineEdit(), Qt::Key_Backspace);
  delete screen;
  // Time itself is what is tested: the keystroke's search delay passes, and nothing is sent.
  QTest::qWait(PeopleScreenTestPeer::kSearchDelayMs + 300);
  EXPECT_EQ(peopleSearches(), 0u);
}

TEST_F(PeopleFixture, APullOrADragThatEndsOnAPersonOpensNothing) {
  auto* screen = new PeopleScreen(&window);
  screen->resize(460, 900);
  screen->show();
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return PeopleScreenTestPeer::people(screen) && PeopleScreenTestPeer::people(screen)->size() == 2; }));
  PersonRowsView* view = PeopleScreenTestPeer::list(screen);
  QWidget* viewport = view->viewport();
  // Item rectangles are in viewport coordinates, which is why the mouse events go to the viewport
  // and not to the view.
  const auto centre = [&](int r) { return view->visualRect(view->model()->index(r, 0)).center(); };
  // The spy records each choice from here on, so the three gestures and the real click share one
  // count.
  QSignalSpy chosen(view, &PersonRowsView::chosen);
  // Presses at `from`, moves to `to` in steps with the button held, and releases there.
  const auto gesture = [&](QPoint from, QPoint to, int steps) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step) QTest::mouseMove(viewport, from + (to - from) * step / steps);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  };
  const QRect anna = view->visualRect(view->model()->index(0, 0)), bob = view->visualRect(view->model()->index(1, 0));
  // A pull to refresh let go over Bob, a press slid from Anna onto Bob, a drag along Bob's row.
  gesture(QPoint(anna.center().x(), anna.top() + 2), QPoint(bob.center().x(), bob.bottom() - 2), 10);
  gesture(centre(0), centre(1), 0);
  // 80 pixels sideways in 8 moves: press and release are on the same row, so comparing rows alone
  // would take it for a tap.
  gesture(centre(1), centre(1) + QPoint(80, 0), 8);
  ASSERT_TRUE(qvtest::waitForAnimations());  // the pull has sprung back
  EXPECT_EQ(chosen.size(), 0);

  // The counterpart: a plain click on the same row does choose. Without it, a list that never
  // reacts would pass the check above.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1));
  ASSERT_EQ(chosen.size(), 1);
  // The signal carries the row's `action`, not its position in the list.
  EXPECT_EQ(view->rowsModel()->row(1).action, chosen.at(0).at(0).toInt());
}

// Enter on a person opens the person's page; Escape there brings the keyboard back to that person's
// row, which the reload of the list keeps.
TEST_F(PeopleFixture, BackFromAPersonTheKeyboardIsOnThatPersonsRowAgain) {
  Navigator navigator;
  navigator.resize(460, 900);
  // A bare page at the bottom makes the people screen the second page and the person's page the
  // third, which the counts below rely on.
  navigator.setRoot(new QWidget);
  auto* screen = new PeopleScreen;
  // Spawned and not waited for, so the test goes on while the page is open.
  spawn([](Navigator* n, PeopleScreen* page) -> QCoro::Task<> { co_await n->push(page); }(&navigator, screen));
  navigator.show();
  // A widget has the keyboard focus only in an active window, so the `hasFocus` check at the end
  // depends on this.
  QApplication::setActiveWindow(&navigator);
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return PeopleScreenTestPeer::people(screen) && PeopleScreenTestPeer::people(screen)->size() == 2; }));
  PersonRowsView* view = PeopleScreenTestPeer::list(screen);
  view->setFocus(Qt::TabFocusReason);
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Down);
  // Bob's row rather than the first one: a list that went back to its top after the reload would
  // be noticed.
  ASSERT_EQ(view->currentIndex().row(), 1);
  // Taken before the page opens, so that the one reload on the way back can be told from earlier
  // searches.
  const size_t searches = peopleSearches();
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.count() == 3; }));
  QWidget* person = navigator.currentWidget();
  ASSERT_NE(person, screen);
  QTest::keyClick(person, Qt::Key_Escape);
  // Both conditions matter: the person's page has to be gone and the reload sent before the focus
  // is worth checking.
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.count() == 2 && peopleSearches() == searches + 1; }));
  EXPECT_TRUE(qvtest::waitUntil([&] { return view->hasFocus(); })) << QApplication::focusWidget();
  // Index and title are both checked, since the reload fills the list anew and a kept index alone
  // would not prove that it is still Bob's row.
  EXPECT_EQ(view->currentIndex().row(), 1);
  EXPECT_EQ(view->rowsModel()->row(view->currentIndex().row()).title, "Bob");
}

TEST_F(PeopleFixture, OneListOfActionsServesTheTaskSheetAndThePeopleSheet) {
  enum class Choice { Rename, Remove };
  // One list is passed to two sheets, so opening the first must leave the actions usable for the
  // second.
  const QList<ui::SheetAction<Choice>> actions{
      {ui::Icon::Edit, "Rename", {}, Choice::Rename},
      {ui::Icon::Delete, "Remove", "For good", Choice::Remove, ui::ActionTone::Destructive}};
  // Chooses "Remove" in the sheet that is open, once it is the only layer.
  const auto chooseRemove = [&] {
    QWidget* row = nullptr;
    EXPECT_TRUE(qvtest::waitUntil([&] {
      const auto layers = window.findChildren<ui::Overlay*>();
      // While the first sheet slides away there can be two layers, both with a "Remove". Waiting
      // for a single one keeps the click from landing on the sheet that is closing.
      if (layers.size() != 1) return false;
      for (auto* w : layers[0]->findChildren<QWidget*>())
        if (w->accessibleName() == "Remove" && w->isVisible()) row = w;
      return row != nullptr;
    }));
    if (row) QTest::mouseClick(row, Qt::LeftButton);
  };
  // The first sheet gets an extra argument, "A task", the second goes without it; both must answer
  // with the value of the chosen action.
  apitest::Running<std::optional<Choice>> tasks(ui::pickAction(&window, actions, {"A task"}));
  chooseRemove();
  EXPECT_EQ(tasks.wait().value, std::optional<Choice>(Choice::Remove));
  apitest::Running<std::optional<Choice>> people(ui::pickAction(&window, actions));
  chooseRemove();
  EXPECT_EQ(people.wait().value, std::optional<Choice>(Choice::Remove));
}

TEST_F(PeopleFixture, ANameConflictOffersToCombineAndThenMerges) {
  const QString annaId = ids["Anna Berg"], bobId = ids["Bob"];
  // One scripted refusal that names Bob as the owner of the name. The merge that follows is not
  // scripted and goes to the local service itself.
  svc().forceResponse("PATCH", "/api/people/" + annaId.toStdString(), 409,
                      R"({"error":"Name taken","conflict_id":")" + bobId.toStdString() + R"("})", 1);
  auto person = makePerson({.id = annaId, .name = "Anna Berg"});
  QString initial;
  // The blanks around the name must not be sent: the logged body below holds plain "Bob".
  const auto saved = saveLine([&] { return fixPersonName(&window, person); }, "  Bob ", &initial);
  EXPECT_EQ(initial, "Anna Berg");
  ASSERT_TRUE(pressCombine());
  EXPECT_EQ(bodyOf(logged("PATCH", "/api/people/" + annaId.toStdString()).at(0)), (QJsonObject{{"name", "Bob"}}));
  // The edit answers only after the merge, so its value also tells that the merge request is in
  // the log.
  ASSERT_TRUE(qvtest::waitUntil([&] { return saved->has_value(); }));
  EXPECT_TRUE(**saved);
  const auto merges = logged("POST", "/api/people/" + annaId.toStdString() + "/merge");
  ASSERT_EQ(merges.size(), 1u);
  // Direction matters here: the request goes to Anna's path and names Bob as the target, so Anna's
  // record is the one that is folded in.
  EXPECT_EQ(bodyOf(merges[0]), (QJsonObject{{"into", bobId}}));
  EXPECT_EQ(merges[0].status, 200);
  EXPECT_EQ(person->name, "Anna Berg");  // the caller reloads instead
}

TEST_F(PeopleFixture, AnEmailTakenByAnotherPersonIsNotSavedAndClearingSendsNull) {
  // Bob gets the address on the service first, so the refusal of Anna's edit comes from the
  // service's own check and not from a script.
  ASSERT_TRUE(run(api().people().patchPerson(ids["Bob"], std::nullopt, QStringLiteral("bob@example.com"))).ok());
  auto anna = makePerson({.id = ids["Anna Berg"], .name = "Anna Berg", .email = "anna@example.com"});
  // Returns an empty optional if the edit never ended, which equals neither `true` nor `false`.
  // Waiting for the fade lets the next edit find its own dialog and not the old one.
  const auto edit = [&](const QString& text) {
    const auto saved = saveLine([&] { return editPersonEmail(&window, anna); }, text);
    qvtest::waitUntil([&] { return saved->has_value(); });
    EXPECT_TRUE(qvtest::waitForAnimations());  // the dialog fades out
    return *saved;
  };
  EXPECT_EQ(edit("bob@example.com"), false);
  // The person the caller holds must keep the old address after a refusal, or the page would show
  // something that was not saved.
  EXPECT_EQ(anna->email, "anna@example.com");
  ASSERT_TRUE(ui::MessageBar::current(&window));
  EXPECT_EQ(ui::MessageBar::current(&window)->text(), l10n(&window)->couldNotSaveTryAgain());

  // An emptied field is a valid edit: the held person gets an empty address, while the service is
  // sent an explicit null.
  EXPECT_EQ(edit(""), true);
  EXPECT_EQ(anna->email, "");
  const auto patches = logged("PATCH", "/api/people/" + ids["Anna Berg"].toStdString());
  // The last request is the clearing one; the refused address was sent to the same path before it.
  EXPECT_EQ(patches.back().body, R"({"email":null})");
}

TEST_F(PeopleFixture, AddingToTheRowSendsANameOrAPersonIdAndReloads) {
  ParticipantsRow* row = shownRow({"Speaker 1"});

  // Runs one whole addition: opens the picker, lets `choose` answer it, waits until the row has
  // reloaded, and returns the additions that were sent.
  const auto add = [&](const std::function<void(PersonPickerSheet*)>& choose) {
    // Cleared per addition, so the returned list holds this addition's requests alone and the wait
    // for a reload is not met by an older one.
    svc().clearRequests();
    // Created before the flow starts so that no answer is missed. A logged request alone would not
    // tell that the row already has the new list.
    apitest::Answers reloads("GET", "/api/meetings/" + meetingId + "/participants");
    spawn(ParticipantsRowTestPeer::add(row));
    auto* sheet = qvtest::layerContent<PersonPickerSheet>(&window);
    // The list must be loaded before `choose` runs, because one of the callers picks a row of it.
    qvtest::waitUntil([&] { return PersonPickerSheetTestPeer::people(sheet).has_value(); });
    choose(sheet);
    qvtest::waitUntil(
        [&] { return !logged("GET", "/api/meetings/" + meetingId.toStdString() + "/participants").empty(); });
    EXPECT_TRUE(reloads.waitFor(1)) << "the row's reload has its answer";
    EXPECT_TRUE(qvtest::waitForAnimations());  // the picker has gone
    return logged("POST", "/api/meetings/" + meetingId.toStdString() + "/participants");
  };
  auto posts = add([](PersonPickerSheet* sheet) {
    sheet->field()->lineEdit()->setText("Carla");
    QTest::keyClick(sheet->field()->lineEdit(), Qt::Key_Return);
  });
  ASSERT_EQ(posts.size(), 1u);
  // The whole object is compared, so a stray `person_id` beside the name would fail as well.
  EXPECT_EQ(bodyOf(posts[0]), (QJsonObject{{"name", "Carla"}}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return ParticipantsRowTestPeer::participants(row)->size() == 3; }));

  // A person listed by the service: its id only. Carla is the third participant chip now.
  ASSERT_TRUE(run(api().meetings().removeParticipant(meetingId, ids["Bob"])).ok());
  posts = add([](PersonPickerSheet* sheet) { emit sheet->list()->chosen(1); });  // Bob (Anna, Bob, Carla)
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(bodyOf(posts[0]), (QJsonObject{{"person_id", ids["Bob"]}}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return ParticipantsRowTestPeer::participants(row)->size() == 3; }));
  // The speaker is unnamed and none of the three people is bound to its label, so no two of them
  // share a chip: 1 + 3 = 4.
  EXPECT_EQ(ParticipantsRowTestPeer::chips(row).size(), 4);  // the speaker and the three people
}

// A name, a combination, an added or a removed participant that the service refuses: the words
// of the failure are shown and nothing reads as saved.
TEST_F(PeopleFixture, EditsTheServiceRefusesSaySoAndChangeNothing) {
  const auto texts = l10n(&window);
  const QString annaId = ids["Anna Berg"], bobId = ids["Bob"];
  const std::string annaPath = "/api/people/" + annaId.toStdString();
  // `anchor` says where to look for the message. No message in time gives an empty text, which
  // matches none of the expected ones.
  const auto message = [&](QWidget* anchor) {
    qvtest::waitUntil([&] { return ui::MessageBar::current(anchor) != nullptr; });
    return ui::MessageBar::current(anchor) ? ui::MessageBar::current(anchor)->text() : QString();
  };
  // Fixing the name: refused outright, then refused at the combining step.
  const auto fixName = [&](const QString& to, bool combine) {
    auto person = makePerson({.id = annaId, .name = "Anna Berg"});
    const auto saved = saveLine([&] { return fixPersonName(&window, person); }, to);
    if (combine) EXPECT_TRUE(pressCombine());
    EXPECT_TRUE(qvtest::waitUntil([&] { return saved->has_value(); }));
    EXPECT_EQ(person->name, "Anna Berg");
    return saved->value_or(true);
  };
  // A readable sentence from the service is shown as it is. The answers with "{}" further down
  // carry no words, and the app's own text takes their place.
  svc().forceResponse("PATCH", annaPath, 500, R"({"error":"Names are read-only right now."})", 1);
  EXPECT_FALSE(fixName("Anna B.", false));
  EXPECT_EQ(message(&window), "Names are read-only right now.");
  ASSERT_TRUE(qvtest::waitForAnimations());  // the dialog fades out
  svc().forceResponse("PATCH", annaPath, 409,
                      R"({"error":"Name taken","conflict_id":")" + bobId.toStdString() + R"("})", 1);
  // The conflict is answered once and then the merge is refused, so the failure arises after the
  // user has agreed to combine.
  svc().forceResponse("POST", annaPath + "/merge", 500, "{}", 1);
  EXPECT_FALSE(fixName("Bob", true));
  EXPECT_EQ(message(&window), texts->couldNotMergeTryAgain());
  ASSERT_TRUE(qvtest::waitForAnimations());

  // The participants row: an addition and a removal refused; the row keeps the two it had.
  ParticipantsRow* row = shownRow({});
  ASSERT_EQ(ParticipantsRowTestPeer::participants(row)->size(), 2);
  const std::string participantsPath = "/api/meetings/" + meetingId.toStdString() + "/participants";
  svc().forceResponse("POST", participantsPath, 500, "{}", 1);
  // The flow is started here and waited for further down, because in between the test has to
  // answer the picker it opens.
  Running<void> adding(ParticipantsRowTestPeer::add(row));
  auto* picker = qvtest::layerContent<PersonPickerSheet>(&window);
  ASSERT_TRUE(picker);
  // There is no wait for the people list: a typed name needs none.
  picker->field()->lineEdit()->setText("Carla");
  QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(adding.wait().ok());
  EXPECT_EQ(message(row), texts->couldNotAddTryAgain());
  EXPECT_EQ(ParticipantsRowTestPeer::participants(row)->size(), 2);
  ASSERT_TRUE(qvtest::waitForAnimations());

  // Removing Bob through his sheet, in every look; the refusal is shown under the row.
  delete row;
  // An ASSERT inside the lambda leaves just this look; the others still run.
  qvtest::inEveryLook([&](const qvtest::Look& look) {
    window.setLayoutDirection(QString(look.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    // Resized before the host takes over the window's rectangle, otherwise the row would be laid
    // out for the previous look.
    window.resize(look.size);
    auto* host = new QWidget(&window);
    host->setGeometry(window.rect());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 16);
    auto* shown = new ParticipantsRow(meetingId, unnamed({}), {}, {});
    column->addWidget(shown);
    column->addStretch();
    host->show();
    ASSERT_TRUE(qvtest::waitUntil([&] {
      return ParticipantsRowTestPeer::participants(shown) && ParticipantsRowTestPeer::participants(shown)->size() == 2;
    }));
    // A copy, so that it stays valid whatever the row does with its list while the sheet is open.
    // The id is checked next because the scripted path depends on it being Bob.
    const MeetingParticipant bob = ParticipantsRowTestPeer::participants(shown)->at(1);
    ASSERT_EQ(bob.person->id, bobId);
    // Scripted anew in each look, as one answer is used up by each removal.
    svc().forceResponse("DELETE", participantsPath + "/" + bobId.toStdString(), 500,
                        R"({"error":"Bob spoke in this meeting."})", 1);
    Running<void> removing(ParticipantsRowTestPeer::personSheet(shown, bob));
    QWidget* remove = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] {
      for (auto* w : window.findChildren<QWidget*>())
        if (w->accessibleName() == l10n(&window)->removeFromThisMeeting() && w->isVisible()) remove = w;
      return remove != nullptr;
    }));
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(removing.wait().ok());
    EXPECT_EQ(message(shown), "Bob spoke in this meeting.");
    EXPECT_EQ(ParticipantsRowTestPeer::participants(shown)->size(), 2);
    ASSERT_TRUE(qvtest::waitForAnimations());  // the sheet goes
    qvtest::renderToPng(&window, QStringLiteral("people_participant_remove_refused") + look.suffix, look.size);
    // Takes the layout's row with it, so the next look starts with an empty window.
    delete host;
  });
  window.setLayoutDirection(Qt::LeftToRight);
  // The log goes back to the end of SetUp: the refused addition was sent once and not tried again.
  EXPECT_EQ(logged("POST", participantsPath).size(), 1u);
}

// ---- renderings ----

namespace {

// `suffix` ends up in the picture's file name, so it has to differ between the looks or one
// picture would overwrite another.
struct Look {
  const char* suffix;
  bool dark;
  bool arabic;
  QSize size;
};
// The order matters: the mixed-direction test picks the light look as 0 and the Arabic one as 2.
const Look kLooks[] = {{"light", false, false, {460, 900}},
                       {"dark", true, false, {460, 900}},
                       {"ar", false, true, {460, 900}},
                       {"wide", false, false, {1280, 800}}};

// Called before a screen is built, so the screen starts out with the theme, language, direction
// and size of the look. TearDown puts theme and language back.
void applyLook(QWidget* window, const Look& look) {
  ui::Theme::install(look.dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
  setInterfaceLocale(AppLocale(look.arabic ? QStringLiteral("ar") : QStringLiteral("en")));
  window->setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
  window->resize(look.size);
}

// The gaps are deliberate: the second meeting has no title and the second task no due day, and its
// long text has to wrap or be cut.
const char* kOverview = R"({
  "person": {"id": "p1", "name": "Anna Berg", "email": "anna@example.com", "meet_count": 4},
  "meetings": [
    {"id": "m1", "title": "Quarterly planning", "started_at": "2025-05-01T08:30:00Z", "duration_sec": 3250},
    {"id": "m2", "started_at": "2025-04-11T13:00:00Z", "duration_sec": 1830}],
  "open_tasks": [
    {"task": "Send the revised budget to finance", "due": "Friday", "meeting_title": "Quarterly planning", "meeting_id": "m1"},
    {"task": "Book the venue for the offsite and confirm the catering numbers with everyone who replied", "meeting_title": "Offsite prep", "meeting_id": "m2"}],
  "done_tasks": [{"task": "Share the slides", "meeting_title": "Quarterly planning", "meeting_id": "m1"}]
})";

}  // namespace

TEST_F(PeopleFixture, APersonPageThatCannotLoadSaysSoInItsOwnWords) {
  const auto texts = l10n(&window);
  // One long run without spaces. It must not reach the page, where it would say nothing to the
  // reader and could not be wrapped.
  const std::string longError =
      R"({"error":"upstream_error:person_overview_aggregation_failed_after_3_retries_trace_id=0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c"})";
  const struct {
    int status;
    std::string body;
  } failures[] = {{500, longError}, {404, R"({"error":"Person not found."})"}, {502, "<html>Bad gateway</html>"}};
  // A code in JSON, a readable sentence in JSON, and a body that is not JSON: all three must lead
  // to the same words of the page.
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.body);
    // Good for one request, so each round's failure is used up before the next is scripted.
    svc().forceResponse("GET", "/api/people/p1/overview", failure.status, failure.body, 1);
    auto* person = new PersonScreen("p1", QStringLiteral("Anna Berg"), &window);
    person->setGeometry(window.rect());
    person->show();
    ASSERT_TRUE(qvtest::waitUntil([&] { return PersonScreenTestPeer::loadError(person).has_value(); }));
    EXPECT_EQ(*PersonScreenTestPeer::loadError(person), texts->couldNotLoadPersonPull());
    delete person;
  }

  // A reload that fails under a loaded page: the same words on the line under the header.
  svc().forceResponse("GET", "/api/people/p1/overview", 200, kOverview, 1);
  auto* person = new PersonScreen("p1", QStringLiteral("Anna Berg"), &window);
  person->setGeometry(window.rect());
  person->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return PersonScreenTestPeer::loaded(person); }));
  svc().forceResponse("GET", "/api/people/p1/overview", 500, longError, 1);
  // Runs the reload to its end, so the rows read below already include its outcome.
  run(PersonScreenTestPeer::load(person));
  QStringList errors;
  for (const PersonRow& row : PersonScreenTestPeer::list(person)->rowsModel()->rows())
    if (row.kind == PersonRow::Kind::Error) errors << row.title;
  // Comparing whole lists checks the words and also that there is exactly one error line.
  EXPECT_EQ(errors, QStringList{texts->couldNotLoadPersonPull()});
  qvtest::renderToPng(&window, "people_person_reload_failed");
  delete person;
}

TEST_F(PeopleFixture, Renderings) {
  // Gives Anna's row a second line in the pictures; SetUp stores her without an address.
  ASSERT_TRUE(run(api().people().patchPerson(ids["Anna Berg"], std::nullopt, QStringLiteral("anna@example.com"))).ok());
  // Without a count the answer holds for the person page of each look in the loop.
  svc().forceResponse("GET", "/api/people/p1/overview", 200, kOverview);
  for (const Look& look : kLooks) {
    applyLook(&window, look);
    const QString s = QString::fromLatin1(look.suffix);

    auto* people = new PeopleScreen(&window);
    people->setGeometry(window.rect());
    people->show();
    ASSERT_TRUE(qvtest::waitUntil([&] { return PeopleScreenTestPeer::people(people).has_value(); }));
    qvtest::renderToPng(&window, "people_people_list_" + s, look.size);
    // Each screen is deleted after its picture, or it would still lie in the window for the next
    // one.
    delete people;

    auto* person = new PersonScreen("p1", QStringLiteral("Anna Berg"), &window);
    person->setGeometry(window.rect());
    person->show();
    ASSERT_TRUE(qvtest::waitUntil([&] { return PersonScreenTestPeer::loaded(person); }));
    qvtest::renderToPng(&window, "people_person_loaded_" + s, look.size);
    delete person;

    auto* host = new QWidget(&window);
    host->setGeometry(window.rect());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 16);
    // One speaker of each kind for the picture: Speaker 1 named, Speaker 2 named by a voice match,
    // Speaker 3 without a name.
    ParticipantsRow::Speakers speakers{
        {"Speaker 1", "Speaker 2", "Speaker 3"},
        [](const QString& l) {
          return l == "Speaker 1"   ? std::optional<QString>("Anna Berg")
                 : l == "Speaker 2" ? std::optional<QString>("Bob")
                                    : std::nullopt;
        },
        [](const QString& l) { return l == "Speaker 1" ? QColor(0xFF2E7D32) : QColor(0xFFC62828); },
        [](const QString& l) { return l == "Speaker 2"; }};
    auto* row = new ParticipantsRow(meetingId, speakers, {}, {});
    column->addWidget(row);
    column->addStretch();
    host->show();
    ASSERT_TRUE(qvtest::waitUntil([&] { return ParticipantsRowTestPeer::participants(row).has_value(); }));
    qvtest::renderToPng(&window, "people_participants_row_" + s, look.size);

    PickerRun picker(host, l10n(host)->whoIsSpeaker("Speaker 3"), QString(), QStringLiteral("Carla"));
    ASSERT_TRUE(qvtest::waitUntil([&] { return PersonPickerSheetTestPeer::people(picker.sheet).has_value(); }));
    // The sheet slides in; a picture taken earlier would catch it halfway and differ from run to
    // run.
    ASSERT_TRUE(qvtest::waitForAnimations());
    qvtest::renderToPng(&window, "people_picker_open_" + s, look.size);
    // "Da" matches neither Anna Berg nor Bob, so the picture shows the typed-name row without
    // people under it.
    picker.sheet->field()->lineEdit()->setText("Da");
    ASSERT_TRUE(qvtest::waitUntil([&] { return PersonPickerSheetTestPeer::people(picker.sheet)->isEmpty(); }));
    qvtest::renderToPng(&window, "people_picker_typed_" + s, look.size);
    // Closes the picker without a choice and lets it slide out, so that it is not behind the next
    // sheet.
    if (auto* layer = ui::Overlay::containing(picker.sheet)) layer->dismiss();
    ASSERT_TRUE(qvtest::waitForAnimations());

    // The callbacks do nothing because no action is chosen; they are passed so that the sheet can
    // be shown for a speaker.
    spawn(showPersonActions(
        host, makePerson({.id = "p9", .name = "Bob", .meetCount = 2}), []() -> QCoro::Task<> { co_return; },
        QStringLiteral("Speaker 2"), [] {}, []() -> QCoro::Task<> { co_return; }));
    ASSERT_TRUE(qvtest::waitUntil([&] { return ui::Overlay::topmost(&window) != nullptr; }));
    ASSERT_TRUE(qvtest::waitForAnimations());
    qvtest::renderToPng(&window, "people_person_actions_" + s, look.size);
    // Layers go before the host they were opened over, and the wait lets them finish closing while
    // it still exists.
    for (auto* layer : window.findChildren<ui::Overlay*>()) layer->dismiss();
    ASSERT_TRUE(qvtest::waitForAnimations());
    delete host;
  }
}

// Names, tasks and meeting titles keep their own reading direction: English ones in an Arabic
// window, Arabic and Hebrew ones in an English window.
TEST_F(PeopleFixture, MixedDirectionRenderings) {
  ASSERT_TRUE(run(api().meetings().addParticipant(meetingId, QStringLiteral(u"سارة الحربي"), std::nullopt)).ok());
  ASSERT_TRUE(run(api().meetings().addParticipant(meetingId, QStringLiteral(u"דנה כהן"), std::nullopt)).ok());
  ASSERT_TRUE(run(api().people().patchPerson(ids["Anna Berg"], std::nullopt, QStringLiteral("anna@example.com"))).ok());
  // Digits, a colon, parentheses and closing full stops are in here because they have no strong
  // direction of their own: they jump to the wrong end when a text is laid out in the window's
  // direction.
  const char* rtlOverview = R"json({
  "person": {"id": "p1", "name": "דנה כהן", "email": "dana@example.com", "meet_count": 3},
  "meetings": [
    {"id": "m1", "title": "مراجعة الميزانية 2026", "started_at": "2025-05-01T08:30:00Z", "duration_sec": 3250},
    {"id": "m2", "title": "ישיבת צוות: תכנון רבעוני", "started_at": "2025-04-11T13:00:00Z", "duration_sec": 1830}],
  "open_tasks": [
    {"task": "إرسال الميزانية المعدلة إلى قسم المالية.", "due": "يوم الجمعة", "meeting_title": "مراجعة الميزانية 2026", "meeting_id": "m1"},
    {"task": "Book the venue for the offsite (200 people).", "meeting_title": "ישיבת צוות: תכנון רבעוני", "meeting_id": "m2"}],
  "done_tasks": []})json";
  struct Case {
    const Look& look;
    const char* overview;
    QString name;
    const char* suffix;
  };
  // English data in the Arabic look, and Arabic and Hebrew data in the light English one.
  const Case cases[] = {{kLooks[2], kOverview, QStringLiteral("Anna Berg"), "mixed_ar"},
                        {kLooks[0], rtlOverview, QStringLiteral(u"דנה כהן"), "mixed_en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    applyLook(&window, c.look);
    // The first case's overview is scripted without a count and would otherwise still be in force
    // for the second.
    svc().clearScripts();
    svc().forceResponse("GET", "/api/people/p1/overview", 200, c.overview);

    auto* people = new PeopleScreen(&window);
    people->setGeometry(window.rect());
    people->show();
    ASSERT_TRUE(qvtest::waitUntil([&] { return PeopleScreenTestPeer::people(people).has_value(); }));
    qvtest::renderToPng(&window, QStringLiteral("people_people_list_") + QString::fromLatin1(c.suffix), c.look.size);
    delete people;

    auto* person = new PersonScreen("p1", c.name, &window);
    person->setGeometry(window.rect());
    person->show();
    ASSERT_TRUE(qvtest::waitUntil([&] { return PersonScreenTestPeer::loaded(person); }));
    qvtest::renderToPng(&window, QStringLiteral("people_person_loaded_") + QString::fromLatin1(c.suffix), c.look.size);
    delete person;
  }
}

TEST_F(PeopleFixture, AListWithABrokenRecordStillShowsEveryoneElse) {
  // Records that cannot be shown as a person: not an object, no id, an empty id.
  svc().forceResponse("GET", "/api/people", 200,
                      R"({"people":[{"id":"p1","name":"Anna Berg"},7,{"name":"No id"},{"id":"","name":"Empty"},)"
                      R"({"id":"p2","name":"Bob","meet_count":1}]})");
  // The participants get the same treatment: a string and a number stand between two good records.
  const std::string participantsPath = "/api/meetings/" + meetingId.toStdString() + "/participants";
  svc().forceResponse("GET", participantsPath, 200,
                      R"({"participants":[{"person":{"id":"p1","name":"Anna Berg"}},"x",7,)"
                      R"({"person":{"id":"p2","name":"Bob"},"speaker_label":"Speaker 1"}]})");
  auto* screen = new PeopleScreen(&window);
  screen->resize(460, 900);
  screen->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return PeopleScreenTestPeer::people(screen).has_value(); }));
  QStringList names;
  for (const PersonRef& person : *PeopleScreenTestPeer::people(screen)) names << person->name;
  // The order is checked too: dropping the broken records must not move the others.
  EXPECT_EQ(names, (QStringList{"Anna Berg", "Bob"}));

  auto* row = new ParticipantsRow(meetingId, unnamed({}), {}, {}, &window);
  row->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return ParticipantsRowTestPeer::participants(row).has_value(); }));
  // Bob's label belongs to no speaker of this row, which has none at all, and he still counts as a
  // participant.
  EXPECT_EQ(ParticipantsRowTestPeer::participants(row)->size(), 2);
  delete row;
  delete screen;
}

TEST_F(PeopleFixture, DownInThePickersSearchFieldGoesToTheFirstRow) {
  // The focus checks below need an active window.
  QApplication::setActiveWindow(&window);
  // The suggestion makes the first row something other than a person, so the test can tell the
  // first row from the first person.
  PickerRun run(&window, "Who owns this?", QString(), QStringLiteral("Carla"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return PersonPickerSheetTestPeer::people(run.sheet).has_value(); }));
  QLineEdit* field = run.sheet->field()->lineEdit();
  ASSERT_TRUE(qvtest::waitUntil([&] { return field->hasFocus(); })) << "the picker opens in its field";
  QTest::keyClick(field, Qt::Key_Down);
  PersonRowsView* list = run.sheet->list();
  EXPECT_TRUE(list->hasFocus()) << QApplication::focusWidget();
  // One key press does both: it moves the focus into the list and makes row 0 current, with no
  // second press needed to select something.
  ASSERT_EQ(list->currentIndex().row(), 0);
  EXPECT_EQ(list->rowsModel()->row(0).title, l10n(&window)->mightBe(isolate("Carla")));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(run.answered());
  ASSERT_TRUE(*run.result);
  EXPECT_EQ((*run.result)->name, "Anna Berg") << "the row after the suggestion";
  // Enter in the list chooses the person with the id, while Enter in the field would have answered
  // with the typed text alone.
  EXPECT_TRUE((*run.result)->id);
}
