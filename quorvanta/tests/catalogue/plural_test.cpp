// Plural selection: exact-number forms, CLDR categories and the fallbacks between forms.
#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "l10n/plural.h"

namespace {

using C = PluralCategory;

// Such a form serves its own number and nothing else in its category. In French 0 is category one,
// yet a text for a single item must not be shown for 0, so other is chosen.
constexpr bool kExact = true;  // a zero/one/two form that names its number instead of inserting the count

struct PluralCase {
  const char* locale;
  int count;
  // The forms a text offers, each marked as exact or not; the choice depends on them as much as on
  // the count.
  PluralForms forms;
  PluralCategory expected;
  const char* why;
};

void PrintTo(const PluralCase& c, std::ostream* os) { *os << c.locale << " " << c.count << " (" << c.why << ")"; }

// Forms as most texts give them.
constexpr PluralForms oneOther = PluralForms{}.with(C::One).with(C::Other);
constexpr PluralForms exactOneOther = PluralForms{}.with(C::One, kExact).with(C::Other);
constexpr PluralForms slavic = PluralForms{}.with(C::One).with(C::Few).with(C::Many).with(C::Other);
constexpr PluralForms slavicExactOne = PluralForms{}.with(C::One, kExact).with(C::Few).with(C::Many).with(C::Other);
constexpr PluralForms oneFewOther = PluralForms{}.with(C::One).with(C::Few).with(C::Other);
// Built from a constexpr object, so oneFewOther itself stays without a two form.
constexpr PluralForms oneTwoFewOther = oneFewOther.with(C::Two);
// All six CLDR categories, which Arabic uses in full.
constexpr PluralForms allSix =
    PluralForms{}.with(C::Zero).with(C::One).with(C::Two).with(C::Few).with(C::Many).with(C::Other);

class PluralSelection : public ::testing::TestWithParam<PluralCase> {};

// Compares the chosen form, not the category of the count; the two differ when a form is missing
// or names its number.
TEST_P(PluralSelection, ChoosesTheForm) {
  const PluralCase& c = GetParam();
  EXPECT_EQ(pluralForm(c.count, QString::fromLatin1(c.locale), c.forms), c.expected);
}

// An exact number is tried before the category: ja 1 takes the one form although Japanese has only
// category other. Otherwise the category's form is used if it is present and not exact. For uk 21
// the category is one, but an exact one form is skipped and other answers; uk 22 is few and finds
// its form. A missing two form tries few before other, so sl 102 gives few or, without it, other.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, PluralSelection,
    ::testing::Values(
        PluralCase{"fil", 5, exactOneOther, C::Other, "5 is category one, but the one form names 1"},
        PluralCase{"fil", 5, oneOther, C::One, "a one form that inserts the count serves category one"},
        PluralCase{"fil", 4, oneOther, C::Other, "last digit 4"},
        PluralCase{"fil", 1, exactOneOther, C::One, "exactly 1"},
        PluralCase{"uk", 21, slavicExactOne, C::Other, "the single-item text is not for 21"},
        PluralCase{"uk", 21, slavic, C::One, "a one form with the count serves 21"},
        PluralCase{"uk", 22, slavicExactOne, C::Few, ""}, PluralCase{"ru", 21, slavic, C::One, ""},
        PluralCase{"ru", 11, slavic, C::Many, ""}, PluralCase{"sl", 101, oneTwoFewOther, C::One, "101 is category one"},
        PluralCase{"sl", 101, PluralForms{}.with(C::One, kExact).with(C::Other), C::Other, "exact one is for 1 only"},
        PluralCase{"sl", 102, oneTwoFewOther, C::Two, "102 is category two"},
        PluralCase{"sl", 102, oneFewOther, C::Few, "a missing two form falls back to few"},
        PluralCase{"sl", 102, oneOther, C::Other, "no two, no few: other"},
        PluralCase{"sl", 102, PluralForms{}.with(C::Two, kExact).with(C::Few).with(C::Other), C::Few,
                   "a two form that names 2 does not serve 102"},
        PluralCase{"fr", 0, oneOther, C::One, "0 is category one in French"},
        PluralCase{"fr", 0, exactOneOther, C::Other, "the single-item text is not for 0"},
        PluralCase{"fr", 0, PluralForms{}.with(C::Zero, kExact).with(C::One).with(C::Other), C::Zero, "exactly 0"},
        PluralCase{"ro", 0, oneFewOther, C::Few, "0 is category few in Romanian"},
        PluralCase{"ro", 101, oneFewOther, C::Few, ""}, PluralCase{"ro", 20, oneFewOther, C::Other, ""},
        PluralCase{"ar", 11, allSix, C::Many, ""}, PluralCase{"ar", 100, allSix, C::Other, ""},
        PluralCase{"ar", 3, allSix, C::Few, ""}, PluralCase{"ar", 2, allSix, C::Two, "exactly 2"},
        PluralCase{"ar", 11, oneOther, C::Other, "a missing many form falls back to other"},
        PluralCase{"en", 0, oneOther, C::Other, "no zero form"}, PluralCase{"en", 21, oneOther, C::Other, ""},
        PluralCase{"he", 2, oneOther, C::Other, "no two form"}, PluralCase{"he", 2, oneOther.with(C::Two), C::Two, ""},
        PluralCase{"ja", 1, exactOneOther, C::One, "exact numbers hold in every language"},
        PluralCase{"zh_Hant_TW", 5, oneOther, C::Other, "Chinese has category other alone"},
        PluralCase{"pt", 1000000, PluralForms{}.with(C::One).with(C::Many).with(C::Other), C::Many, ""},
        PluralCase{"xx", 1, exactOneOther, C::One, "a locale without rules still takes exact forms"},
        PluralCase{"xx", 7, oneOther, C::Other, "a locale without rules: other"}));

// Script and country are cut off to reach the language's rules: zh_Hant_TW and zh_Hant both use
// zh, pt_BR uses pt.
TEST(PluralRules, LocaleNamesFallBackToTheirLanguage) {
  EXPECT_EQ(pluralRulesLocale(u"zh_Hant_TW"), "zh");
  EXPECT_EQ(pluralRulesLocale(u"zh_Hant"), "zh");
  EXPECT_EQ(pluralRulesLocale(u"fil"), "fil");
  EXPECT_EQ(pluralRulesLocale(u"nb"), "nb");
  EXPECT_EQ(pluralRulesLocale(u"pt_BR"), "pt");
  // Asks only that the deprecated code finds some rules, without fixing the name they are listed
  // under.
  EXPECT_FALSE(pluralRulesLocale(u"iw").isEmpty());
  // An unknown language gives an empty name, and pluralForm then works from exact forms and other
  // alone, as the xx cases show.
  EXPECT_EQ(pluralRulesLocale(u"xx"), QString());
}

TEST(PluralRules, EveryCatalogueLanguageHasRulesOfItsOwn) {
  // The name must come back unchanged, so a new catalogue language without rules fails here
  // instead of quietly using other for its counts.
  for (const QString& language : supportedLanguages()) EXPECT_EQ(pluralRulesLocale(language), language);
}

}  // namespace
