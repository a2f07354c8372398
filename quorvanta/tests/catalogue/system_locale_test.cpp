// systemL10n and the interface locale read the system's preferred locales; this program runs
// with LANGUAGE=sw_KE:fr_FR (a language without a catalogue first).
#include <gtest/gtest.h>

#include "l10n/l10n.h"

namespace {

TEST(SystemCatalogue, SkipsALanguageWithoutCatalogue) {
  const QList<AppLocale> preferred = systemPreferredLocales();
  ASSERT_FALSE(preferred.isEmpty());
  EXPECT_EQ(preferred.first().languageCode, "sw");
  EXPECT_EQ(systemL10n()->localeName, "fr");
  refreshInterfaceLocale();
  EXPECT_EQ(interfaceLocale().toString(), "fr");
}

TEST(SystemCatalogue, IsMadeAnewAtEveryCall) {
  const auto first = systemL10n();
  const auto second = systemL10n();
  EXPECT_NE(first.get(), second.get());
}

}  // namespace
