// The cost of a text for code without a screen: systemL10n() (reads the system's preferred
// locales, resolves them, makes the catalogue object) followed by one text with parameters.
#include <benchmark/benchmark.h>

#include "l10n/l10n.h"

namespace {

void BM_SystemL10nThenTextWithParameters(benchmark::State& state) {
  for (auto _ : state) {
    const QString text = systemL10n()->importPartial(2, 5, 3);
    benchmark::DoNotOptimize(text.constData());
  }
}
BENCHMARK(BM_SystemL10nThenTextWithParameters);

// The parts: resolving and making the object for a known list, and a plural text alone.
void BM_PreferredLocalesThenTextWithParameters(benchmark::State& state) {
  const QList<AppLocale> preferred = parseLocaleList({"sw-KE", "de-AT", "de"});
  for (auto _ : state) {
    const QString text = l10nForPreferredLocales(preferred)->importPartial(2, 5, 3);
    benchmark::DoNotOptimize(text.constData());
  }
}
BENCHMARK(BM_PreferredLocalesThenTextWithParameters);

void BM_PluralText(benchmark::State& state) {
  const auto catalogue = lookupAppLocalizations(AppLocale(u"uk"));
  int count = 0;
  for (auto _ : state) {
    const QString text = catalogue->deleteMeetingsTitle(count++ % 100);
    benchmark::DoNotOptimize(text.constData());
  }
}
BENCHMARK(BM_PluralText);

}  // namespace
