// Texts of the generated catalogue, as the product shows them, in several locales.
#include <gtest/gtest.h>

#include <functional>

#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"

namespace {

// Takes a locale tag such as "zh-Hant-TW" and hands the resolved catalogue to the caller, who owns
// it.
std::unique_ptr<AppLocalizations> catalogue(const char* locale) {
  return lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(locale)));
}

// One row of the table: the text is a function of the catalogue, so plain functions, lambdas and
// the factories below all fit.
struct TextCase {
  const char* locale;
  std::function<QString(const AppLocalizations&)> text;
  QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.locale << ": " << c.expected.toStdString(); }

class CatalogueTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(CatalogueTexts, MatchTheProductTexts) {
  const TextCase& c = GetParam();
  // The catalogue is a temporary that lives only until the comparison is done, which is enough
  // because the text is returned as a QString of its own.
  EXPECT_EQ(c.text(*catalogue(c.locale)), c.expected);
}

QString openSettings(const AppLocalizations& l) { return l.openSettings(); }
// This and the functions after it build the text function for given arguments. The arguments are
// captured by value because the lambda runs long after the factory has returned.
auto deleteMeetings(int n) {
  return [n](const AppLocalizations& l) { return l.deleteMeetingsTitle(n); };
}
// The order is imported, total, failed, whatever the language does with it: for (2, 5, 3) German
// writes "2 von 5", while Bengali puts the 5 first.
auto importPartial(int a, int b, int c) {
  return [=](const AppLocalizations& l) { return l.importPartial(a, b, c); };
}
auto members(int n) {
  return [n](const AppLocalizations& l) { return l.nMembers(n); };
}
// Only the pointer is captured, not the characters, so pass string literals or other text that
// outlives the test run.
auto termPlaces(const char* variant, int n) {
  return [=](const AppLocalizations& l) { return l.termPlaces(QString::fromUtf8(variant), n); };
}
// The owner is inserted as it stands and has to bring its own leading space, as in " with Ann".
auto lastTime(int n, const char* owner) {
  return [=](const AppLocalizations& l) { return l.lastTimeOpenItems(n, QString::fromUtf8(owner)); };
}

// The numbers are picked at the edges of the plural rules. 21 is in the category "one" in both
// Russian and Ukrainian: Russian inserts it, "21 встречу", but the Ukrainian title for one meeting
// serves 1 only, so 21 takes the general form, "21 зустрічей". In Filipino 5 counts as "one" and 4
// as "other", hence "5 lugar" but "4 na lugar".
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogueTexts,
    ::testing::Values(
        TextCase{"en", openSettings, u"Open Settings"_qs}, TextCase{"de", openSettings, u"Einstellungen öffnen"_qs},
        TextCase{"zh", openSettings, u"打开设置"_qs}, TextCase{"zh-Hant", openSettings, u"開啟「設定」"_qs},
        TextCase{"zh-Hant-TW", openSettings, u"開啟「設定」"_qs},
        TextCase{"en", [](const AppLocalizations& l) { return l.delete_(); }, u"Delete"_qs},
        TextCase{"en", [](const AppLocalizations& l) { return l.cancel(); }, u"Cancel"_qs},
        // No placeholder the program never fills.
        TextCase{"en", [](const AppLocalizations& l) { return l.downloadAllDataSubtitle(); },
                 u"Transcripts, minutes & meeting details as files — audio stays in the app"_qs},
        TextCase{"ja", [](const AppLocalizations& l) { return l.downloadAllDataSubtitle(); },
                 u"文字起こし、議事録、ミーティング詳細をファイルで — 音声はアプリ内に保持"_qs},
        // Plural texts: an exact-number form serves its number only.
        TextCase{"en", deleteMeetings(1), u"Delete this meeting?"_qs},
        TextCase{"en", deleteMeetings(0), u"Delete 0 meetings?"_qs},
        TextCase{"fil", deleteMeetings(1), u"Burahin ang meeting na ito?"_qs},
        TextCase{"fil", deleteMeetings(5), u"Burahin ang 5 meeting?"_qs},
        TextCase{"uk", deleteMeetings(21), u"Видалити 21 зустрічей?"_qs},
        TextCase{"uk", deleteMeetings(3), u"Видалити 3 зустрічі?"_qs},
        TextCase{"ru", deleteMeetings(21), u"Удалить 21 встречу?"_qs},
        TextCase{"ru", deleteMeetings(11), u"Удалить 11 встреч?"_qs},
        TextCase{"zh-Hant-TW", deleteMeetings(1), u"要刪除這場會議嗎？"_qs},
        TextCase{"zh-Hant-TW", deleteMeetings(7), u"要刪除這 7 場會議嗎？"_qs},
        // "1 član" and "2 člana" name their numbers: 101 and 102 go by category (one → other, two → few).
        TextCase{"sl", members(1), u"1 član"_qs}, TextCase{"sl", members(101), u"101 članov"_qs},
        TextCase{"sl", members(102), u"102 člani"_qs}, TextCase{"ar", members(11), u"11 أعضاء"_qs},
        // The count is the second parameter; forms that insert it follow the category.
        TextCase{"en", termPlaces("colour", 0), u"“colour”  ·  0 places"_qs},
        TextCase{"en", termPlaces("colour", 1), u"“colour”  ·  1 place"_qs},
        TextCase{"fil", termPlaces("kulay", 5), u"“kulay”  ·  5 lugar"_qs},
        TextCase{"fil", termPlaces("kulay", 4), u"“kulay”  ·  4 na lugar"_qs},
        TextCase{"uk", termPlaces("колір", 21), u"“колір”  ·  21 місце"_qs},
        TextCase{"en", lastTime(1, " with Ann"), u"Last time: 1 open action item with Ann. Tap to record."_qs},
        TextCase{"en", lastTime(21, ""), u"Last time: 21 open action items. Tap to record."_qs},
        // Integers as plain ASCII digits, parameters in the order each language places them.
        TextCase{"en", importPartial(-5, 12345, 1000000),
                 u"-5 of 12345 imported — 1000000 failed. Tap Import to retry those files."_qs},
        TextCase{
            "de", importPartial(2, 5, 3),
            u"2 von 5 importiert – 3 fehlgeschlagen. Auf „Importieren“ tippen, um diese Dateien erneut zu versuchen."_qs},
        TextCase{
            "bn", importPartial(2, 5, 3),
            u"5-এর মধ্যে 2টি ইমপোর্ট হয়েছে — 3টি ব্যর্থ হয়েছে। ফাইলগুলোর জন্য আবার চেষ্টা করতে 'ইমপোর্ট'-এ ট্যাপ করুন।"_qs}));

// The toolkit's own texts are there in every supported locale, not English by default.
TEST(ToolkitTexts, TheBackButtonIsNamedInEveryLocale) {
  // Walks the list of supported locales itself, so a newly added one is checked without touching
  // this test.
  for (const AppLocale& locale : supportedLocales()) {
    const auto t = lookupAppLocalizations(locale);
    const QString back = backButtonTooltip(*t);
    EXPECT_FALSE(back.isEmpty()) << t->localeName.toStdString();
    // Compares the language alone, so regional forms of English are exempt too, while every other
    // language must differ from the English word.
    if (locale.languageCode != QStringLiteral("en"))
      EXPECT_NE(back, QStringLiteral("Back")) << t->localeName.toStdString() << " falls back to English";
  }
  // Being different from English is not proof of the right text, so one locale is checked word for
  // word, through a tag that carries script and region.
  EXPECT_EQ(backButtonTooltip(*catalogue("zh-Hant-TW")), u"返回"_qs);
}

}  // namespace
