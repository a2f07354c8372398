/*
 * Checks how the platform locale steers the languages offered to the user: the order of the option
 * list, the default choice, the hint for a language and whether it counts as PDF safe. Each locale
 * case forces a language and country through the fixture and then asks again, so the answers must
 * follow the locale at the time of the call. A stored preference outranks the locale, which is why
 * it is written only after the locale cases have run.
 */
#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "store/minutes_language.h"
#include "store/prefs.h"

namespace {

struct Languages : ::testing::Test {
  void SetUp() override { Prefs::useTemporaryFile(); }
  // Runs after a failed assertion too, so a locale forced by one test does not reach the next.
  void TearDown() override { setPlatformLocaleForTest(std::nullopt); }
  static void on(const char* language, const char* country) {
    setPlatformLocaleForTest(AppLocale{QString::fromLatin1(language), {}, QString::fromLatin1(country)});
  }
};

}  // namespace

TEST_F(Languages, TheListPutsWhatThisComputerLikelyWantsFirst) {
  on("en", "US");
  QStringList list = languageOptions();
  ASSERT_EQ(list.size(), 121);
  EXPECT_EQ(list.mid(0, 3), (QStringList{"English", "Spanish", "French"}));

  // For India the order goes beyond language and country: Hindi, English and Hinglish lead, then
  // regional languages, most of them followed directly by their form in English letters.
  on("hi", "IN");
  const QStringList india = {"Hindi",
                             "English",
                             "Hinglish",
                             "Marathi",
                             "Marathi in English letters",
                             "Gujarati",
                             "Gujarati in English letters",
                             "Bengali",
                             "Bengali in English letters",
                             "Tamil",
                             "Tamil in English letters",
                             "Telugu",
                             "Telugu in English letters",
                             "Kannada",
                             "Kannada in English letters",
                             "Malayalam",
                             "Malayalam in English letters",
                             "Punjabi",
                             "Punjabi in English letters",
                             "Odia",
                             "Odia in English letters",
                             "Assamese",
                             "Bhojpuri",
                             "Urdu",
                             "Urdu in English letters"};
  EXPECT_EQ(languageOptions().mid(0, india.size()), india);

  // Country counts as well as language: de with CH brings French and Italian up behind German and
  // English.
  on("de", "CH");
  EXPECT_EQ(languageOptions().mid(0, 4), (QStringList{"German", "English", "French", "Italian"}));
  on("ja", "JP");
  EXPECT_EQ(languageOptions().mid(0, 2), (QStringList{"Japanese", "English"}));
  // An unknown language without a country gets the general order, starting with English and
  // Spanish.
  on("xx", "");
  EXPECT_EQ(languageOptions().mid(0, 2), (QStringList{"English", "Spanish"}));
}

TEST_F(Languages, PreferredLanguageHintsAndPdfSafety) {
  const struct {
    const char* language;
    const char* country;
    const char* preferred;
  } cases[] = {{"hi", "", "Hinglish"}, {"en", "IN", "Hinglish"}, {"mr", "IN", "Hinglish"},
               {"fr", "FR", "French"}, {"en", "GB", "English"},  {"ko", "KR", "English"}};
  for (const auto& c : cases) {
    on(c.language, c.country);
    EXPECT_EQ(preferredLanguage().name, QString(c.preferred)) << c.language << "-" << c.country;
  }
  // The locale is still ko-KR from the last case, which gave English, so this shows the stored
  // value winning.
  Prefs::setString("preferred_language", "original");
  EXPECT_TRUE(preferredLanguage().isAsSpoken());
  EXPECT_EQ(preferredLanguage().text(), "original") << "sent and stored as it was";

  auto t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  EXPECT_EQ(languageHint(*t, "Hinglish"), t->hintHinglish());
  EXPECT_EQ(languageHint(*t, "Gujarati in English letters"), t->hintGujaratiRoman());
  // The general hint takes the bare language name, without "in English letters"; Hinglish and
  // Gujarati have texts of their own.
  EXPECT_EQ(languageHint(*t, "Tamil in English letters"), t->hintRomanized("Tamil"));
  EXPECT_FALSE(languageHint(*t, "Tamil"));

  // The script decides, not the language: Urdu passes in English letters but not under its plain
  // name.
  for (const char* safe : {"English", "Odia", "Urdu in English letters"}) EXPECT_TRUE(isPdfSafe(QString(safe)));
  for (const char* unsafe : {"Urdu", "Japanese", "original"}) EXPECT_FALSE(isPdfSafe(QString(unsafe)));
  EXPECT_FALSE(isPdfSafe(std::nullopt));
}
