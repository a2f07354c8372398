// The home list for 1,000 and 5,000 meetings: building the rows (merged with local records, grouped
// into threads, filtered by a folder) and the list's first layout and frame at 460 x 900 (target:
// at most 50 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "features/home/meeting_list_model.h"
#include "features/home/meeting_list_view.h"
#include "l10n/l10n.h"
#include "ui/theme.h"

namespace {

// Times how a large meeting list becomes rows and then pixels. manyMeetings makes the input state
// before the timed loops start; homeRows turns it into rows, where BM_BuildRows stops, while
// BM_FirstLayout passes them on through a model to a list view and paints that into an image. main
// supplies the Qt application that the view needs.
MeetingListState manyMeetings(bool folderFilter, int count = 1000) {
  MeetingListState state;
  state.loadedAt = QDateTime::currentDateTimeUtc();
  state.folders = {qv::Folder::fromJson({{"id", "f1"}, {"name", "Clients"}}),
                   qv::Folder::fromJson({{"id", "f2"}, {"name", "Hiring"}})};
  QList<qv::MeetingSummary> meetings;
  const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
  for (int i = 0; i < count; ++i) {
    QJsonObject m{{"id", QStringLiteral("m%1").arg(i)},
                  {"status", i % 50 == 0 ? "processing" : "ready"},
                  {"title", QStringLiteral("Meeting number %1 with the team").arg(i)},
                  {"started_at", start.addSecs(-3600LL * i).toString(Qt::ISODate)},
                  {"duration_sec", 600 + i},
                  {"eta_seconds", 300}};
    // The parent is the next, older meeting: m1 to m4 lead in a chain to m5, which has no parent
    // because 5 % 5 is 0.
    if (i % 5 != 0) m.insert("parent_id", QStringLiteral("m%1").arg(i + 1));  // threads of five
    if (i % 2 == 0) m.insert("folder_id", "f1");
    if (i % 7 == 0) m.insert("bookmarked", true);
    meetings << qv::MeetingSummary::fromJson(m);
  }
  state.meetings = meetings;
  for (int i = 0; i < 50; ++i) {
    // Odd i reuses the id of a listed meeting (i = 1 gives m3, i = 49 gives m147), so the merge
    // has matches to find; even i gives a record known only locally. Purged ones, i = 1, 5, 9 and
    // so on, are all among the matches.
    state.localMeetings << qv::MeetingSummary::fromJson(
        QJsonObject{{"id", i % 2 ? QStringLiteral("m%1").arg(i * 3) : QStringLiteral("local%1").arg(i)},
                    {"title", "Kept here"},
                    {"started_at", start.addSecs(-1800LL * i).toString(Qt::ISODate)},
                    {"purged", i % 4 == 1},
                    {"folder_id", "f1"}});
  }
  // f1 holds the even-numbered meetings and all the local records.
  if (folderFilter) state.filter.folderId = QStringLiteral("f1");
  return state;
}

void BM_BuildRows(benchmark::State& bench) {
  const MeetingListState state = manyMeetings(bench.range(0) != 0);
  auto t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  for (auto _ : bench) {
    // Made inside the loop, so its cost counts in the time.
    const ListDateFormat dates(AppLocale{QStringLiteral("en"), {}, {}});
    benchmark::DoNotOptimize(homeRows(state, *t, dates));
  }
}
BENCHMARK(BM_BuildRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Rows, model, layout and the first frame of a new list.
void BM_FirstLayout(benchmark::State& bench) {
  const MeetingListState state = manyMeetings(true, int(bench.range(0)));
  auto t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  for (auto _ : bench) {
    // A new view and model in each pass keep layout results from being reused.
    HomeMeetingList list;
    MeetingListModel model;
    list.setListModel(&model);
    list.resize(460, 900);
    const ListDateFormat dates(AppLocale{QStringLiteral("en"), {}, {}});
    model.setRows(homeRows(state, *t, dates));
    // No event loop runs here to carry out a postponed layout, so it is requested directly.
    list.doItemsLayout();
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    list.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstLayout)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform when constructed; a value already set by
  // the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::Theme::install();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
