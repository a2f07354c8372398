// The long lists that share the kit's row interaction (the home list, the transcript, the task
// list, the people list): the keyboard's current row survives a refresh of the rows; a held
// press, a right click and the menu key reach the row a long press reaches, and in a list with
// no long press a slow click is still a click.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>

#include "features/home/meeting_list_model.h"
#include "features/home/meeting_list_view.h"
#include "features/meeting/detail/transcript_view.h"
#include "features/people/person_rows.h"
#include "features/tasks/task_list_view.h"
#include "tests/support/screen_test.h"
#include "ui/theme.h"

namespace {

QList<HomeRow> meetings(const QStringList& ids) {
  QList<HomeRow> rows;
  for (const QString& id : ids) {
    MeetingRow row{.title = "Meeting " + id};
    row.meeting.id = id;
    rows << HomeRow{row};
  }
  return rows;
}

// A task as the service lists it: its meeting and its index there.
template <class Record = TaskRef::element_type>
std::shared_ptr<Record> task(int idx) {
  const QJsonObject json{{"meeting_id", "m"}, {"idx", idx}, {"task", QString("Task %1").arg(idx)}};
  if constexpr (std::is_constructible_v<Record, QJsonObject>)
    return std::make_shared<Record>(json);
  else
    return std::make_shared<Record>(Record::fromJson(json));
}

QList<TranscriptRow> segments(const QString& name) {
  QList<TranscriptRow> rows;
  for (int i = 0; i < 6; ++i)
    rows << TranscriptRow{.speaker = "SPEAKER_1",
                          .name = name,
                          .clock = QString("0:%1").arg(i * 10, 2, 10, QChar('0')),
                          .start = i * 10.0,
                          .text = QString("Words of segment %1").arg(i)};
  return rows;
}

QList<PersonRow> people(const QString& bobsLine) {
  QList<PersonRow> rows{PersonRow{.kind = PersonRow::Kind::Section, .title = "PEOPLE"}};
  const QStringList names{"Anna", "Bob", "Cleo"};
  for (int i = 0; i < names.size(); ++i)
    rows << PersonRow{.lead = PersonRow::Lead::Initial,
                      .initial = names[i].left(1),
                      .title = names[i],
                      .subtitle = i == 1 ? bobsLine : QString("met 2 times"),
                      .action = i};
  return rows;
}

// One list: made with its first rows, then refreshed with rows that put the current one
// elsewhere or change its texts.
struct ListCase {
  const char* name;
  std::function<QListView*()> make;
  std::function<void(QListView*)> refresh;
  int current;   // the keyboard's row before the refresh
  int expected;  // and after it
  using Spy = std::function<std::unique_ptr<QSignalSpy>(QListView*)>;
  // What a long press on row `current` reports (none for a list whose rows have no long press),
  // and what a click in its middle reports (none where that does nothing).
  Spy held;
  QVariant heldArgument;
  Spy tapped;
};

// A spy on a list's signal, for the list made by a case.
template <class View, class... Args>
ListCase::Spy spyOn(void (View::*signal)(Args...)) {
  return [signal](QListView* view) { return std::make_unique<QSignalSpy>(static_cast<View*>(view), signal); };
}

QList<ListCase> lists() {
  return {
      {"home",
       [] {
         auto* list = new HomeMeetingList;
         auto* model = new MeetingListModel(list);
         list->setListModel(model);
         model->setRows(meetings({"a", "b", "c", "d"}));
         return list;
       },
       // A new meeting on top, and the meeting on the keyboard's row renamed.
       [](QListView* view) {
         auto rows = meetings({"new", "a", "b", "c", "d"});
         std::get<MeetingRow>(rows[3].data).title = "Renamed";
         static_cast<HomeMeetingList*>(view)->listModel()->setRows(rows);
       },
       2, 3, spyOn(&HomeMeetingList::rowLongPressed), 2, spyOn(&HomeMeetingList::rowTapped)},
      {"transcript",
       [] {
         auto* view = new TranscriptView;
         view->transcriptModel()->setRows(segments("SPEAKER_1"), "Tap a name to rename", true, true);
         return view;
       },
       // The speaker named: every row is replaced, each segment keeps its place.
       [](QListView* view) {
         static_cast<TranscriptView*>(view)->transcriptModel()->setRows(segments("Dana"), "Tap a name to rename", true,
                                                                        true);
       },
       3, 3, spyOn(&TranscriptView::fixRequested), 2, nullptr},
      {"tasks",
       [] {
         auto* view = new TaskListView;
         view->taskModel()->setRows({task(0), task(1), task(2), task(3)}, true, QDateTime::currentDateTime());
         return view;
       },
       // One more task, listed first.
       [](QListView* view) {
         static_cast<TaskListView*>(view)->taskModel()->setRows({task(7), task(0), task(1), task(2), task(3)}, true,
                                                                QDateTime::currentDateTime());
       },
       2,
       3,
       nullptr,
       {},
       spyOn(&TaskListView::openRequested)},
      {"people",
       [] {
         auto* view = new PersonRowsView;
         view->setRows(people("no e-mail yet"));
         return view;
       },
       // The search again, after Bob's e-mail address was added.
       [](QListView* view) { static_cast<PersonRowsView*>(view)->setRows(people("bob@example.com")); }, 2, 2,
       spyOn(&PersonRowsView::held), 1, spyOn(&PersonRowsView::chosen)},
  };
}

class InteractiveLists : public ::testing::Test {
 protected:
  void SetUp() override { ui::Theme::install(ui::Theme::Mode::Light); }
  // Shows the list with the keyboard in it.
  static std::unique_ptr<QListView> shown(const ListCase& c) {
    std::unique_ptr<QListView> view(c.make());
    view->resize(460, 700);
    view->show();
    view->activateWindow();
    view->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    return view;
  }
};

TEST_F(InteractiveLists, TheKeyboardsCurrentRowSurvivesARefresh) {
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QListView> view = shown(c);
    view->setCurrentIndex(view->model()->index(c.current, 0));
    const QString before = view->currentIndex().data(Qt::AccessibleTextRole).toString();
    ASSERT_EQ(view->currentIndex().row(), c.current);
    c.refresh(view.get());
    EXPECT_EQ(view->currentIndex().row(), c.expected) << "was on " << before.toStdString();
    EXPECT_TRUE(view->hasFocus());
  }
}

TEST_F(InteractiveLists, AHeldPressARightClickAndTheMenuKeyReachTheRow) {
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QListView> view = shown(c);
    // The people list opens a person's actions on a long press (its screen listens for it).
    if (auto* people = qobject_cast<PersonRowsView*>(view.get()))
      QObject::connect(people, &PersonRowsView::held, people, [] {});
    const std::unique_ptr<QSignalSpy> held = c.held ? c.held(view.get()) : nullptr;
    const std::unique_ptr<QSignalSpy> tapped = c.tapped ? c.tapped(view.get()) : nullptr;
    const QPoint centre = view->visualRect(view->model()->index(c.current, 0)).center();

    // A press held until the long press is due.
    auto* longPress = view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(longPress);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(longPress->isActive());
    ASSERT_TRUE(qvtest::waitUntil([&] { return !longPress->isActive(); }));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
    if (!held) {
      ASSERT_TRUE(tapped);
      EXPECT_EQ(tapped->size(), 1) << "a slow click is a click";
      continue;
    }
    ASSERT_EQ(held->size(), 1);
    if (tapped) EXPECT_EQ(tapped->size(), 0) << "a long press taps nothing";

    QContextMenuEvent click(QContextMenuEvent::Mouse, centre, view->viewport()->mapToGlobal(centre));
    QCoreApplication::sendEvent(view->viewport(), &click);
    ASSERT_EQ(held->size(), 2);

    view->setCurrentIndex(view->model()->index(c.current, 0));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &menuKey);
    ASSERT_EQ(held->size(), 3);
    for (const QList<QVariant>& call : *held) EXPECT_EQ(call.at(0), c.heldArgument);
  }
}

// Enter, Space and a list's own keys act on the keyboard's current row (row `current` of each
// list) as that list says.
TEST_F(InteractiveLists, EnterSpaceAndAListsOwnKeysActOnTheCurrentRow) {
  struct KeyCase {
    const char* list;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    ListCase::Spy reports;
    QVariant argument;  // none: not compared
  };
  const KeyCase cases[] = {
      {"home", Qt::Key_Return, {}, spyOn(&HomeMeetingList::rowTapped), 2},
      {"home", Qt::Key_Space, {}, spyOn(&HomeMeetingList::rowTapped), 2},
      {"home", Qt::Key_Space, Qt::ControlModifier, spyOn(&HomeMeetingList::rowLongPressed), 2},
      {"transcript", Qt::Key_Enter, {}, spyOn(&TranscriptView::fixRequested), 2},
      {"transcript", Qt::Key_Space, {}, spyOn(&TranscriptView::seekRequested), 20.0},
      {"transcript", Qt::Key_F2, {}, spyOn(&TranscriptView::renameRequested), "SPEAKER_1"},
      {"tasks", Qt::Key_Return, {}, spyOn(&TaskListView::openRequested), {}},
      {"tasks", Qt::Key_Space, {}, spyOn(&TaskListView::toggleRequested), {}},
      {"people", Qt::Key_Return, {}, spyOn(&PersonRowsView::chosen), 1},
      {"people", Qt::Key_Space, {}, spyOn(&PersonRowsView::chosen), 1},
  };
  const QList<ListCase> all = lists();
  for (const KeyCase& k : cases) {
    SCOPED_TRACE(std::string(k.list) + " " + QTest::toString(k.key));
    const auto c =
        std::find_if(all.begin(), all.end(), [&](const ListCase& l) { return k.list == std::string(l.name); });
    ASSERT_NE(c, all.end());
    const std::unique_ptr<QListView> view = shown(*c);
    view->setCurrentIndex(view->model()->index(c->current, 0));
    const std::unique_ptr<QSignalSpy> reports = k.reports(view.get());
    QTest::keyClick(view.get(), k.key, k.modifiers);
    ASSERT_EQ(reports->size(), 1);
    if (k.argument.isValid()) EXPECT_EQ(reports->at(0).at(0), k.argument);
  }
}

}  // namespace
