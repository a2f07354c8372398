/*
 * Chooses which form of a plural text fits a count. pluralForm first tries the forms for exactly
 * 0, 1 and 2, then asks pluralCategory, which runs the ICU rules of the locale. Those rules come
 * from rulesFor, a mutex-guarded cache filled through findRulesLocale, which looks for a spelling
 * of the locale name that ICU's own table lists. Where no rules are found, the category is Other.
 */
#include "l10n/plural.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/ures.h>

#include <QHash>

#include <memory>
#include <mutex>

#include "l10n/app_locale.h"

namespace {

// Pairs of codes that name the same language, both of which the rule tables may use.
QString alternativeCode(const QString& language) {
  // Each pair is entered in both directions, so either code leads to the other; a code without a
  // partner gives an empty string.
  static const QHash<QString, QString> pairs = {
      {"fil", "tl"}, {"tl", "fil"}, {"he", "iw"}, {"iw", "he"}, {"nb", "no"}, {"no", "nb"}, {"id", "in"},
      {"in", "id"},  {"ro", "mo"},  {"mo", "ro"}, {"yi", "ji"}, {"ji", "yi"}, {"jv", "jw"}, {"jw", "jv"},
  };
  return pairs.value(language);
}

// Whether ICU's plural rule tables name this locale itself (not through a fallback to root).
bool hasOwnRules(const QString& locale) {
  // Opened on first use and kept. If opening fails the pointer is null, and no locale then counts
  // as having rules.
  static const auto locales = [] {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* plurals = ures_openDirect(nullptr, "plurals", &status);
    UResourceBundle* table = ures_getByKey(plurals, "locales", nullptr, &status);
    ures_close(plurals);
    return std::unique_ptr<UResourceBundle, decltype(&ures_close)>(U_SUCCESS(status) ? table : nullptr, &ures_close);
  }();
  if (!locales || locale.isEmpty()) return false;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  ures_getStringByKey(locales.get(), locale.toLatin1().constData(), &length, &status);
  // ICU reports a fallback or default result as a warning, which U_SUCCESS accepts, so both
  // warnings are ruled out by hand.
  return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING && status != U_USING_FALLBACK_WARNING;
}

QString findRulesLocale(QStringView name) {
  const QString unchanged = name.toString();
  const AppLocale canonical = AppLocale::fromTag(name);
  QStringList candidates{unchanged, canonical.toString(), canonical.languageCode};
  // `n` is fixed before the loop appends to the list. The code pairs point at each other, so
  // visiting the appended names as well would keep adding more.
  for (qsizetype i = 0, n = candidates.size(); i < n; ++i) {
    const QString alternative = alternativeCode(AppLocale::fromTag(candidates[i]).languageCode);
    if (!alternative.isEmpty()) {
      AppLocale other = AppLocale::fromTag(candidates[i]);
      other.languageCode = alternative;  // keep the deprecated form: tables may list it
      candidates.append(other.toString());
    }
  }
  for (const QString& candidate : candidates) {
    if (hasOwnRules(candidate)) return candidate;
  }
  return {};
}

struct RulesEntry {
  std::shared_ptr<const icu::PluralRules> rules;  // null: every count is other
};

std::mutex cacheMutex;
QHash<QString, RulesEntry> rulesCache;

std::shared_ptr<const icu::PluralRules> rulesFor(const QString& localeName) {
  // Held while the rules are looked up and built, so two threads do not build the same entry
  // twice.
  std::lock_guard lock(cacheMutex);
  const auto it = rulesCache.constFind(localeName);
  if (it != rulesCache.cend()) return it->rules;
  RulesEntry entry;
  const QString rulesLocale = findRulesLocale(localeName);
  if (!rulesLocale.isEmpty()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(rulesLocale.toLatin1().constData()), status));
    if (U_SUCCESS(status)) entry.rules = std::move(rules);
  }
  // A failed search is stored too, as a null pointer, so it is not repeated for that name.
  rulesCache.insert(localeName, entry);
  return entry.rules;
}

}  // namespace

QString pluralRulesLocale(QStringView localeName) { return findRulesLocale(localeName); }

PluralCategory pluralCategory(int count, const QString& localeName) {
  const auto rules = rulesFor(localeName);
  if (!rules) return PluralCategory::Other;
  const icu::UnicodeString keyword = rules->select(int32_t(count));
  if (keyword == u"zero") return PluralCategory::Zero;
  if (keyword == u"one") return PluralCategory::One;
  if (keyword == u"two") return PluralCategory::Two;
  if (keyword == u"few") return PluralCategory::Few;
  if (keyword == u"many") return PluralCategory::Many;
  return PluralCategory::Other;
}

// In Russian, 21 has category one: it takes the one form if that form inserts the count, but other
// if the form is for exactly 1.
PluralCategory pluralForm(int count, const QString& localeName, PluralForms forms) {
  if (count == 0 && forms.has(PluralCategory::Zero)) return PluralCategory::Zero;
  if (count == 1 && forms.has(PluralCategory::One)) return PluralCategory::One;
  if (count == 2 && forms.has(PluralCategory::Two)) return PluralCategory::Two;
  const PluralCategory category = pluralCategory(count, localeName);
  // In Slovenian, 102 has category two. When the two form is missing or means exactly 2, the few
  // form stands in.
  if (category == PluralCategory::Two && !forms.usableByCategory(PluralCategory::Two))
    return forms.has(PluralCategory::Few) ? PluralCategory::Few : PluralCategory::Other;
  return forms.usableByCategory(category) ? category : PluralCategory::Other;
}
