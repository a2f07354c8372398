/*
 * Brings language, script and country codes into one form, so that locales written differently
 * compare equal field by field. fromTag and fromQLocale only split their input into parts; the
 * constructor normalises them for both. The replacement tables are built on first use and shared
 * by later calls.
 */
#include "l10n/app_locale.h"

#include <QHash>
#include <QLocale>

namespace {

// Deprecated language subtags of the locale registry and the codes that replace them.
const QHash<QString, QString>& deprecatedLanguages() {
  // Keys are lower case because normalizeLanguageCode folds the case before the lookup. It looks
  // up once, so a replacement must not itself be a key.
  static const QHash<QString, QString> map = {
      {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
      {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"},
      {"cka", "cmr"}, {"cmk", "xch"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"hrr", "jal"},
      {"ibi", "opa"}, {"kgh", "kml"}, {"lcq", "ppr"}, {"mst", "mry"}, {"myt", "mry"}, {"sca", "hle"},
      {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tnf", "prs"}, {"ybd", "rki"}, {"yma", "lrr"},
  };
  return map;
}

const QHash<QString, QString>& deprecatedCountries() {
  static const QHash<QString, QString> map = {
      {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
  };
  return map;
}

QString normalizeScript(QStringView script) {
  if (script.isEmpty()) return {};
  // "HANT" and "hant" both become "Hant".
  return script.left(1).toString().toUpper() + script.mid(1).toString().toLower();
}

QString normalizeCountry(QStringView country) {
  const QString upper = country.toString().toUpper();
  // The code is its own default: "dd" becomes "DD" and then "DE", while "AT" has no entry and
  // stays.
  return deprecatedCountries().value(upper, upper);
}

// Accepts ASCII letters only. Like isDigits, it is true for an empty text, so fromTag checks the
// length first.
bool isAlpha(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool isDigits(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString normalizeLanguageCode(QStringView code) {
  const QString lower = code.toString().toLower();
  return deprecatedLanguages().value(lower, lower);
}

AppLocale::AppLocale(QStringView language, QStringView script, QStringView country)
    : languageCode(normalizeLanguageCode(language)),
      scriptCode(normalizeScript(script)),
      countryCode(normalizeCountry(country)) {}

AppLocale AppLocale::fromTag(QStringView tag) {
  // POSIX forms carry an encoding and a modifier: de_DE.UTF-8@euro.
  const qsizetype cut =
      tag.indexOf(QLatin1Char('.')) >= 0 ? tag.indexOf(QLatin1Char('.')) : tag.indexOf(QLatin1Char('@'));
  // Without a dot the "@" is the cut, so "de_DE@euro" leaves "de_DE" too.
  if (cut >= 0) tag = tag.left(cut);
  QStringView language, script, country;
  // At 0 the language is due, at 1 a script or a country, at 2 only a country. "zh_Hant_TW" passes
  // through all three; "de-AT" takes its country at 1, as "AT" is too short for a script.
  int position = 0;
  qsizetype start = 0;
  while (start <= tag.size()) {
    qsizetype end = start;
    while (end < tag.size() && tag[end] != u'-' && tag[end] != u'_') ++end;
    const QStringView part = tag.mid(start, end - start);
    // Steps over the separator. After the last part this is one past the tag's size, which ends
    // the loop.
    start = end + 1;
    if (position == 0) {
      // Taken without a check, so an empty tag gives an empty language.
      language = part;
      position = 1;
    } else if (position == 1 && part.size() == 4 && isAlpha(part)) {
      script = part;
      position = 2;
    } else if (position <= 2 && ((part.size() == 2 && isAlpha(part)) || (part.size() == 3 && isDigits(part)))) {
      // Three digits count as well: "es-419" keeps "419".
      country = part;
      break;
    } else {
      break;  // a variant or an extension
    }
  }
  return AppLocale(language, script, country);
}

AppLocale AppLocale::fromQLocale(const QLocale& locale) {
  // Qt's "any" values become empty parts, which toString leaves out.
  return AppLocale(
      QLocale::languageToCode(locale.language()),
      locale.script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(locale.script()),
      locale.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale.territory()));
}

QString AppLocale::toString() const {
  // Each later part brings its own "_", so "de" with "AT" and no script gives "de_AT".
  QString text = languageCode;
  if (!scriptCode.isEmpty()) text += QLatin1Char('_') + scriptCode;
  if (!countryCode.isEmpty()) text += QLatin1Char('_') + countryCode;
  return text;
}

// Inside the initialisers `locale` means the parameter, which hides the member, so the message can
// use it before the member is set.
UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale& locale)
    : std::runtime_error("AppLocalizations: unsupported locale \"" + locale.toString().toStdString() +
                         "\"; no catalogue for this language"),
      locale(locale) {}
