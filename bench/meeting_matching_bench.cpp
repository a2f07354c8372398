// Matching on a two-hour meeting: 2,000 transcript segments of about 20 words and 40 action items.
// Half of the items quote their segment with other punctuation and letter case (the quote stage
// finds them), half quote words that span two segments (the keyword stage runs over every
// segment). Related ideas: one idea against 2,000 ideas.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <random>

#include "core/task_matching.h"
#include "features/self/related_ideas.h"

namespace {

constexpr int segmentCount = 2000;
constexpr int itemCount = 40;

// Forty words in mixed case, some with accents, so matching has to cope with more than lower-case
// ASCII. They are decoded as UTF-8 for the sake of "café" and "Zürich".
QStringList vocabulary() {
  QStringList words;
  for (const char* w :
       {"budget", "launch",   "pricing", "customer", "review",  "deadline", "design", "report",  "we",      "the",
        "should", "next",     "week",    "friday",   "team",    "plan",     "Anna",   "Bob",     "send",    "draft",
        "legal",  "contract", "café",    "Zürich",   "numbers", "quarter",  "Q3",     "2026",    "okay",    "right",
        "so",     "and",      "hiring",  "roadmap",  "feature", "bug",      "fix",    "release", "metrics", "growth"}) {
    words << QString::fromUtf8(w);
  }
  return words;
}

struct Meeting {
  QJsonArray segments;
  QList<QJsonObject> items;  // "source" and "task"
  QList<qv::SelfItem> ideas;
};

// Builds the data on the first call and returns the same object afterwards, so the benchmarks
// share one input and call this before their timed loops. The seed is fixed and the numbers are
// reduced with a plain remainder, so the draws repeat from run to run; adding or reordering a draw
// changes all data after it.
const Meeting& meeting() {
  static const Meeting m = [] {
    Meeting out;
    std::mt19937 random(7);
    const QStringList words = vocabulary();
    QStringList texts;
    for (int i = 0; i < segmentCount; ++i) {
      QStringList text;
      // Gives 12 to 28 words, 20 on average. The minimum matters below, where up to eight words
      // are taken from the start of a segment.
      const int length = 12 + int(random() % 17);
      for (int w = 0; w < length; ++w) text << words[int(random() % words.size())];
      texts << text.join(' ') + '.';
      out.segments << QJsonObject{
          {"speaker", QString("S%1").arg(i % 4)}, {"start", i * 3.6}, {"end", i * 3.6 + 3.4}, {"text", texts.last()}};
      out.ideas << qv::SelfItem::fromJson(
          {{"meeting_id", QString("m%1").arg(i / 10)}, {"idx", i % 10}, {"text", texts.last()}});
    }
    for (int k = 0; k < itemCount; ++k) {
      // Stops one short of the last segment, because at + 1 is read below: the highest value is
      // 1998, whose neighbour is 1999.
      const int at = int(random() % (segmentCount - 1));
      const QStringList here = texts[at].split(' ');
      const QStringList next = texts[at + 1].split(' ');
      // Even items take the third to eighth word, upper-cased and joined with commas. Odd items
      // join the last three words of one segment, including its full stop, to the first three of
      // the next, so the quote runs across the boundary.
      const QString source =
          k % 2 == 0 ? here.mid(2, 6).join(", ").toUpper() : (here.mid(here.size() - 3) + next.mid(0, 3)).join(' ');
      out.items << QJsonObject{{"source", source}, {"task", "Send the " + here[1] + " draft to " + next[0]}};
    }
    return out;
  }();
  return m;
}

void BM_FindTaskSegment_AllItems(benchmark::State& state) {
  const Meeting& m = meeting();
  for (auto _ : state) {
    int found = 0;
    for (const QJsonObject& item : m.items)
      found += findTaskSegment(m.segments, item["source"], item["task"]).has_value();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindTaskSegment_AllItems)->Unit(benchmark::kMillisecond);

void BM_FindTaskSegment_AllItemsPrepared(benchmark::State& state) {
  const Meeting& m = meeting();
  for (auto _ : state) {
    // Prepared inside the timed loop, so its cost counts once per pass and is spread over the 40
    // items, while the benchmark above hands the raw segments to each call.
    const NormalizedSegments segments(m.segments);
    int found = 0;
    for (const QJsonObject& item : m.items)
      found += findTaskSegment(segments, item["source"], item["task"]).has_value();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindTaskSegment_AllItemsPrepared)->Unit(benchmark::kMillisecond);

void BM_FindTaskSegment_OneItem(benchmark::State& state) {
  const Meeting& m = meeting();
  const QJsonObject& item = m.items[1];  // a quote across two segments: the keyword stage
  for (auto _ : state) benchmark::DoNotOptimize(findTaskSegment(m.segments, item["source"], item["task"]));
}
BENCHMARK(BM_FindTaskSegment_OneItem)->Unit(benchmark::kMillisecond);

void BM_RelatedIdeas(benchmark::State& state) {
  const Meeting& m = meeting();
  // Idea 1000 is itself an element of the list it is compared with: item 0 of meeting m100.
  for (auto _ : state) benchmark::DoNotOptimize(relatedIdeas(m.ideas, m.ideas[1000]).size());
}
BENCHMARK(BM_RelatedIdeas)->Unit(benchmark::kMillisecond);

}  // namespace
