// Plural selection for the catalogue's plural texts.
#pragma once

#include <QString>
#include <QStringView>

enum class PluralCategory : unsigned char { Zero, One, Two, Few, Many, Other };

// The forms that one plural text supplies in one locale. A zero, one or two form that does not
// insert the count names its number ("Delete this meeting?"): it is an exact-number form.
struct PluralForms {
  unsigned supplied = 0;   // bit per PluralCategory
  unsigned exactOnly = 0;  // bit per PluralCategory: forms that serve their exact number only

  static constexpr unsigned bit(PluralCategory c) { return 1u << unsigned(c); }
  constexpr PluralForms with(PluralCategory c, bool exactNumber = false) const {
    return PluralForms{supplied | bit(c), exactNumber ? (exactOnly | bit(c)) : exactOnly};
  }
  constexpr bool has(PluralCategory c) const { return supplied & bit(c); }
  constexpr bool usableByCategory(PluralCategory c) const { return has(c) && !(exactOnly & bit(c)); }
};

// The CLDR cardinal category of a whole number under a catalogue locale name.
PluralCategory pluralCategory(int count, const QString& localeName);

// Which form a plural text shows for the count:
// 1. exactly 0, 1 or 2 take the zero, one or two form when it is supplied;
// 2. otherwise the count's category decides: zero, one, few and many take their form, two takes
//    the two form, else few; a form that is missing, or names its exact number only, gives way to
//    other (which is always supplied).
PluralCategory pluralForm(int count, const QString& localeName, PluralForms forms);

// The locale whose plural rules serve a catalogue locale name ("zh" for "zh_Hant_TW"), found by
// the name, its canonical form, its language, and their alternative codes; empty when none has
// rules (every count is then other).
QString pluralRulesLocale(QStringView localeName);
