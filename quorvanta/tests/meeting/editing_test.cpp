// Editing a meeting against the local service: the minutes editor's save, the term-fix sheet, the
// glossary sheet, and the view of a meeting kept only on this computer; with renderings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "features/app_context.h"
#include "features/meeting/detail/detail_model.h"
#include "features/meeting/detail/local_detail_screen.h"
#include "features/meeting/edit/edit_minutes_model.h"
#include "features/meeting/edit/edit_minutes_screen.h"
#include "features/meeting/edit/fix_term_sheet.h"
#include "features/meeting/edit/glossary_sheet.h"
#include "features/people/person_rows.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "l10n/toolkit_texts.h"
#include "l10n/whatsapp_text.h"
#include "platform/share.h"
#include "store/local_store.h"
#include "tests/meeting/edit_minutes_screen_test_peer.h"
#include "tests/meeting/fix_term_sheet_test_peer.h"
#include "tests/meeting/glossary_sheet_test_peer.h"
#include "tests/meeting/local_detail_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/recording_share.h"
#include "tests/support/screen_variants.h"
#include "tests/support/share_chooser_probe.h"
#include "tests/support/window_probe.h"
#include "ui/kit.h"

using apitest::ApiFixture;
using apitest::Running;
using qvtest::layerContent;
using qvtest::messageShown;

using qvtest::buttonWithText;

namespace {

QJsonObject obj(const char* text) { return QJsonDocument::fromJson(text).object(); }
QJsonObject bodyOf(const quorvanta::service::LoggedRequest& r) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
}

class EditingTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    registerDevice();
    window.resize(460, 900);
    Routes::install(&window, appRoutes());
    AppContext::install(&window, AppContext::shipped());
    navigator = new Navigator;
    navigator->setRoot(new QWidget);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    window.show();
  }
  void TearDown() override {
    ui::Theme::install(ui::Theme::Mode::Light);
    ApiFixture::TearDown();
  }
  // Opens the editor on `minutes` and answers it (null when it did not open).
  EditMinutesScreen* openEditor(const QJsonObject& minutes) {
    spawn([](Navigator* nav, QJsonObject m) -> QCoro::Task<> {
      co_await openEditMinutesScreen(nav, QStringLiteral("m-1"), qv::Minutes::fromJson(m));
    }(navigator, minutes));
    return layerContent<EditMinutesScreen>(&window);
  }
  QWidget window;
  Navigator* navigator = nullptr;
};

}  // namespace

// ---- the minutes editor --------------------------------------------------------------------

TEST(MinutesSaveBody, SendsTextsAsTypedAndDropsBlankItems) {
  MinutesDraft draft = minutesDraft(qv::Minutes::fromJson(obj(R"({
    "summary": "  ", "kind": "meeting", "notes": "not sent",
    "key_points": [" spaced ", "   ", "plain"],
    "action_items": [
      {"task": "Send deck", "owner": "Unassigned", "due": "  ", "done": true, "source": "x"},
      {"task": "Book room", "owner": "Ann", "due": " Fri ", "done": false},
      {"task": "No owner"},
      {"task": "Pay", "due": 5}
    ]})")),
                                    QDate(2026, 12, 17));
  ASSERT_EQ(draft.actions.size(), 4);
  EXPECT_FALSE(draft.actions[0].owner);  // "Unassigned" is no owner
  draft.actions.append(ActionDraft{QStringLiteral("  "), QStringLiteral("Bob"), QStringLiteral("Mon"), false, {}, {}});
  const QJsonObject expected = obj(R"({
    "summary": "  ",
    "key_points": [" spaced ", "plain"],
    "decisions": [],
    "action_items": [
      {"task": "Send deck", "owner": null, "due": null, "due_date": null, "done": true},
      {"task": "Book room", "owner": "Ann", "due": " Fri ", "due_date": null},
      {"task": "No owner", "owner": null, "due": null, "due_date": null},
      {"task": "Pay", "owner": null, "due": "5", "due_date": null}
    ]})");
  EXPECT_EQ(minutesSaveBody(draft, QDate(2026, 12, 17)), expected)
      << QJsonDocument(minutesSaveBody(draft, QDate(2026, 12, 17))).toJson().toStdString();
}

// The editor shows a due as the task list tells it and saves the day it names as the item's due
// date, which the task list, its reminder and the minutes read: a date set on the task list is
// not shown as the minutes' old words, and a day typed is not kept as words alone.
TEST(MinutesSaveBody, ADueIsShownAndSavedAsTheDayItNames) {
  const QDate today(2026, 12, 17);
  struct Case {
    const char* item;                  // the action item as the service sent it
    const char* shown;                 // the due field as the editor opens
    std::optional<const char*> typed;  // the field as the user leaves it; none: untouched
    const char* sent;                  // "due" and "due_date" of the save
  };
  const Case cases[] = {
      {R"({"due": "Thursday", "due_date": "2026-12-24"})", "24 Dec", std::nullopt,
       R"({"due": "24 Dec", "due_date": "2026-12-24"})"},
      {R"({"due": "Thursday", "due_date": "2026-12-24"})", "24 Dec", "2026-12-28",
       R"({"due": "2026-12-28", "due_date": "2026-12-28"})"},
      {R"({"due": "Thursday"})", "Thursday", "30 Dec", R"({"due": "30 Dec", "due_date": "2026-12-30"})"},
      {R"({"due": "2026-12-28"})", "28 Dec", std::nullopt, R"({"due": "28 Dec", "due_date": "2026-12-28"})"},
      {R"({"due_date": "2027-01-05"})", "5 Jan 2027", std::nullopt,
       R"({"due": "5 Jan 2027", "due_date": "2027-01-05"})"},
      {R"({"due": "Thursday", "due_date": "2026-12-24"})", "24 Dec", "Friday morning",
       R"({"due": "Friday morning", "due_date": null})"},
      {R"({"due": "Thursday", "due_date": "2026-12-24"})", "24 Dec", "  ", R"({"due": null, "due_date": null})"},
      {R"({"due": "Thursday"})", "Thursday", std::nullopt, R"({"due": "Thursday", "due_date": null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QJsonObject item = obj(c.item);
    item.insert("task", "Send the notes");
    MinutesDraft draft = minutesDraft(qv::Minutes::fromJson(QJsonObject{{"action_items", QJsonArray{item}}}), today);
    ASSERT_EQ(draft.actions.size(), 1);
    EXPECT_EQ(draft.actions[0].due, c.shown);
    if (c.typed) draft.actions[0].due = QString::fromUtf8(*c.typed);
    const QJsonObject sent = minutesSaveBody(draft, today)["action_items"].toArray().at(0).toObject();
    const QJsonObject expected = obj(c.sent);
    for (const QString& key : {QStringLiteral("due"), QStringLiteral("due_date")})
      EXPECT_EQ(sent.value(key), expected.value(key)) << key.toStdString();
  }
}

// A due the service sent as a number reads the same in the minutes, in their editor and in their
// messaging-app text.
TEST(ActionItemDue, ANumberReadsTheSameInTheMinutesTheEditorAndTheMessage) {
  const qv::Minutes minutes =
      qv::Minutes::fromJson(obj(R"({"action_items": [{"task": "Pay", "owner": "Ann", "due": 15}]})"));
  const auto t = systemL10n();  // the messaging text's catalogue
  EXPECT_EQ(minutesDraft(minutes, QDate(2026, 12, 17)).actions.value(0).due, "15");
  EXPECT_EQ(actionItemSubtitle(*t, qv::Meeting(), minutes.actionItems.value(0), QDateTime::currentDateTime()),
            isolate("Ann") + "  ·  " + t->dueDate(isolate("15")));
  EXPECT_EQ(formatMinutesWhatsapp(std::nullopt, minutes.raw, {"action_items"}, {}, "Sync"),
            "*Sync*\n\n*" + t->sectionActionItems() + "*\n• Pay — _Ann_" + t->whatsappDueSuffix(isolate("15")) +
                "\n\n" + t->whatsappMinutesFooter());
}

TEST_F(EditingTest, EditorSavesTheEditsAndKeepsThemWhenTheSaveFails) {
  const QJsonObject minutes = obj(R"({"summary": "Old", "key_points": ["One"],
      "action_items": [{"task": "Call Ann", "owner": "Unassigned", "done": true}]})");
  std::optional<std::optional<qv::Minutes>> result;
  spawn([](Navigator* nav, QJsonObject m, auto* out) -> QCoro::Task<> {
    *out = co_await openEditMinutesScreen(nav, QStringLiteral("m-1"), qv::Minutes::fromJson(m));
  }(navigator, minutes, &result));
  auto* screen = layerContent<EditMinutesScreen>(&window);
  ASSERT_TRUE(screen);
  auto* summary = screen->findChildren<QPlainTextEdit*>().first();
  summary->setPlainText(" New summary ");
  // A key point added and typed in; the first one removed.
  for (auto* b : screen->findChildren<ui::IconButton*>())
    if (b->toolTip() == l10n(screen)->addAction() + " " + l10n(screen)->sectionKeyTakeaways()) b->click();
  QPlainTextEdit* added = nullptr;
  for (auto* e : screen->findChildren<QPlainTextEdit*>())
    if (e->accessibleName() == l10n(screen)->sectionKeyTakeaways() && e->toPlainText().isEmpty()) added = e;
  ASSERT_TRUE(added);
  added->setPlainText("Two");
  qvtest::renderVariants(&window, "meeting_edit_minutes");

  svc().forceResponse("PATCH", "/api/meetings/m-1/minutes", 500, R"({"error": "database on fire"})", 1);
  EditMinutesScreenTestPeer::saveButton(screen)->click();
  EXPECT_TRUE(EditMinutesScreenTestPeer::saving(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !EditMinutesScreenTestPeer::saving(screen); }));
  EXPECT_EQ(messageShown(&window), l10n(screen)->couldNotSaveTryAgain());
  EXPECT_FALSE(result);
  EXPECT_EQ(EditMinutesScreenTestPeer::draft(screen).summary, " New summary ");
  EXPECT_EQ(EditMinutesScreenTestPeer::draft(screen).keyPoints, (QStringList{"One", "Two"}));

  svc().forceResponse("PATCH", "/api/meetings/m-1/minutes", 200, R"({"summary_json": {"summary": "Saved"}})", 1);
  EditMinutesScreenTestPeer::saveButton(screen)->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  EXPECT_EQ((*result)->raw, obj(R"({"summary": "Saved"})"));
  const auto sent = logged("PATCH", "/api/meetings/m-1/minutes");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(bodyOf(sent[1]), obj(R"({"summary": " New summary ", "key_points": ["One", "Two"], "decisions": [],
      "action_items": [{"task": "Call Ann", "owner": null, "due": null, "due_date": null, "done": true}]})"));
}

// Summaries and takeaways written in scripts whose lines are taller than the field's own face
// (Arabic, Hebrew, CJK, Thai, Devanagari) show their last line whole; an owner with a long name in
// another script shows by that name.
TEST_F(EditingTest, FieldsHoldEveryLineOfEveryScript) {
  const QString owner = QStringLiteral(u"عبد الرحمن بن محمد بن عبد الله بن عبد العزيز بن فيصل بن تركي آل سعود الحربيي");
  const QJsonObject minutes{
      {"summary", QStringLiteral(u"ناقش الفريق خطة الإطلاق واتفق على شحن النسخة التجريبية يوم الجمعة بعد مراجعة أخيرة "
                                 u"لنصوص الترحيب.\nสรุป: ทีมได้ทบทวนแผนการเปิดตัวและตกลงที่จะปล่อยรุ่นเบต้าในวันศุกร์")},
      {"key_points",
       QJsonArray{QStringLiteral(u"团队审查了发布计划，并同意在周五发布测试版，之后再审查一次入门文案。"),
                  QStringLiteral(u"הצוות סקר את תוכנית ההשקה והחליט לשחרר את גרסת הבטא ביום שישי."),
                  QStringLiteral(u"टीम ने लॉन्च योजना की समीक्षा की और शुक्रवार को बीटा जारी करने पर सहमति दी।")}},
      {"action_items",
       QJsonArray{
           QJsonObject{{"task", QStringLiteral(u"ส่งบันทึกการเปิดตัวให้ทีม")}, {"owner", "Speaker 1"}, {"due", "Thursday"}}}}};
  spawn([](Navigator* nav, QJsonObject m, QString name) -> QCoro::Task<> {
    co_await openEditMinutesScreen(nav, QStringLiteral("m-1"), qv::Minutes::fromJson(m), {{"Speaker 1", name}});
  }(navigator, minutes, owner));
  auto* screen = layerContent<EditMinutesScreen>(&window);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(qvtest::waitForAnimations());
  for (QPlainTextEdit* field : screen->findChildren<QPlainTextEdit*>()) {
    if (field->toPlainText().isEmpty()) continue;
    SCOPED_TRACE(field->toPlainText().toStdString());
    QTextCursor end(field->document());
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(qvtest::waitUntil([&] { return field->cursorRect(end).bottom() < field->viewport()->height(); }))
        << "last line ends at " << field->cursorRect(end).bottom() << " in " << field->viewport()->height();
  }
  bool ownerShown = false;
  for (auto* chip : screen->findChildren<ui::Chip*>()) ownerShown |= chip->text() == owner;
  EXPECT_TRUE(ownerShown);
  auto* page = screen->findChild<QScrollArea*>();
  ASSERT_TRUE(page);
  EXPECT_LE(page->widget()->width(), page->viewport()->width()) << "the owner's name does not widen the page";
  // The name is cut where it would squeeze the due: the due field keeps the width it asks for, or
  // at least as much as the owner has.
  ui::Chip* ownerChip = nullptr;
  for (auto* chip : screen->findChildren<ui::Chip*>())
    if (chip->text() == owner) ownerChip = chip;
  auto* due = screen->findChild<ui::TextField*>();
  ASSERT_TRUE(ownerChip && due);
  for (const int width : {400, 460, 1280}) {
    SCOPED_TRACE(width);
    window.resize(width, 900);
    EXPECT_TRUE(qvtest::waitUntil([&] {
      return ownerChip->width() > 0 && due->width() >= std::min(due->sizeHint().width(), ownerChip->width());
    })) << "due "
        << due->width() << ", owner " << ownerChip->width();
    EXPECT_LT(ownerChip->width(), ownerChip->sizeHint().width());
  }
  window.resize(460, 900);
  qvtest::renderVariants(&window, "meeting_edit_minutes_scripts");
}

TEST_F(EditingTest, LeavingWithUnsavedEditsAsksFirst) {
  const QJsonObject minutes = obj(R"({"summary": "Old", "key_points": ["One"]})");
  std::optional<std::optional<qv::Minutes>> result;
  const auto openEditor = [&] {
    result.reset();
    spawn([](Navigator* nav, QJsonObject m, auto* out) -> QCoro::Task<> {
      *out = co_await openEditMinutesScreen(nav, QStringLiteral("m-1"), qv::Minutes::fromJson(m));
    }(navigator, minutes, &result));
    return qobject_cast<EditMinutesScreen*>(navigator->currentWidget());
  };
  const auto question = [&]() -> ui::Dialog* {
    for (auto* d : window.findChildren<ui::Dialog*>())
      if (d->isOpen()) return d;
    return nullptr;
  };
  const auto backArrow = [](EditMinutesScreen* screen) {
    for (auto* b : screen->findChildren<ui::IconButton*>())
      if (b->toolTip() == backButtonTooltip(*l10n(screen))) return b;
    return static_cast<ui::IconButton*>(nullptr);
  };

  // Without edits (a row added and left blank is none) Escape leaves at once.
  QApplication::setActiveWindow(&window);  // Escape is the page's shortcut, heard in the active window
  EditMinutesScreen* screen = openEditor();
  ASSERT_TRUE(screen);
  for (auto* b : screen->findChildren<ui::IconButton*>())
    if (b->toolTip() == l10n(screen)->addAction() + " " + l10n(screen)->sectionDecisions()) b->click();
  QPlainTextEdit* summary = screen->findChildren<QPlainTextEdit*>().first();
  QTest::keyClick(summary, Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_FALSE(question());

  // With an edit, Escape asks; Cancel stays with the text as typed.
  screen = openEditor();
  ASSERT_TRUE(screen);
  summary = screen->findChildren<QPlainTextEdit*>().first();
  summary->setFocus();
  summary->moveCursor(QTextCursor::End);
  QTest::keyClicks(summary, " and new");
  QTest::keyClick(summary, Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return question() != nullptr; }));
  EXPECT_EQ(navigator->currentWidget(), screen);
  EXPECT_TRUE(qvtest::shows(question(), l10n(screen)->saveChangesBeforeLeaving()));
  qvtest::renderVariants(&window, "meeting_edit_minutes_leave_question");
  buttonWithText(question(), l10n(screen)->cancel())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return question() == nullptr; }));
  EXPECT_FALSE(result);
  EXPECT_EQ(EditMinutesScreenTestPeer::draft(screen).summary, "Old and new");

  // The back arrow asks too (once the first question has gone); Discard leaves without a result
  // and sends nothing.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    if (!question()) backArrow(screen)->click();
    return question() != nullptr;
  }));
  buttonWithText(question(), l10n(screen)->discard())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);

  // Save from the question sends the edits and closes with the saved minutes.
  screen = openEditor();
  ASSERT_TRUE(screen);
  screen->findChildren<QPlainTextEdit*>().first()->setPlainText("Newer");
  backArrow(screen)->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return question() != nullptr; }));
  svc().forceResponse("PATCH", "/api/meetings/m-1/minutes", 200, R"({"summary_json": {"summary": "Newer"}})", 1);
  buttonWithText(question(), l10n(screen)->save())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  const auto sent = logged("PATCH", "/api/meetings/m-1/minutes");
  ASSERT_EQ(sent.size(), 1u) << "only the save from the question";
  EXPECT_EQ(bodyOf(sent[0]).value("summary"), "Newer");
}

// Each row's delete mark is read with the row it deletes, as the glossary's chips are, and follows
// the row's text as it is typed; a blank row is named by its section.
TEST_F(EditingTest, EachRowsDeleteMarkNamesItsRow) {
  const QJsonObject minutes = obj(R"({"summary": "Old", "key_points": ["Costs up"], "decisions": ["Ship on\nFriday"],
      "action_items": [{"task": "Call Ann"}, {"task": "Book the room"}]})");
  auto* screen = openEditor(minutes);
  ASSERT_TRUE(screen);
  const auto t = l10n(screen);
  const auto deleteNames = [&] {
    QStringList names;
    for (auto* b : screen->findChildren<ui::IconButton*>())
      if (b->toolTip() == t->delete_() && b->isVisibleTo(screen)) names << b->accessibleName();
    names.sort();
    return names;
  };
  const auto named = [&](QStringList names) {
    for (QString& name : names) name = t->delete_() + " " + name;
    names.sort();
    return names;
  };
  EXPECT_EQ(deleteNames(), named({"Costs up", "Ship on Friday", "Call Ann", "Book the room"}));

  for (auto* b : screen->findChildren<ui::IconButton*>())
    if (b->toolTip() == t->addAction() + " " + t->sectionKeyTakeaways()) b->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return deleteNames().size() == 5; }));
  EXPECT_EQ(deleteNames(), named({"Costs up", t->sectionKeyTakeaways(), "Ship on Friday", "Call Ann", "Book the room"}));
  QPlainTextEdit* added = nullptr;
  for (auto* e : screen->findChildren<QPlainTextEdit*>())
    if (e->accessibleName() == t->sectionKeyTakeaways() && e->toPlainText().isEmpty() && e->isVisibleTo(screen)) added = e;
  ASSERT_TRUE(added);
  QTest::keyClicks(added, "Budget");
  EXPECT_EQ(deleteNames(), named({"Costs up", "Budget", "Ship on Friday", "Call Ann", "Book the room"}));
}

// "+" puts the focus in the new row and scrolls to it: what is typed next goes there (a space no
// longer adds another row). An owner can be taken off again through the picker's first row.
TEST_F(EditingTest, AnAddedRowTakesTheFocusAndAnOwnerCanBeTakenOff) {
  QJsonArray items{QJsonObject{{"task", "Call Ann"}, {"owner", "Ann"}}};
  for (int i = 1; i < 12; ++i) items.append(QJsonObject{{"task", QStringLiteral("Item %1").arg(i)}});
  const QJsonObject minutes{{"summary", "Old"}, {"action_items", items}};
  auto* screen = openEditor(minutes);
  ASSERT_TRUE(screen);
  const auto t = l10n(screen);
  QApplication::setActiveWindow(&window);
  // The editor opens on its first field, the summary.
  EXPECT_TRUE(qvtest::waitUntil([&] {
    auto* field = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    return field && field->accessibleName() == t->sectionSummary();
  })) << QApplication::focusWidget();
  const auto addButton = [&](const QString& section) {
    for (auto* b : screen->findChildren<ui::IconButton*>())
      if (b->toolTip() == t->addAction() + " " + section) return b;
    return static_cast<ui::IconButton*>(nullptr);
  };
  QScrollArea* scroll = screen->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  const auto inView = [&](QWidget* w) {
    const QRect r(w->mapTo(scroll->viewport(), QPoint()), w->size());
    return scroll->viewport()->rect().contains(r);
  };
  const auto focusedField = [] { return qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()); };

  struct Case {
    QString section;
    QString fieldName;
  };
  const Case cases[] = {{t->sectionActionItems(), t->taskHint()}, {t->sectionKeyTakeaways(), t->sectionKeyTakeaways()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section.toStdString());
    ui::IconButton* add = addButton(c.section);
    ASSERT_TRUE(add);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QPlainTextEdit* field = focusedField();
      return field && field->accessibleName() == c.fieldName && field->toPlainText().isEmpty() && inView(field);
    }));
    QTest::keyClicks(focusedField(), "Call Bo ");
  }
  const MinutesDraft& draft = EditMinutesScreenTestPeer::draft(screen);
  ASSERT_EQ(draft.actions.size(), 13) << "one row added; the space went into it";
  EXPECT_EQ(draft.actions.last().task, "Call Bo ");
  EXPECT_EQ(draft.keyPoints, QStringList{"Call Bo "});

  // The owner chip of the first item opens the picker with "Unassigned" first.
  const auto ownerChip = [&](const QString& name) {
    for (auto* chip : screen->findChildren<ui::Chip*>())
      if (chip->isVisible() && chip->text() == name) return chip;
    return static_cast<ui::Chip*>(nullptr);
  };
  ASSERT_TRUE(ownerChip("Ann"));
  ownerChip("Ann")->click();
  PersonRowsView* rows = layerContent<PersonRowsView>(&window);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowsModel()->row(0).title, t->unassigned());
  qvtest::renderVariants(&window, "meeting_edit_minutes_owner_picker");
  const QRect first = rows->visualRect(rows->model()->index(0, 0));
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !draft.actions[0].owner.has_value(); }));
  EXPECT_EQ(minutesSaveBody(draft, QDate::currentDate())["action_items"].toArray()[0].toObject()["owner"],
            QJsonValue());
  // The keyboard is back on the item's owner, which reads the new owner.
  EXPECT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == ownerChip(t->unassigned()); }))
      << QApplication::focusWidget();

  // Without an owner there is nothing to take off: the picker lists people only.
  const QPointer<PersonRowsView> previous = rows;
  ASSERT_TRUE(qvtest::waitUntil([&] { return ownerChip(t->unassigned()) != nullptr; }));
  ownerChip(t->unassigned())->click();
  ASSERT_TRUE(qvtest::waitUntil([&] {
    const auto all = window.findChildren<PersonRowsView*>();
    return !all.isEmpty() && all.last() != previous;
  }));
  rows = window.findChildren<PersonRowsView*>().last();
  for (const PersonRow& row : rows->rowsModel()->rows()) EXPECT_NE(row.title, t->unassigned());
}

// ---- the term-fix sheet --------------------------------------------------------------------

namespace {
struct TermFixRun {
  std::optional<int> result;
  FixTermSheet* sheet = nullptr;
  explicit TermFixRun(QWidget* window) {
    spawn([](TermFixRun* self, QWidget* w) -> QCoro::Task<> {
      self->result = co_await showFixTermSheet(w, QStringLiteral("m-1"));
    }(this, window));
    sheet = layerContent<FixTermSheet>(window);
  }
  void press() {
    FixTermSheetTestPeer::button(sheet)->click();
    qvtest::waitUntil([&] { return result.has_value() || !FixTermSheetTestPeer::busy(sheet); });
  }
};
const std::string kReplace = "/api/meetings/m-1/replace-term";
}  // namespace

TEST_F(EditingTest, TermFixFromAMissToCloseSpellingsToAPartialReplace) {
  TermFixRun run(&window);
  ASSERT_TRUE(run.sheet);
  const auto l10n = AppLocalizations::of(run.sheet);
  EXPECT_EQ(FixTermSheetTestPeer::button(run.sheet)->text(), l10n->findIt());

  run.sheet->correctField()->setText(" q ");  // too short once trimmed: nothing is sent
  run.press();
  EXPECT_EQ(FixTermSheetTestPeer::error(run.sheet), l10n->typeCorrectSpellingFirst());
  EXPECT_TRUE(logged("*", "/api/meetings/*").empty());

  run.sheet->correctField()->setText("Qzelt ");
  FixTermSheetTestPeer::misheardField(run.sheet)->setText(" kelt");
  // No list yet: the wrong form is tried directly.
  EXPECT_EQ(FixTermSheetTestPeer::button(run.sheet)->text(), l10n->findIt());
  svc().forceResponse("POST", kReplace, 200,
                      R"({"replaced": 0, "suggestions": [{"text": "Kelt", "count": 2}, {"text": "Quelt"}]})", 1);
  run.press();
  EXPECT_EQ(FixTermSheetTestPeer::error(run.sheet), l10n->notFoundButClose(isolate("kelt")));
  EXPECT_TRUE(FixTermSheetTestPeer::misheardField(run.sheet)->text().isEmpty());
  EXPECT_EQ(FixTermSheetTestPeer::selected(run.sheet), (QStringList{"Kelt", "Quelt"}));  // all ticked
  EXPECT_EQ(FixTermSheetTestPeer::button(run.sheet)->text(), l10n->replaceSelected());
  QStringList boxes;
  for (auto* box : run.sheet->findChildren<QCheckBox*>())
    if (box->isChecked()) boxes << box->text();
  EXPECT_EQ(boxes, (QStringList{l10n->termPlaces(isolate("Kelt"), 2), l10n->termPlaces(isolate("Quelt"), 0)}));
  qvtest::renderVariants(&window, "meeting_fix_term_suggestions");

  // The first form replaces two places, then the second fails.
  svc().forceResponse("POST", kReplace, 200, R"({"replaced": 2})", 1);
  svc().forceResponse("POST", kReplace, 502, "", 1);
  run.press();
  EXPECT_FALSE(run.result);
  EXPECT_EQ(FixTermSheetTestPeer::error(run.sheet), l10n->partlyReplaced(2));
  EXPECT_EQ(FixTermSheetTestPeer::selected(run.sheet), (QStringList{"Kelt", "Quelt"}));

  // A retry sends every ticked form again, one after the other, and closes with the total.
  svc().forceResponse("POST", kReplace, 200, R"({"replaced": 0})", 1);
  svc().forceResponse("POST", kReplace, 200, R"({"replaced": 3})", 1);
  run.press();
  ASSERT_TRUE(qvtest::waitUntil([&] { return run.result.has_value(); }));
  EXPECT_EQ(*run.result, 3);
  QStringList sent;
  for (const auto& r : logged("POST", kReplace))
    sent << bodyOf(r)["from"].toString() + ">" + bodyOf(r)["to"].toString();
  EXPECT_EQ(sent, (QStringList{"kelt>Qzelt", "Kelt>Qzelt", "Quelt>Qzelt", "Kelt>Qzelt", "Quelt>Qzelt"}));
}

TEST_F(EditingTest, TermFixWithoutAWrongFormListsWhatTheServiceFinds) {
  TermFixRun run(&window);
  const auto l10n = AppLocalizations::of(run.sheet);
  run.sheet->correctField()->setText("Qzelt");
  svc().forceResponse("POST", "/api/meetings/m-1/fix-term/suggest", 200, R"({"variants": []})", 1);
  run.press();
  ASSERT_TRUE(FixTermSheetTestPeer::suggestions(run.sheet));
  EXPECT_TRUE(FixTermSheetTestPeer::suggestions(run.sheet)->isEmpty());
  EXPECT_EQ(FixTermSheetTestPeer::button(run.sheet)->text(), l10n->replaceSelected());
  EXPECT_FALSE(FixTermSheetTestPeer::button(run.sheet)->isEnabled());

  FixTermSheetTestPeer::misheardField(run.sheet)->setText("Kelt");  // not found at all: the list stays
  svc().forceResponse("POST", kReplace, 200, R"({"replaced": 0})", 1);
  run.press();
  EXPECT_EQ(FixTermSheetTestPeer::error(run.sheet), l10n->notFoundInMeeting(isolate("Kelt")));
  EXPECT_TRUE(FixTermSheetTestPeer::suggestions(run.sheet));

  svc().forceResponse("POST", kReplace, 500, "{}", 1);
  run.press();
  EXPECT_EQ(FixTermSheetTestPeer::error(run.sheet), l10n->couldNotReachServerTryAgain());

  svc().forceResponse("POST", kReplace, 200, R"({"replaced": 4})", 1);
  run.press();
  ASSERT_TRUE(qvtest::waitUntil([&] { return run.result.has_value(); }));
  EXPECT_EQ(*run.result, 4);
}

// ---- the glossary sheet --------------------------------------------------------------------

namespace {
struct GlossaryRun {
  bool closed = false;
  GlossarySheet* sheet = nullptr;
  GlossaryRun(QWidget* window, QStringList terms) {
    spawn([](GlossaryRun* self, QWidget* w, QStringList t) -> QCoro::Task<> {
      co_await showGlossarySheet(w, t);
      self->closed = true;
    }(this, window, terms));
    sheet = layerContent<GlossarySheet>(window);
  }
  void add(const QString& term) {
    sheet->field()->lineEdit()->setText(term);
    QTest::keyClick(sheet->field()->lineEdit(), Qt::Key_Return);
  }
};
}  // namespace

// A sheet closed while its request is on its way: the answer reaches a sheet that is gone, and
// nothing of the sheet runs on (linux-asan reports a read of the freed sheet); nothing is told.
TEST_F(EditingTest, ASheetClosedWhileItsRequestIsOnItsWayShowsNothing) {
  struct Case {
    const char* name;
    std::string method, path;
    std::function<void()> send;  // opens the sheet and sends its request
  };
  std::optional<TermFixRun> fix;
  std::optional<GlossaryRun> glossary;
  const Case cases[] = {
      {"term fix", "POST", kReplace,
       [&] {
         fix.emplace(&window);
         ASSERT_TRUE(fix->sheet);
         fix->sheet->correctField()->setText("Qzelt");
         FixTermSheetTestPeer::misheardField(fix->sheet)->setText("kelt");
         FixTermSheetTestPeer::button(fix->sheet)->click();
       }},
      {"glossary", "PUT", "/api/me/glossary",
       [&] {
         glossary.emplace(&window, QStringList{"Acme"});
         ASSERT_TRUE(glossary->sheet);
         glossary->add("Beta");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    svc().clearRequests();
    svc().delay(c.method, c.path, std::chrono::milliseconds(qvtest::scaled(1000)), 1);
    c.send();
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged(c.method, c.path).empty(); }));
    ui::Overlay* layer = nullptr;
    for (auto* open : window.findChildren<ui::Overlay*>())
      if (open->isOpen()) layer = open;
    ASSERT_TRUE(layer);
    QPointer<ui::Overlay> closing(layer);
    layer->dismiss();
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return closing.isNull();
    }));
    ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000))) << "the answer has come";
    EXPECT_EQ(messageShown(&window), QString());
  }
}

// Terms added while the first is still being saved, and the sheet closed before the service has
// answered: every term is saved, in the order added, and the entry completes only then (the
// settings screen loads the glossary again as it completes). A save that fails once the sheet has
// gone is told in the window.
TEST_F(EditingTest, EveryTermAddedIsSavedAfterTheSheetHasClosed) {
  struct Case {
    const char* name;
    int status;          // the first save's answer
    QStringList stored;  // the glossary on the service afterwards
    QString told;
  };
  const Case cases[] = {
      {"saved", 200, {"Acme", "Beta", "Gamma"}, QString()},
      {"refused", 500, {"Acme"}, QStringLiteral("Terms are locked.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(apitest::run(api().settings().setGlossary({"Acme"})).ok());
    svc().clearRequests();
    if (auto* bar = ui::MessageBar::current(&window)) bar->dismiss();
    svc().delay("PUT", "/api/me/glossary", std::chrono::milliseconds(qvtest::scaled(600)), 1);
    if (c.status != 200) svc().forceResponse("PUT", "/api/me/glossary", c.status, R"({"error": "Terms are locked."})", 1);
    GlossaryRun run(&window, {"Acme"});
    ASSERT_TRUE(run.sheet);
    run.add("Beta");
    run.add("Gamma");
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PUT", "/api/me/glossary").empty(); }));
    QPointer<GlossarySheet> sheet(run.sheet);
    ui::Overlay* layer = nullptr;
    for (auto* open : window.findChildren<ui::Overlay*>())
      if (open->isOpen()) layer = open;
    ASSERT_TRUE(layer);
    layer->dismiss();
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return sheet.isNull();
    }));
    EXPECT_FALSE(run.closed) << "the saves are still on their way";
    ASSERT_TRUE(qvtest::waitUntil([&] { return run.closed; }, qvtest::scaled(5000)));
    const auto sent = logged("PUT", "/api/me/glossary");
    ASSERT_EQ(sent.size(), c.status == 200 ? 2u : 1u);
    EXPECT_EQ(bodyOf(sent[0])["terms"].toArray(), QJsonArray({"Acme", "Beta"}));
    if (sent.size() > 1) EXPECT_EQ(bodyOf(sent[1])["terms"].toArray(), QJsonArray({"Acme", "Beta", "Gamma"}));
    const auto me = apitest::run(api().account().getMe());
    ASSERT_TRUE(me.ok());
    EXPECT_EQ(me.value->glossary, c.stored);
    EXPECT_EQ(messageShown(&window), c.told);
  }
}

TEST_F(EditingTest, GlossarySavesInTheOrderMadeAndRollsBackAFailure) {
  GlossaryRun run(&window, {"Acme"});
  ASSERT_TRUE(run.sheet);
  svc().delay("PUT", "/api/me/glossary", std::chrono::milliseconds(400), 1);
  run.add("  Beta ");
  run.add("Gamma");
  EXPECT_EQ(GlossarySheetTestPeer::terms(run.sheet), (QStringList{"Acme", "Beta", "Gamma"}));  // shown at once
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PUT", "/api/me/glossary").empty(); }));
  EXPECT_EQ(logged("PUT", "/api/me/glossary").size(), 1u);  // the second waits for the first
  ASSERT_TRUE(qvtest::waitUntil([&] { return !GlossarySheetTestPeer::saving(run.sheet); }));
  const auto sent = logged("PUT", "/api/me/glossary");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(bodyOf(sent[0])["terms"].toArray(), QJsonArray({"Acme", "Beta"}));
  EXPECT_EQ(bodyOf(sent[1])["terms"].toArray(), QJsonArray({"Acme", "Beta", "Gamma"}));
  EXPECT_EQ(GlossarySheetTestPeer::terms(run.sheet), (QStringList{"Acme", "Beta", "Gamma"}));
  qvtest::renderVariants(&window, "meeting_glossary");

  run.add("acme");  // refused before anything is sent
  EXPECT_EQ(messageShown(&window), systemL10n()->glossaryAlreadyInList(isolate("acme")));
  EXPECT_EQ(run.sheet->field()->text(), "acme");

  svc().forceResponse("PUT", "/api/me/glossary", 500, R"({"error": "Terms are locked."})", 1);
  for (auto* chip : run.sheet->findChildren<ui::Chip*>())
    if (chip->text() == "Beta") chip->click();
  EXPECT_EQ(GlossarySheetTestPeer::terms(run.sheet), (QStringList{"Acme", "Gamma"}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !GlossarySheetTestPeer::saving(run.sheet); }));
  EXPECT_EQ(GlossarySheetTestPeer::terms(run.sheet), (QStringList{"Acme", "Beta", "Gamma"}));
  EXPECT_EQ(messageShown(&window), "Terms are locked.");
}

// ---- the local meeting view ----------------------------------------------------------------

namespace {
const char* kLocalRecord = R"({
  "id": "local-1", "title": "Budget review", "started_at": "2025-03-07T15:30:00Z",
  "speaker_names": {"SPEAKER_1": "Dana"},
  "summary_json": {"summary": "  We agreed the budget.  ", "key_points": ["Costs up", ""],
    "action_items": [{"task": "Send figures", "owner": "SPEAKER_1", "due": "Friday"},
                     {"task": "Tidy up", "owner": "Unassigned"}, "A bare item"],
    "follow_ups": []},
  "transcript_json": {"segments": [{"speaker": "SPEAKER_1", "text": "Hello all", "start": 0},
                                   {"speaker": "SPEAKER_2", "text": "Hi", "start": 2}]}})";

using LocalPeer = LocalDetailScreenTestPeer;

class LocalViewTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    store.dirProvider = [this] {
      if (failNextStoreCall) {
        failNextStoreCall = false;
        return QStringLiteral("/nonexistent/records");
      }
      return records.path();
    };
    AppContext context = AppContext::of(&window);
    context.share = &share;
    AppContext::install(&window, context);
  }
  void TearDown() override {
    store.dirProvider = nullptr;
    EditingTest::TearDown();
  }
  LocalDetailScreen* open(const QJsonObject& record) {
    // The view may close only when the test is over: the answer goes to a box that outlives it.
    spawn([](Navigator* nav, QJsonObject m, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
      *out = co_await openLocalDetailScreen(nav, m);
    }(navigator, record, resultBox));
    return layerContent<LocalDetailScreen>(&window);
  }
  void confirmDelete(LocalDetailScreen* screen) {
    for (auto* b : screen->findChildren<ui::IconButton*>())
      if (b->toolTip() == l10n(screen)->deleteFromThisPhone()) b->click();
    ui::Button* yes = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] { return (yes = buttonWithText(&window, l10n(screen)->delete_())) != nullptr; }));
    yes->click();
  }
  LocalStore& store = LocalStore::instance();
  QTemporaryDir records;
  bool failNextStoreCall = false;
  qvtest::RecordingShare share;
  std::shared_ptr<std::optional<bool>> resultBox = std::make_shared<std::optional<bool>>();
  std::optional<bool>& result = *resultBox;
};
}  // namespace

TEST_F(LocalViewTest, ShowsTheRecordAndCopiesItAll) {
  LocalDetailScreen* screen = open(obj(kLocalRecord));
  ASSERT_TRUE(screen);
  const QString date =
      formatLocalDate(QDateTime::fromString("2025-03-07T15:30:00Z", Qt::ISODate), "EEE d MMM, h:mm a", "en");
  EXPECT_TRUE(date.startsWith("Fri 7 Mar, 3:30")) << date.toStdString();
  QStringList texts;
  for (auto* l : LocalPeer::tabs(screen)->page(0)->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(date)) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("We agreed the budget."));
  EXPECT_TRUE(texts.contains("Send figures — Dana (Friday)"));
  EXPECT_TRUE(texts.contains("Tidy up"));
  EXPECT_TRUE(texts.contains("A bare item"));
  EXPECT_EQ(texts.count("•"), 5);  // the blank key point too; no empty follow-ups section
  ASSERT_TRUE(LocalPeer::transcriptList(screen));
  EXPECT_EQ(LocalPeer::transcriptList(screen)->model()->rowCount(), 2);
  EXPECT_EQ(LocalPeer::transcriptList(screen)->model()->index(0, 0).data().toString(), "Dana\nHello all");
  EXPECT_EQ(LocalPeer::transcriptList(screen)->model()->index(1, 0).data().toString(), "SPEAKER_2\nHi");
  qvtest::renderVariants(&window, "meeting_local_view");

  LocalPeer::copyAll(screen);
  ASSERT_EQ(share.steps.size(), 1);
  const QSet<QString> all{"summary", "key_points", "decisions", "action_items", "follow_ups"};
  EXPECT_EQ(share.steps[0].arguments.value(0),
            outgoingText(formatMinutesWhatsapp(date, obj(kLocalRecord)["summary_json"].toObject(), all,
                                               obj(R"({"SPEAKER_1": "Dana"})"), "Budget review")));
  EXPECT_EQ(messageShown(&window), l10n(screen)->copiedToClipboard());

  // A bare record: the fallback title, no date, and the word for the transcript.
  QJsonObject bare{{"id", "local-2"}};
  LocalDetailScreen* empty = new LocalDetailScreen(bare);
  EXPECT_EQ(LocalPeer::title(empty), l10n(empty)->meetingFallbackTitle());
  EXPECT_FALSE(LocalPeer::dateLabel(empty));
  EXPECT_FALSE(LocalPeer::transcriptList(empty));
  delete empty;
}

// Odd values in a stored record show as they always have: a summary that is not a text is left
// out, an owner or due date given as a number shows as its digits, and a speaker name that is not
// a text leaves the label.
TEST_F(LocalViewTest, OddValuesShowAsStored) {
  LocalDetailScreen* screen = open(obj(R"({"id": "local-3", "speaker_names": {"S1": 7},
    "summary_json": {"summary": 42, "action_items": [{"task": "Call", "owner": 12, "due": 3}]},
    "transcript_json": {"segments": [{"speaker": "S1", "text": 5}]}})"));
  ASSERT_TRUE(screen);
  QStringList texts;
  for (auto* l : LocalPeer::tabs(screen)->page(0)->findChildren<QLabel*>()) texts << l->text();
  EXPECT_FALSE(texts.contains("42")) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Call — 12 (3)")) << texts.join(" | ").toStdString();
  ASSERT_TRUE(LocalPeer::transcriptList(screen));
  EXPECT_EQ(LocalPeer::transcriptList(screen)->model()->index(0, 0).data().toString(), "S1\n5");
}

// "Share as text" asks for the sections, then hands the text to the share chooser under the
// minutes' subject.
TEST_F(LocalViewTest, SharingAsTextGoesThroughTheChooser) {
  LocalDetailScreen* screen = open(obj(kLocalRecord));
  ASSERT_TRUE(screen);
  const auto texts = l10n(screen);
  Running<void> sharing(LocalPeer::shareText(screen));
  ui::Button* go = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    ui::BottomSheet* sheet = qvtest::shownShareChooser(&window);  // the sections' sheet is up first
    return sheet && (go = buttonWithText(sheet, texts->shareAsText())) != nullptr;
  }));
  go->click();
  const auto shown = qvtest::pickShareChoice(&window, "E-mail");
  ASSERT_TRUE(sharing.wait().ok());
  EXPECT_EQ(shown.title, texts->minutesSubject(isolate("Budget review")));
  ASSERT_EQ(share.steps.size(), 1);
  EXPECT_EQ(share.steps[0].action, qvtest::RecordingShare::Action::Email);
  EXPECT_EQ(share.steps[0].arguments,
            (QStringList{"Budget review — minutes", outgoingText(LocalPeer::minutesText(screen, {"summary"}))}));
}

TEST_F(LocalViewTest, DeletesHereFirstThenOnTheServiceAndStaysWhenTheLocalDeleteFails) {
  const QJsonObject record = obj(kLocalRecord);
  store.save(record);
  LocalDetailScreen* screen = open(record);
  ASSERT_TRUE(screen);

  failNextStoreCall = true;  // the record cannot be removed
  confirmDelete(screen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !messageShown(&window).isEmpty(); }));
  EXPECT_EQ(messageShown(&window), l10n(screen)->couldNotDeleteTryAgain());
  EXPECT_FALSE(result);
  EXPECT_TRUE(store.read("local-1"));
  EXPECT_TRUE(logged("DELETE", "/api/meetings/local-1").empty());

  ASSERT_TRUE(qvtest::waitForAnimations());       // the question has gone
  svc().drop("DELETE", "/api/meetings/local-1");  // the service cannot be reached: no matter
  confirmDelete(screen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_FALSE(store.read("local-1"));
  EXPECT_TRUE(qvtest::waitUntil([&] { return !logged("DELETE", "/api/meetings/local-1").empty(); }));
}
