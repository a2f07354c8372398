// A locale as the message catalogue sees it: a language, and optionally a script and a country.
#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>

class QLocale;

struct AppLocale {
  QString languageCode;  // lower case, deprecated codes replaced ("he", never "iw")
  QString scriptCode;    // "Hant", or empty
  QString countryCode;   // "TW", or empty

  AppLocale() = default;
  // Normalises the codes: case, and deprecated language and country codes.
  explicit AppLocale(QStringView language, QStringView script = {}, QStringView country = {});

  // "de-AT", "zh_Hant_TW", "pt-BR-u-ca-gregory", "de_DE.UTF-8@euro": language, script, country;
  // variants and extensions are dropped.
  static AppLocale fromTag(QStringView tag);
  // A Qt locale with all its parts (Qt fills in the likely script and country).
  static AppLocale fromQLocale(const QLocale& locale);

  // Language, script and country joined by "_", absent parts left out ("zh_Hant_TW", "de").
  QString toString() const;

  friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

// The language code in normalised form: lower case, with deprecated codes replaced by their
// successors as the locale registry defines them ("in" → "id", "iw" → "he", "mo" → "ro", …).
QString normalizeLanguageCode(QStringView code);

// Thrown by lookupAppLocalizations for a language that has no catalogue.
class UnsupportedLocaleError : public std::runtime_error {
 public:
  explicit UnsupportedLocaleError(const AppLocale& locale);
  AppLocale locale;
};
