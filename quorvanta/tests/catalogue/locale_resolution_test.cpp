// Which catalogue class answers for a list of preferred locales.
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

#include <typeindex>

#include "l10n/gen/app_localizations_de.h"
#include "l10n/gen/app_localizations_en.h"
#include "l10n/gen/app_localizations_fr.h"
#include "l10n/gen/app_localizations_he.h"
#include "l10n/gen/app_localizations_id.h"
#include "l10n/gen/app_localizations_pt.h"
#include "l10n/gen/app_localizations_ro.h"
#include "l10n/gen/app_localizations_zh.h"
#include "l10n/gen/app_localizations_zh_hant.h"
#include "l10n/gen/app_localizations_zh_hant_tw.h"
#include "l10n/l10n.h"

namespace {

struct ResolutionCase {
  QStringList preferred;
  // A type_index, because a type_info can be neither copied nor stored by value in a parameter.
  std::type_index expectedClass;
  QString expectedLocaleName;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResolutionCase. A failing case then shows its list, such as [sw-KE, fr-FR].
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << "[" << c.preferred.join(", ").toStdString() << "]"; }

class PreferredLocales : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(PreferredLocales, ResolveToClassAndLocaleName) {
  const ResolutionCase& c = GetParam();
  const auto catalogue = l10nForPreferredLocales(parseLocaleList(c.preferred));
  // Stops the test here on a null result, since the next line dereferences it.
  ASSERT_TRUE(catalogue);
  // typeid applied to a reference to a polymorphic object gives the class of the object itself,
  // which is what the table names.
  const AppLocalizations& object = *catalogue;
  EXPECT_EQ(std::type_index(typeid(object)), c.expectedClass);
  EXPECT_EQ(catalogue->localeName, c.expectedLocaleName);
}

// List order decides between languages: en-US before de-DE gives en, although de would match too.
// Within a language, more matching parts win: zh-TW has the language and country of zh_Hant_TW and
// goes there, while zh-Hans-CN shares only its language and gets zh. An empty list and the C
// locale both end at English.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, PreferredLocales,
    ::testing::Values(ResolutionCase{{"de-AT"}, typeid(AppLocalizationsDe), "de"},
                      ResolutionCase{{"pt_BR"}, typeid(AppLocalizationsPt), "pt"},
                      ResolutionCase{{"zh-Hant-HK"}, typeid(AppLocalizationsZhHant), "zh_Hant"},
                      ResolutionCase{{"zh_Hant_TW"}, typeid(AppLocalizationsZhHantTw), "zh_Hant_TW"},
                      ResolutionCase{{"zh-Hans-CN"}, typeid(AppLocalizationsZh), "zh"},
                      ResolutionCase{{"zh-TW"}, typeid(AppLocalizationsZhHantTw), "zh_Hant_TW"},
                      // A language without a catalogue reads English, not the first supported locale (Arabic).
                      ResolutionCase{{"sw-KE"}, typeid(AppLocalizationsEn), "en"},
                      ResolutionCase{{"sw-KE", "fr-FR"}, typeid(AppLocalizationsFr), "fr"},
                      ResolutionCase{{"en-US", "de-DE"}, typeid(AppLocalizationsEn), "en"},
                      // zh of zh_HK waits: the next locale has the same language and matches exactly.
                      ResolutionCase{{"zh-HK", "zh-Hant-TW"}, typeid(AppLocalizationsZhHantTw), "zh_Hant_TW"},
                      // A later language-only match wins over a first locale that matches nothing.
                      ResolutionCase{{"sw-TW", "de-CH"}, typeid(AppLocalizationsDe), "de"},
                      // Only a country matches: Taiwan's locale.
                      ResolutionCase{{"sw-TW"}, typeid(AppLocalizationsZhHantTw), "zh_Hant_TW"},
                      // Deprecated language codes.
                      ResolutionCase{{"iw"}, typeid(AppLocalizationsHe), "he"},
                      ResolutionCase{{"iw-IL"}, typeid(AppLocalizationsHe), "he"},
                      ResolutionCase{{"in"}, typeid(AppLocalizationsId), "id"},
                      ResolutionCase{{"mo"}, typeid(AppLocalizationsRo), "ro"},
                      ResolutionCase{{}, typeid(AppLocalizationsEn), "en"},
                      ResolutionCase{{"C"}, typeid(AppLocalizationsEn), "en"}));

TEST(CatalogueLookup, EverySupportedLocaleHasItsOwnLocaleName) {
  // Adding or removing a supported locale means changing this number.
  ASSERT_EQ(supportedLocales().size(), 46);
  for (const AppLocale& locale : supportedLocales()) {
    const auto catalogue = lookupAppLocalizations(locale);
    // The name must equal the locale's own text form, so a locale that was answered by a
    // neighbour's catalogue, say zh_Hant by zh, would fail here.
    EXPECT_EQ(catalogue->localeName, locale.toString());
    EXPECT_TRUE(isSupportedLocale(locale));
  }
}

TEST(CatalogueLookup, ScriptAndCountryPlayNoPartExceptForTraditionalChinese) {
  // The direct lookup is stricter than the resolution of a preferred list: without the script
  // Hant, the country TW is ignored and zh answers, whereas the list entry zh-TW resolves to
  // zh_Hant_TW.
  EXPECT_EQ(lookupAppLocalizations(AppLocale(u"zh", {}, u"TW"))->localeName, "zh");
  EXPECT_EQ(lookupAppLocalizations(AppLocale(u"pt", {}, u"BR"))->localeName, "pt");
  EXPECT_EQ(lookupAppLocalizations(AppLocale(u"zh", u"Hant", u"HK"))->localeName, "zh_Hant");
  // Letter case does not matter in any of the three parts.
  EXPECT_EQ(lookupAppLocalizations(AppLocale(u"ZH", u"hant", u"tw"))->localeName, "zh_Hant_TW");
}

// Only the direct lookup throws for a language without a catalogue; the same sw-KE in a preferred
// list falls back to English.
TEST(CatalogueLookup, UnsupportedLanguageFailsNamingTheLocale) {
  EXPECT_FALSE(isSupportedLocale(AppLocale(u"sw", {}, u"KE")));
  try {
    lookupAppLocalizations(AppLocale(u"sw", {}, u"KE"));
    // Reached only when the lookup returns normally; FAIL records the failure and leaves the test.
    FAIL() << "no failure";
  } catch (const UnsupportedLocaleError& e) {
    EXPECT_NE(std::string(e.what()).find("sw_KE"), std::string::npos) << e.what();
  }
}

TEST(CatalogueLookup, TagsParseIntoNormalisedParts) {
  // The encoding after the dot and the modifier after the at sign are dropped, leaving language
  // and country.
  EXPECT_EQ(AppLocale::fromTag(u"de_DE.UTF-8@euro"), AppLocale(u"de", {}, u"DE"));
  // Parsing keeps language, script and region; the extension that starts at u is dropped.
  EXPECT_EQ(AppLocale::fromTag(u"sr-Latn-RS-u-ca-gregory"), AppLocale(u"sr", u"Latn", u"RS"));
  // A region may also be three digits, as in 419.
  EXPECT_EQ(AppLocale::fromTag(u"es-419"), AppLocale(u"es", {}, u"419"));
  // The deprecated code iw is already replaced by he while parsing, so later comparisons see only
  // the current code.
  EXPECT_EQ(AppLocale::fromTag(u"iw-IL").toString(), "he_IL");
  EXPECT_EQ(AppLocale::fromTag(u"zh-hant-tw").toString(), "zh_Hant_TW");
}

TEST(WidgetCatalogue, FollowsTheInterfaceLocaleUnlessAWidgetHasItsOwn) {
  // de_AT has no catalogue of its own, so the widgets below read de.
  setInterfaceLocale(AppLocale(u"de", {}, u"AT"));
  QWidget root;
  QWidget child(&root);
  EXPECT_EQ(AppLocalizations::of(&child)->localeName, "de");
  EXPECT_EQ(l10n(&child)->localeName, "de");

  // Qt hands a parent's locale down to children that have none set, so the child changes although
  // only root is touched. Hong Kong with the traditional script gives zh_Hant, not the Taiwan
  // class.
  root.setLocale(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong));
  EXPECT_EQ(l10n(&child)->localeName, "zh_Hant");
  // A widget locale without a catalogue goes to English, not back to the interface locale, which
  // is still German here.
  root.setLocale(QLocale(QLocale::Swahili, QLocale::Kenya));
  EXPECT_EQ(l10n(&child)->localeName, "en");

  // The interface locale keeps the resolved result, not the request: sw goes in and en comes out.
  setInterfaceLocale(AppLocale(u"sw"));
  EXPECT_EQ(interfaceLocale().toString(), "en");
}

}  // namespace
