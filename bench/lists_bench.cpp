// Long lists of a heavy user: the self space with 1,000 items, the task list with 1,000 tasks, the
// people list with 1,000 people and a team with 500 open tasks and 200 shared meetings, each from a new screen to its first painted
// frame at 460 x 900, and one search keystroke in the self space to the updated frame. Target:
// open at most 50 ms, a keystroke at most 16 ms (wall time; the machine's load counts).
// Run by hand: <build>/bin/lists_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>

#include "api/api.h"
#include "features/app_context.h"
#include "features/people/person_rows.h"
#include "features/self/self_screen.h"
#include "features/tasks/tasks_screen.h"
#include "features/teams/team_detail_screen.h"
#include "quorvanta/tests/self/self_screen_test_peer.h"
#include "quorvanta/tests/tasks/tasks_screen_test_peer.h"
#include "quorvanta/tests/teams/team_detail_screen_test_peer.h"
#include "ui/tabs.h"
#include "ui/text_field.h"
#include "ui/theme.h"

namespace {


const QStringList kWords = QStringLiteral(
                               "call the bank about the loan renew passport before the trip book a table for "
                               "friday plan the garden ask about the budget review the draft send the notes")
                               .split(' ');

// Steps through the word list from a start that depends on i, wrapping at its end, so the same
// arguments give the same text on every run. With 29 words, phrase(0, 3) takes indexes 0, 3 and 6,
// "call about renew", and phrase(1, 3) takes 7, 10 and 13, "passport trip table". Texts repeat
// after 29 values of i, so they can't serve as keys.
QString phrase(int i, int words) {
  QStringList out;
  for (int w = 0; w < words; ++w) out << kWords[(i * 7 + w * 3) % kWords.size()];
  return out.join(' ');
}

// Spreads the items over 90 fixed days, from 2026-01-30 (i = 0) through 2026-03-01 (i = 30) to
// 2026-04-29 (i = 89), then starts again. Counting from a fixed date instead of today keeps the
// data equal between runs.
QString isoDay(int i) { return QDate(2026, 3, 1).addDays(i % 90 - 30).toString(Qt::ISODate); }

// 1,000 items: 400 to-dos, 150 reminders, 150 ideas, 100 decisions, 200 talks.
QJsonObject selfSpace() {
  QJsonArray todos, reminders, ideas, decisions, talks;
  for (int i = 0; i < 400; ++i) {
    // The pair of meeting_id and idx is unique per to-do: 400 items over 200 meetings give two
    // each, so i = 250 becomes n50 with idx 1. The flags below use different divisors so that they
    // overlap in places; i = 0 has a due date, is done and is pinned.
    QJsonObject todo{{"meeting_id", QStringLiteral("n%1").arg(i % 200)}, {"idx", i / 200}, {"task", phrase(i, 6)}};
    if (i % 3 == 0) todo.insert("due_date", isoDay(i));
    if (i % 5 == 0) todo.insert("done", true);
    if (i % 11 == 0) todo.insert("pinned", true);
    todos.append(todo);
  }
  for (int i = 0; i < 150; ++i) {
    reminders.append(QJsonObject{{"meeting_id", QStringLiteral("n%1").arg(i)}, {"idx", 0}, {"text", phrase(i, 7)}});
    // The offset puts ideas on n20 to n169, still within the 200 talks n0 to n199 built below, so
    // each item's meeting_id has a matching talk.
    ideas.append(QJsonObject{{"meeting_id", QStringLiteral("n%1").arg(i + 20)}, {"idx", 0}, {"text", phrase(i, 9)}});
  }
  for (int i = 0; i < 100; ++i)
    decisions.append(QJsonObject{{"meeting_id", QStringLiteral("n%1").arg(i)}, {"idx", 1}, {"text", phrase(i, 5)}});
  for (int i = 0; i < 200; ++i)
    talks.append(QJsonObject{{"id", QStringLiteral("n%1").arg(i)},
                             {"title", phrase(i, 3)},
                             {"started_at", isoDay(i) + QStringLiteral("T08:30:00Z")},
                             {"summary", phrase(i, 12)}});
  return {{"processing", 0}, {"todos", todos},         {"reminders", reminders},
          {"ideas", ideas},  {"decisions", decisions}, {"talks", talks}};
}

QJsonObject team() {
  QJsonArray meetings, members;
  for (int i = 0; i < 200; ++i)
    meetings.append(QJsonObject{{"meeting_id", QStringLiteral("m%1").arg(i)},
                                {"title", phrase(i, 4)},
                                {"started_at", isoDay(i) + QStringLiteral("T10:00:00Z")},
                                {"shared_by", QStringLiteral("Member %1").arg(i % 12)}});
  for (int i = 0; i < 12; ++i) members.append(QJsonObject{{"name", QStringLiteral("Member %1").arg(i)}});
  return {{"name", "Sales"}, {"is_owner", true}, {"join_code", "K7Q2XZ"}, {"meetings", meetings}, {"members", members}};
}

// Tasks point at meetings m0 to m199 and owners Member 0 to Member 11, the same ids and names that
// team() produces, so change both together. Dividing by 200 keeps meeting_id and idx unique as a
// pair: i = 450 is m50 with idx 2. Each fourth task has a null due value.
QList<qv::TeamTask> teamTasks() {
  QList<qv::TeamTask> tasks;
  for (int i = 0; i < 500; ++i)
    tasks << qv::TeamTask::fromJson({{"task", phrase(i, 6)},
                                     {"owner", QStringLiteral("Member %1").arg(i % 12)},
                                     {"due", i % 4 ? QJsonValue("Friday") : QJsonValue()},
                                     {"meeting_title", phrase(i, 3)},
                                     {"meeting_id", QStringLiteral("m%1").arg(i % 200)},
                                     {"idx", i / 200}});
  return tasks;
}

QList<TaskRef> thousandTasks() {
  QList<TaskRef> tasks;
  for (int i = 0; i < 1000; ++i) {
    // 1,000 tasks over 300 meetings: i = 950 becomes m50 with idx 3, so no pair of meeting_id and
    // idx occurs twice. Changing one 300 without the other would break that.
    QJsonObject task{{"meeting_id", QStringLiteral("m%1").arg(i % 300)},
                     {"idx", i / 300},
                     {"task", phrase(i, 6)},
                     {"owner", QStringLiteral("Member %1").arg(i % 9)},
                     {"meeting_title", phrase(i, 3)},
                     {"started_at", isoDay(i) + QStringLiteral("T09:00:00Z")}};
    if (i % 3 == 0) task.insert("due_date", isoDay(i + 7));
    tasks << std::make_shared<qv::Task>(qv::Task::fromJson(task));
  }
  return tasks;
}

// Lays out what is pending and paints the widget's frame.
void frame(QWidget* widget) {
  // Handles events already queued, such as layout requests, before painting; it doesn't wait for
  // later ones. This work and the image allocation below are part of the measured time.
  QCoreApplication::processEvents();
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  widget->render(&image);
  benchmark::DoNotOptimize(image.bits());
}

// Gives events that are posted while handling other events up to 20 rounds to arrive while the
// screen still exists, then deletes it. The open benchmarks call this with the timer paused, so
// neither the rounds nor the destructor count.
template <typename Screen>
void settleAndDelete(Screen* screen) {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  delete screen;
}

void BM_SelfSpaceOpen(benchmark::State& bench) {
  const QJsonObject answer = selfSpace();
  for (auto _ : bench) {
    auto* screen = new SelfScreen;
    screen->resize(460, 900);
    // Reading the JSON into the model happens inside the timed loop, so it counts towards the
    // opening time. The task list and team benchmarks build their models before the loop and leave
    // that cost out.
    SelfScreenTestPeer::show(screen, SelfSpaceCopy(qv::SelfSpace::fromJson(answer)));
    screen->show();
    frame(screen);
    bench.PauseTiming();
    settleAndDelete(screen);
    bench.ResumeTiming();
  }
  bench.SetLabel("target <= 50 ms");
}

void BM_SelfSpaceKeystroke(benchmark::State& bench) {
  auto* screen = new SelfScreen;
  screen->resize(460, 900);
  SelfScreenTestPeer::show(screen, SelfSpaceCopy(qv::SelfSpace::fromJson(selfSpace())));
  screen->show();
  // Paints once before the loop so that the cost of the first frame doesn't fall on the first
  // keystroke.
  frame(screen);
  QLineEdit* field = SelfScreenTestPeer::searchField(screen)->lineEdit();
  int i = 0;
  for (auto _ : bench) {
    // Types "b", then takes it back: every keystroke is a new query.
    QKeyEvent press(QEvent::KeyPress, i % 2 ? Qt::Key_Backspace : Qt::Key_B, Qt::NoModifier,
                    i % 2 ? QString() : QStringLiteral("b"));
    // Delivers the key straight to the line edit and returns when it has been handled, so frame()
    // below paints the state after the keystroke.
    QCoreApplication::sendEvent(field, &press);
    frame(screen);
    ++i;
  }
  bench.SetLabel("target <= 16 ms");
  settleAndDelete(screen);
}

void BM_TaskListOpen(benchmark::State& bench) {
  // Built once; each screen receives a copy of this list, so creating the tasks isn't measured.
  const QList<TaskRef> tasks = thousandTasks();
  for (auto _ : bench) {
    auto* screen = new TasksScreen;
    screen->resize(460, 900);
    TasksScreenTestPeer::tasks(screen) = tasks;
    TasksScreenTestPeer::refresh(screen);
    screen->show();
    frame(screen);
    bench.PauseTiming();
    settleAndDelete(screen);
    bench.ResumeTiming();
  }
  bench.SetLabel("target <= 50 ms");
}

void BM_TeamOpen(benchmark::State& bench) {
  const qv::Team loaded = qv::Team::fromJson(team());
  const QList<qv::TeamTask> tasks = teamTasks();
  // The benchmark's argument is the tab index: 0 for meetings, 1 for tasks.
  const int tab = int(bench.range(0));
  for (auto _ : bench) {
    auto* screen = new TeamDetailScreen(QStringLiteral("t1"));
    screen->resize(460, 900);
    TeamDetailScreenTestPeer::show(screen, loaded, tasks);
    // Chosen before the screen is shown, so the first painted frame already has the wanted tab.
    TeamDetailScreenTestPeer::tabs(screen)->setCurrentIndex(tab);
    screen->show();
    frame(screen);
    bench.PauseTiming();
    settleAndDelete(screen);
    bench.ResumeTiming();
  }
  bench.SetLabel(tab == 0 ? "meetings tab, target <= 50 ms" : "tasks tab, target <= 50 ms");
}

// The people list's rows for 1,000 people: a new list to its first frame, and the rows of a
// search answer put in (the search itself asks the service, after a pause in the typing).
QList<PersonRow> thousandPeople(int shift) {
  QList<PersonRow> rows;
  for (int i = 0; i < 1000; ++i) {
    PersonRow row;
    row.lead = PersonRow::Lead::Initial;
    // The shift changes the number in each title and leaves the other fields alone: row 0 is
    // "Person 0 call" with shift 0 and "Person 1 call" with shift 1. Two lists with different
    // shifts therefore differ in all 1,000 rows.
    row.title = QStringLiteral("Person %1 %2").arg(i + shift).arg(kWords[i % kWords.size()]);
    row.initial = row.title.left(1);
    row.subtitle = i % 4 ? QStringLiteral("person%1@example.com").arg(i) : QStringLiteral("No e-mail yet");
    row.trailing = QStringLiteral("met %1×").arg(1 + i % 9);
    row.chevron = true;
    row.action = i;
    rows << row;
  }
  return rows;
}

void BM_PeopleOpen(benchmark::State& bench) {
  const QList<PersonRow> rows = thousandPeople(0);
  for (auto _ : bench) {
    auto* list = new PersonRowsView;
    list->resize(460, 900);
    list->setRows(rows);
    list->show();
    frame(list);
    bench.PauseTiming();
    settleAndDelete(list);
    bench.ResumeTiming();
  }
  bench.SetLabel("target <= 50 ms");
}

void BM_PeopleSearchAnswer(benchmark::State& bench) {
  auto* list = new PersonRowsView;
  list->resize(460, 900);
  list->setRows(thousandPeople(0));
  list->show();
  frame(list);
  // The list on screen starts with shift 0, so the shifted answer comes first. From then on the
  // two alternate, and no pass hands the view the rows it already has. Both are built here,
  // outside the timing.
  const QList<PersonRow> answers[] = {thousandPeople(1), thousandPeople(0)};
  int i = 0;
  for (auto _ : bench) {
    list->setRows(answers[i++ % 2]);
    frame(list);
  }
  bench.SetLabel("target <= 16 ms");
  settleAndDelete(list);
}

BENCHMARK(BM_PeopleOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PeopleSearchAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SelfSpaceOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
// An even count ends on a backspace: 20 passes are ten letters typed and ten taken back. The fixed
// number replaces the library's own choice of how often to repeat.
BENCHMARK(BM_SelfSpaceKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_TaskListOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
// Two runs are registered, one per tab, each with ten passes.
BENCHMARK(BM_TeamOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication is constructed, which is when Qt picks its platform plugin.
  // A value already set in the environment wins, so the screens can also be run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::Theme::install();
  // No service here: the screens' own loads fail at once and leave the given data shown.
  Api::instance().session().setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
  // The screens find the application's services on a window, as in the program.
  QWidget services;
  // The widget holding the services is a local of main declared after app: it outlives the
  // benchmark runs and is destroyed before the application object, which Qt requires of widgets.
  AppContext::install(&services, AppContext::shipped());
  // Runs after the QApplication constructor, which has by then removed the options Qt recognises
  // from argc and argv.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
