/*
 * Checks the functions that turn tasks into owner chips, filtered rows, subtitles, shared texts
 * and date bounds, then the list widget that shows the rows and the two reminder pickers. Tasks
 * are built from JSON, so the parser's handling of absent keys is part of what is checked. Most
 * date checks pass in a fixed `now`, which keeps their results independent of the day they run.
 * The expected texts are English, so the tests need an English interface locale.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QTimeEdit>

#include <cmath>

#include "features/tasks/reminder_sheet.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/tasks_model.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "tests/api/run_task.h"
#include "tests/support/window_probe.h"
#include "ui/theme.h"

namespace {

// Each call makes a new shared object, so two tasks built from the same JSON are still different
// references.
TaskRef task(const QJsonObject& fields) { return std::make_shared<qv::Task>(qv::Task::fromJson(fields)); }

// A task without text becomes an empty string, so the result has one entry per row and its length
// can be compared too.
QStringList texts(const QList<TaskRef>& rows) {
  QStringList out;
  for (const TaskRef& row : rows) out << row->task.value_or(QString());
  return out;
}

// The chips' labels, as shown.
QStringList chipLabels(const QList<OwnerKey>& keys) {
  QStringList out;
  // Labels need not be unique: an owner named "All" gets the same label as the chip for everyone.
  // Tests that must tell such chips apart compare the OwnerKey.
  for (const OwnerKey& key : keys) out << ownerChipLabel(*systemL10n(), key);
  return out;
}

}  // namespace

TEST(TasksModel, OwnerChipsAreSortedIgnoringCaseAfterAll) {
  // Bob owns two tasks, one of them done, yet gets one chip. The task without an owner is what
  // produces "Unassigned", which comes last.
  const QList<TaskRef> tasks{task({{"task", "a"}, {"owner", "bob"}}), task({{"task", "b"}, {"owner", "Ann"}}),
                             task({{"task", "c"}}), task({{"task", "d"}, {"owner", "bob"}, {"done", true}})};
  EXPECT_EQ(chipLabels(ownerChips(tasks)), (QStringList{"All", "Ann", "bob", "Unassigned"}));
  EXPECT_EQ(ownerChips(tasks).first(), OwnerKey::all());
  // One owner only: "All" and that owner, so the screen shows no chip row (fewer than three).
  EXPECT_EQ(ownerChips({task({{"owner", "bob"}}), task({{"owner", "bob"}})}).size(), 2);
}

TEST(TasksModel, UnnamedSpeakersAndTheOwnerPartOfTheSubtitle) {
  const auto l10n = systemL10n();
  const qv::Task generic =
      qv::Task::fromJson({{"task", "x"}, {"owner", "SPEAKER_1"}, {"owner_generic", true}, {"meeting_title", "Sync"}});
  // The owner_generic flag decides the key, not the wording of the owner; the subtitle below still
  // shows the owner's text as it came.
  EXPECT_EQ(ownerKey(generic), OwnerKey::unnamed());
  const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
  // U+2068 and U+2069 are Unicode's first strong isolate and its closing mark. They keep a
  // right-to-left name from reordering the text around it. The third argument switches the owner
  // part: with false only the meeting title is left.
  EXPECT_EQ(taskSubtitle(*l10n, generic, true, now).text(), "\u2068SPEAKER_1\u2069 — \u2068Sync\u2069");
  EXPECT_EQ(taskSubtitle(*l10n, generic, false, now).text(), "\u2068Sync\u2069");
  // With no meeting title the subtitle falls back to "Meeting" and the day of started_at. The due
  // date, 9 March, is one day before `now`, which makes the task overdue, and with no owner given
  // there is no owner part even though it is asked for.
  const qv::Task dated =
      qv::Task::fromJson({{"task", "y"}, {"due_date", "2026-03-09"}, {"started_at", "2026-03-02T10:00:00Z"}});
  const TaskSubtitle overdue = taskSubtitle(*l10n, dated, true, now);
  EXPECT_EQ(overdue.text(), "\u2068due 9 Mar\u2069 — Meeting · 2 Mar");
  EXPECT_TRUE(overdue.overdue);
}

TEST(TasksModel, VisibleRowsFollowChipDoneAndOrder) {
  const QList<TaskRef> tasks{
      task({{"task", "old"}, {"owner", "Ann"}, {"started_at", "2026-01-01T10:00:00Z"}}),
      task({{"task", "new"}, {"owner", "Ann"}, {"started_at", "2026-02-01T10:00:00Z"}}),
      task({{"task", "done"}, {"owner", "Ann"}, {"done", true}, {"started_at", "2026-03-01T10:00:00Z"}}),
      task({{"task", "due"}, {"owner", "Bo"}, {"due_date", "2026-05-01"}, {"started_at", "2025-01-01T10:00:00Z"}})};
  const OwnerKey all = OwnerKey::all();
  // Newest first goes by started_at: February 2026, January 2026, January 2025. The March task
  // would lead, but it is done and done tasks are not asked for here.
  EXPECT_EQ(texts(visibleTasks(tasks, all, false, ListSort::newest)), (QStringList{"new", "old", "due"}));
  EXPECT_EQ(texts(visibleTasks(tasks, OwnerKey::named("Ann"), true, ListSort::oldest)),
            (QStringList{"old", "new", "done"}));
  // The one task with a due date comes first although its meeting is the oldest; the tasks without
  // one follow, newest first.
  EXPECT_EQ(texts(visibleTasks(tasks, all, false, ListSort::dueSoonest)), (QStringList{"due", "new", "old"}));
  // A chip whose owner is gone after a reload selects nothing.
  EXPECT_TRUE(visibleTasks(tasks, OwnerKey::named("Cy"), true, ListSort::newest).isEmpty());
}

// Owners whose names are the words of the other chips are owners like any other: each has a chip
// of its own that shows that owner's tasks, and the all and unnamed chips still show theirs.
TEST(TasksModel, AnOwnerNamedAsAnotherChipIsFilteredAsThatOwner) {
  const QList<TaskRef> tasks{task({{"task", "named All"}, {"owner", "All"}}),
                             task({{"task", "named Unnamed"}, {"owner", "Unnamed speakers"}}),
                             task({{"task", "generic"}, {"owner", "SPEAKER_2"}, {"owner_generic", true}}),
                             task({{"task", "Ann's"}, {"owner", "Ann"}})};
  const QList<OwnerKey> chips = ownerChips(tasks);
  EXPECT_EQ(chips.size(), 5) << "all, then All, Ann, and both kinds of unnamed speakers";
  EXPECT_EQ(chips.count(OwnerKey::named("All")), 1);
  // By label there are two "All" chips, while the count by key above finds just one, so the keys
  // keep them apart.
  EXPECT_EQ(chipLabels(chips).count("All"), 2);
  struct Case {
    OwnerKey chip;
    QStringList rows;
  };
  const Case cases[] = {
      {OwnerKey::all(), {"named All", "named Unnamed", "generic", "Ann's"}},
      {OwnerKey::named("All"), {"named All"}},
      {OwnerKey::named("Unnamed speakers"), {"named Unnamed"}},
      {OwnerKey::unnamed(), {"generic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(chipLabels({c.chip}).join(QString()).toStdString());
    // These tasks carry no started_at and the order is not what is checked here, so both lists are
    // sorted before they are compared. The expected rows are copied first because the case is
    // const.
    QStringList rows = texts(visibleTasks(tasks, c.chip, true, ListSort::newest));
    rows.sort();
    QStringList expected = c.rows;
    expected.sort();
    EXPECT_EQ(rows, expected);
  }
  // Only a named owner's items can be sent, whatever the name.
  const QString allItems = ownerItemsText(*systemL10n(), "All", tasks);
  EXPECT_TRUE(allItems.contains("named All"));
  EXPECT_FALSE(allItems.contains("Ann's"));
}

TEST(TasksModel, ARowReadsItsDoneState) {
  TaskListView view;
  view.taskModel()->setRows(
      {task({{"task", "Send the deck"}, {"done", true}}), task({{"task", "Book the room"}, {"done", false}})}, true,
      QDateTime::currentDateTime());
  view.resize(400, 300);
  view.show();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(list, nullptr);
  QList<std::pair<QString, bool>> rows;
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* row = list->child(i);
    // The list may expose children that are not rows; they are skipped so that the comparison
    // below covers list items alone.
    if (!row || row->role() != QAccessible::ListItem) continue;
    EXPECT_TRUE(row->state().checkable);
    // Only the part of the accessible name before its first comma is compared. Neither title holds
    // a comma, so that part is the whole title.
    rows.append({row->text(QAccessible::Name).section(QLatin1Char(','), 0, 0), bool(row->state().checked)});
  }
  EXPECT_EQ(rows, (QList<std::pair<QString, bool>>{{"Send the deck", true}, {"Book the room", false}}));
}

// A row grows with its lines: a meeting title in Thai with emoji is drawn in fallback fonts taller
// than the list's own, and the row is taller than a Latin one by as much as those lines are, so
// its second line is not cut.
TEST(TasksModel, ARowIsAsTallAsItsLinesInFallbackFonts) {
  const QString latin = "Quarterly planning of the budget with the marketing and sales teams, all the results";
  const QString thai = QString::fromUtf8("ประชุมวางแผนงบประมาณประจำไตรมาส 🎉 ทีมการตลาดและฝ่ายขาย 🚀 สรุปผลทั้งหมด");
  TaskListView view;
  // The rows differ in the meeting title alone, so any difference in height comes from the
  // subtitle. Each title is doubled to make sure that it fills at least two lines.
  view.taskModel()->setRows(
      {task({{"task", "Send the deck"}, {"owner", "Ann"}, {"meeting_title", latin + " " + latin}}),
       task({{"task", "Send the deck"}, {"owner", "Ann"}, {"meeting_title", thai + " " + thai}})},
      true, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  view.resize(460, 600);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The height of the title's line and of the subtitle's first two lines, as laid out.
  const auto linesOf = [&](int row) {
    const QModelIndex index = view.model()->index(row, 0);
    qreal height = 0;
    QTextLayout title(index.data(Qt::DisplayRole).toString(), ui::font(ui::TextStyle::BodyLarge));
    title.beginLayout();
    height += title.createLine().height();
    title.endLayout();
    QTextLayout subtitle(index.data(TaskListModel::SubtitleRole).toString(), ui::font(ui::TextStyle::BodyMedium));
    subtitle.beginLayout();
    for (int i = 0; i < 2; ++i) {
      QTextLine line = subtitle.createLine();
      line.setLineWidth(view.viewport()->width() / 2.0);  // narrow enough for two lines
      height += line.height();
    }
    subtitle.endLayout();
    return height;
  };
  const qreal taller = linesOf(1) - linesOf(0);
  // If the fonts at hand gave both subtitles equal lines, the comparison of row heights would
  // prove nothing, so the test stops here.
  ASSERT_GE(taller, 2) << "the fallback fonts' lines are taller";
  const int rowLatin = view.visualRect(view.model()->index(0, 0)).height();
  const int rowThai = view.visualRect(view.model()->index(1, 0)).height();
  // Row heights are whole pixels and line heights are fractions, so some rounding is allowed:
  // lines taller by 7.6 require a row taller by at least 6.
  EXPECT_GE(rowThai - rowLatin, std::floor(taller) - 1) << rowLatin << " " << rowThai;
}

TEST(TasksModel, SharedTexts) {
  const auto l10n = systemL10n();
  struct Case {
    QJsonObject task;
    QString text;
  };
  // The last case has a meeting title only: "Task" takes the place of the missing text, and the
  // owner and due lines are left out instead of being shown empty.
  const Case cases[] = {
      {{{"task", "Book room"}, {"owner", "Unassigned"}, {"meeting_title", "Sync"}},
       "Book room\nOwner: \u2068Unassigned\u2069\nFrom: \u2068Sync\u2069 (Quorvanta)"},
      {{{"task", "Send deck"}, {"owner", "Ann"}, {"due", "Friday"}, {"due_date", "2026-01-02"}},
       // The day of its due date, not the words the service left beside it.
       // A label leaves out the year of a day in this year, past or ahead.
       "Send deck\nOwner: \u2068Ann\u2069\nDue: \u2068" +
           QString(QDate::currentDate().year() == 2026 ? "2 Jan" : "2 Jan 2026") +
           "\u2069\nFrom: a meeting (Quorvanta)"},
      {{{"meeting_title", "Sync"}}, "Task\nFrom: \u2068Sync\u2069 (Quorvanta)"},
  };
  for (const Case& c : cases) EXPECT_EQ(taskShareText(*l10n, qv::Task::fromJson(c.task)), c.text);

  // One owner's items: that owner's open tasks only, each with its meeting and day.
  const QList<TaskRef> tasks{task({{"task", "Draft plan"},
                                   {"owner", "Ann"},
                                   {"meeting_title", "Sync"},
                                   {"started_at", "2026-03-02T10:00:00Z"}}),
                             task({{"task", "Old thing"}, {"owner", "Ann"}, {"done", true}}),
                             task({{"task", "Not hers"}, {"owner", "Bo"}})};
  // The whole list goes in and the function picks the tasks itself: of the three, one is done and
  // one belongs to Bo, so one item remains.
  const QString message = ownerItemsText(*l10n, "Ann", tasks);
  EXPECT_TRUE(message.startsWith("*" + l10n->actionItemsFor(isolate("Ann")) + "*\n")) << message.toStdString();
  EXPECT_TRUE(message.contains("Draft plan\n  _Sync, 2 Mar_")) << message.toStdString();
  EXPECT_FALSE(message.contains("Old thing"));
  EXPECT_FALSE(message.contains("Not hers"));
  // The key is the meeting id and the index joined by a hyphen. Reminders that already stand are
  // matched to their tasks by it, so a change of its form would lose them.
  EXPECT_EQ(taskReminderKey(qv::Task::fromJson({{"meeting_id", "m7"}, {"idx", 3}})), "m7-3");
}

TEST(TasksModel, DatePickerBounds) {
  const QDateTime now(QDate(2026, 3, 10), QTime(15, 30));
  // The due date of 1 February lies before today, so the picker starts on today, its first allowed
  // day. The last day is 730 days on: 365 days reach 10 March 2027, and 365 more, with 29 February
  // 2028 among them, reach 9 March 2028.
  const DateBounds past = dueDateBounds(now, qv::Task::fromJson({{"due_date", "2026-02-01"}}));
  EXPECT_EQ(past.initial, QDate(2026, 3, 10));
  EXPECT_EQ(past.first, QDate(2026, 3, 10));
  EXPECT_EQ(past.last, QDate(2028, 3, 9));
  EXPECT_EQ(dueDateBounds(now, qv::Task::fromJson({{"due_date", "2026-04-15"}})).initial, QDate(2026, 4, 15));
  // A task without a due date starts on today as well.
  EXPECT_EQ(dueDateBounds(now, qv::Task()).initial, QDate(2026, 3, 10));

  // Reminders reach half as far: 365 days, which is the same day next year because no leap day
  // falls between.
  const DateBounds remind = reminderDateBounds(now);
  EXPECT_EQ(remind.first, QDate(2026, 3, 10));
  EXPECT_EQ(remind.last, QDate(2027, 3, 10));
}

TEST(TasksModel, ReminderAtTwentyThreeFortyStartsAtMidnightAndTodayIsPast) {
  const QDateTime now(QDate(2026, 3, 10), QTime(23, 40));
  // The result is a time without a date, so 23:40 rounds up to 00:00 and the step to the next day
  // is lost. Paired with today it means last midnight, 23 hours and 40 minutes ago, and
  // reminderMoment returns nothing; paired with tomorrow it is valid.
  EXPECT_EQ(nextFullHour(now), QTime(0, 0));
  EXPECT_FALSE(reminderMoment(now, now.date(), nextFullHour(now)));  // → pickFutureTime
  EXPECT_EQ(reminderMoment(now, now.date().addDays(1), QTime(0, 0)), QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
  EXPECT_EQ(reminderSetText(*systemL10n(), QDateTime(QDate(2026, 3, 11), QTime(9, 0))),
            "Reminder set for Mar 11, 2026, 9:00 AM.");
}

TEST(ReminderPickers, InputAfterTheAnswerReachesNothingOfTheCaller) {
  QWidget window;
  window.resize(460, 900);
  window.show();
  const QDateTime now(QDate(2026, 3, 2), QTime(10, 15));

  // The picker's task starts here and waits for an answer. It is awaited only after Save has been
  // clicked; waiting for it first would never end.
  apitest::Running<std::optional<QDate>> day(openDatePicker(&window, reminderDateBounds(now)));
  ui::Dialog* dialog = qvtest::answerAndHold(&window, l10n(&window)->save());
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(day.wait().ok());
  EXPECT_EQ(*day.wait().value, std::optional<QDate>(now.date()));
  auto* calendar = dialog->findChild<QCalendarWidget*>();
  // 2 March is selected, so Right should move to 3 March: the held dialog still takes input
  // although its caller already has the answer.
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Right);  // the picker is still on screen
  EXPECT_EQ(calendar->selectedDate(), now.date().addDays(1));
  // The closing fade is paused and will not finish by itself, so the test deletes the dialog
  // before it opens the next picker.
  delete dialog;

  apitest::Running<std::optional<QTime>> time(openTimePicker(&window, nextFullHour(now)));
  dialog = qvtest::answerAndHold(&window, l10n(&window)->save());
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(time.wait().ok());
  // Nothing was changed before Save, so the answer is the starting time: the next full hour after
  // 10:15.
  EXPECT_EQ(*time.wait().value, std::optional<QTime>(QTime(11, 0)));
  auto* edit = dialog->findChild<QTimeEdit*>();
  QTest::keyClick(edit, Qt::Key_Up);
  // Up steps whichever section of the time is current, so the check is only that the time changed.
  EXPECT_NE(edit->time(), QTime(11, 0));
  delete dialog;
}
