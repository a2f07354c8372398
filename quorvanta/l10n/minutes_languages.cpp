/*
 * Builds the ordered list of language names for the pickers and answers questions about a single
 * name: its hint, and whether it counts as renderable in a PDF. It also picks a default minutes
 * language for a locale. All of this rests on tables built on first use and on one suffix that
 * marks a name written in English letters. languageOptions expands the base names, takes the
 * locale from platformLocale and hands both to orderLanguages, which moves the likely choices
 * forward. The tables are linked by plain string equality, so a name must be spelled alike in
 * them, apart from the lower-case PDF set.
 */
#include "l10n/minutes_languages.h"

#include <QHash>
#include <QSet>

#include "l10n/l10n.h"

namespace {

// Starts with a space, so it can be appended straight to a name and cut off again by its length.
// languageHint and isPdfSafe recognise it with a case-sensitive endsWith, so changing it changes
// the names themselves.
const QString kRomanSuffix = QStringLiteral(" in English letters");

// The order here is the order the pickers show after the names that orderLanguages moves forward.
// A language that other tables name but this list lacks does not reach the pickers, because
// orderLanguages skips it.
const QStringList& baseLanguages() {
  static const QStringList list = {
      "English",
      "Spanish",
      "French",
      "German",
      "Portuguese",
      "Italian",
      "Dutch",
      "Polish",
      "Russian",
      "Ukrainian",
      "Romanian",
      "Czech",
      "Slovak",
      "Hungarian",
      "Greek",
      "Bulgarian",
      "Serbian",
      "Croatian",
      "Bosnian",
      "Slovenian",
      "Macedonian",
      "Albanian",
      "Swedish",
      "Norwegian",
      "Danish",
      "Finnish",
      "Icelandic",
      "Estonian",
      "Latvian",
      "Lithuanian",
      "Irish",
      "Welsh",
      "Catalan",
      "Basque",
      "Galician",
      "Maltese",
      "Belarusian",
      "Luxembourgish",
      "Arabic",
      "Hebrew",
      "Persian",
      "Turkish",
      "Kurdish",
      "Azerbaijani",
      "Armenian",
      "Georgian",
      "Kazakh",
      "Uzbek",
      "Kyrgyz",
      "Tajik",
      "Turkmen",
      "Pashto",
      "Hindi",
      "Hinglish",
      "Bengali",
      "Urdu",
      "Punjabi",
      "Gujarati",
      "Marathi",
      "Tamil",
      "Telugu",
      "Kannada",
      "Malayalam",
      "Odia",
      "Assamese",
      "Bhojpuri",
      "Sindhi",
      "Nepali",
      "Sinhala",
      "Chinese",
      "Chinese (Traditional)",
      "Cantonese",
      "Japanese",
      "Korean",
      "Vietnamese",
      "Thai",
      "Lao",
      "Khmer",
      "Burmese",
      "Indonesian",
      "Malay",
      "Filipino",
      "Javanese",
      "Sundanese",
      "Cebuano",
      "Mongolian",
      "Swahili",
      "Amharic",
      "Somali",
      "Hausa",
      "Yoruba",
      "Igbo",
      "Zulu",
      "Xhosa",
      "Afrikaans",
      "Shona",
      "Sesotho",
      "Setswana",
      "Kinyarwanda",
      "Luganda",
      "Oromo",
      "Tigrinya",
      "Wolof",
      "Malagasy",
      "Chichewa",
      "Akan",
      "Haitian Creole",
      "Quechua",
      "Guarani",
      "Maori",
      "Samoan",
  };
  return list;
}

// Each name must also be in baseLanguages, since languageOptions adds the suffixed entry only
// while walking that list. These 10 and the 111 base names make the 121 options.
const QStringList& romanizedLanguages() {
  static const QStringList list = {"Gujarati", "Marathi",   "Bengali", "Tamil", "Telugu",
                                   "Kannada",  "Malayalam", "Punjabi", "Odia",  "Urdu"};
  return list;
}

// Platform language code → language name.
const QHash<QString, QString>& languageNames() {
  // Two codes may lead to one name: "he" and "iw" both give Hebrew, "no" and "nb" both give
  // Norwegian. English has no entry because orderLanguages adds it in any case.
  static const QHash<QString, QString> names = {
      {"es", "Spanish"},    {"fr", "French"},    {"de", "German"},    {"pt", "Portuguese"}, {"it", "Italian"},
      {"ar", "Arabic"},     {"ja", "Japanese"},  {"zh", "Chinese"},   {"tr", "Turkish"},    {"gu", "Gujarati"},
      {"mr", "Marathi"},    {"bn", "Bengali"},   {"ta", "Tamil"},     {"te", "Telugu"},     {"kn", "Kannada"},
      {"ml", "Malayalam"},  {"pa", "Punjabi"},   {"or", "Odia"},      {"ur", "Urdu"},       {"hi", "Hindi"},
      {"nl", "Dutch"},      {"pl", "Polish"},    {"ru", "Russian"},   {"uk", "Ukrainian"},  {"fa", "Persian"},
      {"he", "Hebrew"},     {"iw", "Hebrew"},    {"ko", "Korean"},    {"vi", "Vietnamese"}, {"th", "Thai"},
      {"id", "Indonesian"}, {"ms", "Malay"},     {"fil", "Filipino"}, {"tl", "Filipino"},   {"sv", "Swedish"},
      {"no", "Norwegian"},  {"nb", "Norwegian"}, {"da", "Danish"},    {"fi", "Finnish"},    {"el", "Greek"},
      {"cs", "Czech"},      {"ro", "Romanian"},  {"hu", "Hungarian"}, {"sw", "Swahili"},
  };
  return names;
}

// The platform languages whose default minutes language is not English.
const QHash<QString, QString>& defaultLanguageNames() {
  // Hindi is absent because defaultMinutesLanguage settles it before looking here. A language that
  // only languageNames knows, such as Dutch, defaults to English.
  static const QHash<QString, QString> names = {
      {"es", "Spanish"}, {"fr", "French"},   {"de", "German"},  {"pt", "Portuguese"}, {"it", "Italian"},
      {"ar", "Arabic"},  {"ja", "Japanese"}, {"zh", "Chinese"}, {"tr", "Turkish"},    {"mr", "Marathi"},
  };
  return names;
}

// Country code → the languages spoken there, in order of precedence.
const QHash<QString, QStringList>& countryLanguages() {
  // The rows group countries that share a list; the lambda expands them once, on the first call,
  // into one entry per country. Codes are matched exactly, in upper case.
  static const QHash<QString, QStringList> table = [] {
    // The first language of a row carries the most weight: orderLanguages puts it ahead of English
    // and the others after it. "RW" therefore gives Kinyarwanda, English, French.
    const QList<QPair<QStringList, QStringList>> rows = {
        {{"IN"},
         {"Hindi", "Hinglish", "Marathi", "Gujarati", "Bengali", "Tamil", "Telugu", "Kannada", "Malayalam", "Punjabi",
          "Odia", "Assamese", "Bhojpuri", "Urdu"}},
        {{"PK"}, {"Urdu", "Punjabi", "Sindhi", "Pashto"}},
        {{"BD"}, {"Bengali"}},
        {{"NP"}, {"Nepali", "Hindi"}},
        {{"LK"}, {"Sinhala", "Tamil"}},
        {{"MM"}, {"Burmese"}},
        {{"US"}, {"English", "Spanish"}},
        {{"GB", "AU", "FJ"}, {"English"}},
        {{"IE"}, {"English", "Irish"}},
        {{"CA"}, {"English", "French"}},
        {{"NZ"}, {"English", "Maori"}},
        {{"ZA"}, {"English", "Afrikaans", "Zulu", "Xhosa", "Sesotho", "Setswana"}},
        {{"NG"}, {"English", "Hausa", "Yoruba", "Igbo"}},
        {{"KE", "TZ"}, {"Swahili", "English"}},
        {{"UG"}, {"English", "Luganda", "Swahili"}},
        {{"RW"}, {"Kinyarwanda", "French", "English"}},
        {{"GH"}, {"English", "Akan", "Hausa"}},
        {{"ET"}, {"Amharic", "Oromo", "Tigrinya"}},
        {{"ER"}, {"Tigrinya", "Arabic"}},
        {{"SO"}, {"Somali", "Arabic"}},
        {{"ZW"}, {"English", "Shona"}},
        {{"ZM"}, {"English", "Chichewa"}},
        {{"MW"}, {"Chichewa", "English"}},
        {{"BW"}, {"Setswana", "English"}},
        {{"LS"}, {"Sesotho", "English"}},
        {{"SN"}, {"French", "Wolof"}},
        {{"CI", "FR"}, {"French"}},
        {{"CM"}, {"French", "English"}},
        {{"CD"}, {"French", "Swahili"}},
        {{"MG"}, {"Malagasy", "French"}},
        {{"MZ", "AO", "PT", "BR"}, {"Portuguese"}},
        {{"ES"}, {"Spanish", "Catalan", "Galician", "Basque"}},
        {{"DE", "AT"}, {"German"}},
        {{"CH"}, {"German", "French", "Italian"}},
        {{"BE"}, {"Dutch", "French"}},
        {{"LU"}, {"French", "German", "Luxembourgish"}},
        {{"IT"}, {"Italian"}},
        {{"NL"}, {"Dutch"}},
        {{"PL"}, {"Polish"}},
        {{"SE"}, {"Swedish"}},
        {{"NO"}, {"Norwegian"}},
        {{"DK"}, {"Danish"}},
        {{"FI"}, {"Finnish"}},
        {{"IS"}, {"Icelandic"}},
        {{"MT"}, {"Maltese", "English"}},
        {{"GR"}, {"Greek"}},
        {{"CY"}, {"Greek", "Turkish"}},
        {{"CZ"}, {"Czech"}},
        {{"SK"}, {"Slovak"}},
        {{"RO"}, {"Romanian"}},
        {{"MD"}, {"Romanian", "Russian"}},
        {{"HU"}, {"Hungarian"}},
        {{"BG"}, {"Bulgarian"}},
        {{"RS", "ME"}, {"Serbian"}},
        {{"HR"}, {"Croatian"}},
        {{"BA"}, {"Bosnian", "Serbian", "Croatian"}},
        {{"SI"}, {"Slovenian"}},
        {{"MK"}, {"Macedonian", "Albanian"}},
        {{"AL"}, {"Albanian"}},
        {{"XK"}, {"Albanian", "Serbian"}},
        {{"EE"}, {"Estonian", "Russian"}},
        {{"LV"}, {"Latvian", "Russian"}},
        {{"LT"}, {"Lithuanian"}},
        {{"UA"}, {"Ukrainian", "Russian"}},
        {{"BY"}, {"Belarusian", "Russian"}},
        {{"RU"}, {"Russian"}},
        {{"KZ"}, {"Kazakh", "Russian"}},
        {{"UZ"}, {"Uzbek", "Russian"}},
        {{"KG"}, {"Kyrgyz", "Russian"}},
        {{"TJ"}, {"Tajik", "Russian"}},
        {{"TM"}, {"Turkmen", "Russian"}},
        {{"MN"}, {"Mongolian"}},
        {{"GE"}, {"Georgian"}},
        {{"AM"}, {"Armenian"}},
        {{"AZ"}, {"Azerbaijani"}},
        {{"TR"}, {"Turkish", "Kurdish"}},
        {{"MX", "AR", "CO", "CL", "VE", "UY", "CR", "GT", "DO", "CU", "PA"}, {"Spanish"}},
        {{"PE", "BO", "EC"}, {"Spanish", "Quechua"}},
        {{"PY"}, {"Spanish", "Guarani"}},
        {{"HT"}, {"Haitian Creole", "French"}},
        {{"SA", "AE", "EG", "QA", "KW", "OM", "BH", "JO", "SY", "YE", "LY", "SD"}, {"Arabic"}},
        {{"LB", "MA", "DZ", "TN"}, {"Arabic", "French"}},
        {{"IQ"}, {"Arabic", "Kurdish"}},
        {{"IR"}, {"Persian"}},
        {{"AF"}, {"Persian", "Pashto"}},
        {{"IL"}, {"Hebrew", "Arabic"}},
        {{"JP"}, {"Japanese"}},
        {{"KR"}, {"Korean"}},
        {{"CN"}, {"Chinese"}},
        {{"TW"}, {"Chinese (Traditional)"}},
        {{"HK"}, {"Cantonese", "Chinese (Traditional)"}},
        {{"SG"}, {"English", "Chinese", "Malay", "Tamil"}},
        {{"VN"}, {"Vietnamese"}},
        {{"TH"}, {"Thai"}},
        {{"LA"}, {"Lao"}},
        {{"KH"}, {"Khmer"}},
        {{"ID"}, {"Indonesian", "Javanese", "Sundanese"}},
        {{"MY"}, {"Malay", "English", "Chinese"}},
        {{"PH"}, {"Filipino", "Cebuano", "English"}},
        {{"WS"}, {"Samoan", "English"}},
    };
    QHash<QString, QStringList> byCountry;
    // insert replaces an existing value, so a country placed in two rows would keep only the list
    // of the later one.
    for (const auto& [countries, languages] : rows)
      for (const QString& country : countries) byCountry.insert(country, languages);
    return byCountry;
  }();
  return table;
}

// Lower case is required here, because isPdfSafe lowers the name before the lookup. Urdu is not
// listed, yet "Urdu in English letters" passes through the suffix test.
const QSet<QString>& pdfSafeLanguages() {
  static const QSet<QString> names = {
      "english",    "hinglish", "hindi",   "spanish",    "french",    "german",  "portuguese", "italian",
      "indonesian", "dutch",    "turkish", "vietnamese", "swahili",   "marathi", "nepali",     "gujarati",
      "bengali",    "tamil",    "telugu",  "kannada",    "malayalam", "punjabi", "odia",
  };
  return names;
}

// Returns a reference to a function-local static, so that the setter can write through it and
// platformLocale can read it. While it is empty, the system's preferences decide.
std::optional<AppLocale>& platformLocaleOverride() {
  static std::optional<AppLocale> locale;
  return locale;
}

}  // namespace

// Nothing is cached here, so an override that is set or removed takes effect at the next call.
// With no system preference the result is "en" with the other fields empty.
AppLocale platformLocale() {
  if (platformLocaleOverride()) return *platformLocaleOverride();
  const QList<AppLocale> preferred = systemPreferredLocales();
  return preferred.isEmpty() ? AppLocale{QStringLiteral("en"), {}, {}} : preferred.first();
}

// Passing nullopt removes the override and brings the system's locale back.
void setPlatformLocaleForTest(std::optional<AppLocale> locale) { platformLocaleOverride() = std::move(locale); }

QString romanizedVariant(const QString& name) { return name + kRomanSuffix; }

// Collects wished names, keeps those that `list` contains, then appends the rest in their old
// order, so no new name enters and none is lost. With country "CH" and language "fr" the wishes
// are German, English, French, Italian, French, and the second French is dropped.
QStringList orderLanguages(const QStringList& list, const QString& country, const QString& language) {
  const std::optional<QString> native =
      languageNames().contains(language) ? std::optional(languageNames().value(language)) : std::nullopt;
  const QStringList spoken = countryLanguages().value(country);

  QStringList wanted;
  // The country's main language outranks the platform language for first place. The platform
  // language leads only when the country is empty or unknown: no country with "ja" gives Japanese,
  // English.
  if (!spoken.isEmpty())
    wanted << spoken.first();
  else if (native)
    wanted << *native;
  wanted << QStringLiteral("English");
  // For an unknown country `spoken` is empty, and mid(1) of an empty list is empty too, so nothing
  // is added.
  wanted << spoken.mid(1);
  // Covers a platform language that is not spoken in the country: "US" with "de" gives English,
  // Spanish, German. Repeats do no harm, as the loop below skips names already in front.
  if (native) wanted << *native;

  QStringList front;
  for (const QString& name : wanted) {
    if (!list.contains(name) || front.contains(name)) continue;
    front << name;
    // The variant in English letters travels with its language. For "IN" the front begins Hindi,
    // English, Hinglish, Marathi, Marathi in English letters, Gujarati.
    const QString roman = romanizedVariant(name);
    if (list.contains(roman) && !front.contains(roman)) front << roman;
  }
  QStringList result = front;
  for (const QString& name : list)
    if (!front.contains(name)) result << name;
  return result;
}

QStringList languageOptions() {
  QStringList list;
  for (const QString& name : baseLanguages()) {
    list << name;
    // The variant goes right after its base name, so the pair also stays together when
    // orderLanguages leaves it in the tail.
    if (romanizedLanguages().contains(name)) list << romanizedVariant(name);
  }
  const AppLocale locale = platformLocale();
  return orderLanguages(list, locale.countryCode, locale.languageCode);
}

std::optional<QString> languageHint(const AppLocalizations& l10n, const QString& name) {
  // Hinglish does not carry the suffix, so it has to be tested by name.
  if (name == QLatin1String("Hinglish")) return l10n.hintHinglish();
  if (name.endsWith(kRomanSuffix)) {
    // "Tamil in English letters" has 24 characters and the suffix 19, which leaves "Tamil" for the
    // hint.
    const QString language = name.left(name.size() - kRomanSuffix.size());
    if (language == QLatin1String("Gujarati")) return l10n.hintGujaratiRoman();
    return l10n.hintRomanized(language);
  }
  return std::nullopt;
}

// The country alone is enough for Hinglish, whatever the platform language, so "mr" gives Marathi
// only when the country is not "IN".
QString defaultMinutesLanguage(const AppLocale& locale) {
  if (locale.languageCode == QLatin1String("hi") || locale.countryCode == QLatin1String("IN"))
    return QStringLiteral("Hinglish");
  return defaultLanguageNames().value(locale.languageCode, QStringLiteral("English"));
}

// No name gives false, and so does "original", which matches neither test.
bool isPdfSafe(const std::optional<QString>& name) {
  if (!name) return false;
  return name->endsWith(kRomanSuffix) || pdfSafeLanguages().contains(name->toLower());
}
