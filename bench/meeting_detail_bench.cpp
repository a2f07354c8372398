// The meeting screen with a ready two-hour meeting of 2,000 segments and a four-hour one of 4,000:
// from a new screen to its first painted frame (target: at most 50 ms), and scrolling the
// transcript from top to bottom frame by frame (the slowest frame's processor time is reported as
// max_frame_ms, target at most 16 ms: the machine's load does not count).

#include <benchmark/benchmark.h>

#include <ctime>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QScrollBar>

#include "api/api.h"
#include "features/app_context.h"
#include "features/home/meeting_list_model.h"
#include "features/home/meeting_list_view.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/detail/transcript_view.h"
#include "l10n/l10n.h"
#include "quorvanta/tests/meeting/detail_screen_test_peer.h"
#include "ui/tabs.h"
#include "ui/theme.h"

namespace {

QJsonObject longMeeting(int count) {
  static const QStringList words =
      QStringLiteral(
          "we should ship the release notes before the launch and check the support inbox after the review of the "
          "onboarding flow with the whole team on Thursday")
          .split(' ');
  QJsonArray segments;
  for (int i = 0; i < count; ++i) {
    QStringList text;
    for (int w = 0; w < 8 + (i * 7) % 40; ++w) text << words[(i + w * 3) % words.size()];
    segments.append(QJsonObject{{"speaker", QStringLiteral("Speaker %1").arg(1 + i % 4)},
                                {"start", i * 3.6},
                                {"end", i * 3.6 + 3.4},
                                {"text", text.join(' ')}});
  }
  QJsonArray items;
  for (int i = 0; i < 6; ++i)
    items.append(QJsonObject{{"task", QStringLiteral("Follow up on point %1").arg(i)}, {"owner", "Speaker 1"}});
  return QJsonObject{
      {"id", "m1"},
      {"status", "ready"},
      {"title", "Quarterly planning"},
      {"started_at", "2026-03-02T09:00:00Z"},
      {"duration_sec", count * 3.6},
      {"marks", QJsonArray{60, 1800, 5400}},
      {"speaker_names", QJsonObject{{"Speaker 1", "Ada"}, {"Speaker 2", "Bea"}}},
      {"summary_json", QJsonObject{{"summary", "A long planning meeting."},
                                   {"key_points", QJsonArray{"One", "Two", "Three"}},
                                   {"action_items", items},
                                   {"language", "English"}}},
      {"transcript_json", QJsonObject{{"segments", segments}}},
  };
}

// How the screen is opened: on its minutes, on its minutes and then switched to the transcript, or
// from a task (on the transcript, at the task's segment).
enum class Open { Minutes, SwitchToTranscript, FromTask };

DetailScreen* openOn(const qv::Meeting& meeting, Open how) {
  std::optional<TaskFocus> focus;
  if (how == Open::FromTask) focus = TaskFocus{0, QStringLiteral("Follow up on point 0")};
  auto* screen = new DetailScreen(QStringLiteral("m1"), focus);
  screen->resize(460, 900);
  screen->setMeeting(meeting);
  if (how == Open::SwitchToTranscript) DetailScreenTestPeer::tabs(screen)->setCurrentIndex(1);
  return screen;
}

void BM_OpenToFirstFrame(benchmark::State& bench) {
  const qv::Meeting meeting = qv::Meeting::fromJson(longMeeting(int(bench.range(1))));
  const Open how = Open(bench.range(0));
  for (auto _ : bench) {
    DetailScreen* screen = openOn(meeting, how);
    screen->show();
    QImage frame(screen->size(), QImage::Format_ARGB32_Premultiplied);
    screen->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
    bench.PauseTiming();
    delete screen;
    bench.ResumeTiming();
  }
}
// Arguments: how it opens (0 minutes, 1 switched to the transcript, 2 from a task), segments.
BENCHMARK(BM_OpenToFirstFrame)->ArgsProduct({{0, 1, 2}, {2000, 4000}})->Unit(benchmark::kMillisecond);

// Runs the event loop until the batched layout has placed the transcript's last row.
void waitForTranscriptLayout(TranscriptView* view) {
  const QAbstractItemModel* model = view->model();
  const int last = model->rowCount() - 1;
  const auto placed = [&] {
    const QRect lastRow = view->visualRect(model->index(last, 0));
    return last < 1 || (lastRow.isValid() && lastRow.top() > view->visualRect(model->index(last - 1, 0)).top());
  };
  while (!placed()) QCoreApplication::processEvents();
}

void BM_ScrollTranscript(benchmark::State& bench) {
  const qv::Meeting meeting = qv::Meeting::fromJson(longMeeting(int(bench.range(0))));
  DetailScreen* screen = openOn(meeting, Open::SwitchToTranscript);
  screen->show();
  TranscriptView* view = DetailScreenTestPeer::transcript(screen);
  waitForTranscriptLayout(view);
  QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  double slowest = 0;
  qint64 frames = 0;
  for (auto _ : bench) {
    QScrollBar* bar = view->verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += 120) {
      timespec a{}, b{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
      bar->setValue(y);
      view->viewport()->render(&frame);
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
      slowest = std::max(slowest, (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6);
      ++frames;
    }
  }
  bench.counters["max_frame_ms"] = slowest;
  bench.counters["frames"] = double(frames);
  delete screen;
}
BENCHMARK(BM_ScrollTranscript)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Resident memory with the home list of 5,000 meetings and a 4-hour meeting (4,000 segments) open
// on its transcript (target: at most 150 MB).
long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

void BM_ResidentMemory(benchmark::State& bench) {
  QList<qv::MeetingSummary> meetings;
  for (int i = 0; i < 5000; ++i)
    meetings << qv::MeetingSummary::fromJson(QJsonObject{
        {"id", QStringLiteral("m%1").arg(i)},
        {"status", "ready"},
        {"title", QStringLiteral("Meeting number %1 with the team").arg(i)},
        {"started_at", QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(-3600LL * i).toString(Qt::ISODate)},
        {"duration_sec", 600 + i}});
  MeetingListState state;
  state.loadedAt = QDateTime::currentDateTimeUtc();
  state.meetings = meetings;
  auto t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  HomeMeetingList list;
  MeetingListModel model;
  list.setListModel(&model);
  list.resize(460, 900);
  model.setRows(homeRows(state, *t, ListDateFormat(AppLocale{QStringLiteral("en"), {}, {}})));
  list.show();
  DetailScreen* screen = openOn(qv::Meeting::fromJson(longMeeting(4000)), Open::SwitchToTranscript);
  screen->show();
  waitForTranscriptLayout(DetailScreenTestPeer::transcript(screen));
  for (auto _ : bench) benchmark::DoNotOptimize(residentKb());
  bench.counters["resident_MB"] = residentKb() / 1024.0;
  bench.SetLabel("target <= 150 MB");
  delete screen;
}
BENCHMARK(BM_ResidentMemory)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::Theme::install();
  // No service here: the screen's own load fails at once and leaves the given meeting shown.
  Api::instance().session().setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
  // The screens find the application's services on a window, as in the program.
  QWidget services;
  AppContext::install(&services, AppContext::shipped());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
