/*
 * Turns a list of preferred locales into one supported locale and looks up its catalogue. System
 * texts resolve the system's list at each call, while the interface keeps one resolved locale in a
 * mutex-guarded value that is filled on first use and replaced by setting or refreshing. A
 * widget's catalogue comes from the nearest locale set on it or an ancestor, else from that shared
 * value.
 */
#include "l10n/l10n.h"

#include <QLocale>
#include <QWidget>

#include <mutex>
#include <optional>

// The order matters, because firstSupported takes the first hit: a language-only search for zh
// finds plain zh before the two Hant entries.
const QList<AppLocale>& supportedLocales() {
  static const QList<AppLocale> locales = [] {
    QList<AppLocale> list;
    for (const QString& language : supportedLanguages()) list.append(AppLocale(language));
    list.append(AppLocale(u"zh", u"Hant"));
    list.append(AppLocale(u"zh", u"Hant", u"TW"));
    return list;
  }();
  return locales;
}

const QStringList& supportedLanguages() {
  static const QStringList languages = {
      "ar", "bn", "ca", "cs", "da", "de", "el", "en", "es", "fi", "fil", "fr", "gu", "he", "hi",
      "hr", "hu", "id", "it", "ja", "kn", "ko", "ml", "mr", "ms", "nb",  "nl", "or", "pa", "pl",
      "pt", "ro", "ru", "sk", "sl", "sv", "ta", "te", "th", "tr", "uk",  "ur", "vi", "zh",
  };
  return languages;
}

bool isSupportedLocale(const AppLocale& locale) {
  return supportedLanguages().contains(normalizeLanguageCode(locale.languageCode));
}

namespace {

const AppLocale& english() {
  static const AppLocale en(u"en");
  return en;
}

template <class Pred>
std::optional<AppLocale> firstSupported(Pred pred) {
  for (const AppLocale& s : supportedLocales()) {
    if (pred(s)) return s;
  }
  return std::nullopt;
}

}  // namespace

// Each entry is tried from the closest match to the loosest, and a loose match may be held back
// while the next entry is tried.
AppLocale resolveLocale(const QList<AppLocale>& preferred) {
  std::optional<AppLocale> languageOnly;
  std::optional<AppLocale> countryOnly;
  for (qsizetype i = 0; i < preferred.size(); ++i) {
    const AppLocale& p = preferred[i];
    const QString language = normalizeLanguageCode(p.languageCode);
    if (auto exact = firstSupported([&](const AppLocale& s) {
          return s.languageCode == language && s.scriptCode == p.scriptCode && s.countryCode == p.countryCode;
        }))
      return *exact;
    if (!p.scriptCode.isEmpty()) {
      if (auto m = firstSupported(
              [&](const AppLocale& s) { return s.languageCode == language && s.scriptCode == p.scriptCode; }))
        return *m;
    }
    if (!p.countryCode.isEmpty()) {
      if (auto m = firstSupported(
              [&](const AppLocale& s) { return s.languageCode == language && s.countryCode == p.countryCode; }))
        return *m;
    }
    // A language-only match held from an earlier entry wins here, once this entry has offered no
    // closer match.
    if (languageOnly) return *languageOnly;
    if (auto m = firstSupported([&](const AppLocale& s) { return s.languageCode == language; })) {
      // The top preference settles for its language alone unless the next entry shares it. With
      // zh-HK then zh-TW, plain zh is held, and the second entry's country match gives zh_Hant_TW.
      const bool nextHasSameLanguage =
          i + 1 < preferred.size() && normalizeLanguageCode(preferred[i + 1].languageCode) == language;
      if (i == 0 && !nextHasSameLanguage) return *m;
      languageOnly = m;
    }
    // Keeps the first country match, used only if no entry matches by language.
    if (!countryOnly && !p.countryCode.isEmpty())
      countryOnly = firstSupported([&](const AppLocale& s) { return s.countryCode == p.countryCode; });
  }
  if (languageOnly) return *languageOnly;
  if (countryOnly) return *countryOnly;
  // A language without a catalogue reads English, never the first locale of the list.
  return english();
}

QList<AppLocale> parseLocaleList(const QStringList& tags) {
  QList<AppLocale> list;
  for (const QString& tag : tags) {
    if (tag.trimmed().isEmpty()) continue;
    const AppLocale locale = AppLocale::fromTag(tag.trimmed());
    // A repeated locale keeps its first, most preferred place.
    if (!locale.languageCode.isEmpty() && !list.contains(locale)) list.append(locale);
  }
  return list;
}

QList<AppLocale> systemPreferredLocales() { return parseLocaleList(QLocale::system().uiLanguages()); }

std::unique_ptr<AppLocalizations> l10nForPreferredLocales(const QList<AppLocale>& preferred) {
  if (!preferred.isEmpty()) {
    try {
      return lookupAppLocalizations(resolveLocale(preferred));
    } catch (const UnsupportedLocaleError&) {
      // falls through to English
    }
  }
  return lookupAppLocalizations(english());
}

std::unique_ptr<AppLocalizations> systemL10n() { return l10nForPreferredLocales(systemPreferredLocales()); }

namespace {

// Guards interfaceLocaleValue. It is not recursive, so code holding it must not call
// interfaceLocale().
std::mutex interfaceMutex;
std::optional<AppLocale> interfaceLocaleValue;

}  // namespace

AppLocale interfaceLocale() {
  std::lock_guard lock(interfaceMutex);
  if (!interfaceLocaleValue) interfaceLocaleValue = resolveLocale(systemPreferredLocales());
  return *interfaceLocaleValue;
}

void setInterfaceLocale(const AppLocale& locale) {
  std::lock_guard lock(interfaceMutex);
  // Resolving first means the stored value is one of the supported locales, whatever was passed
  // in.
  interfaceLocaleValue = resolveLocale({locale});
}

bool refreshInterfaceLocale() {
  // The system is read before locking, so the lock covers just the comparison and the store.
  const AppLocale resolved = resolveLocale(systemPreferredLocales());
  std::lock_guard lock(interfaceMutex);
  // A first resolution counts as a change. The store below also replaces a locale set explicitly.
  const bool changed = !interfaceLocaleValue || *interfaceLocaleValue != resolved;
  interfaceLocaleValue = resolved;
  return changed;
}

std::unique_ptr<AppLocalizations> l10n(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // Qt sets this attribute on a widget given its own locale, not on children that inherit it,
    // hence the walk upwards. A null widget skips the loop.
    if (w->testAttribute(Qt::WA_SetLocale))
      return lookupAppLocalizations(resolveLocale({AppLocale::fromQLocale(w->locale())}));
  }
  return lookupAppLocalizations(interfaceLocale());
}

std::unique_ptr<AppLocalizations> AppLocalizations::of(const QWidget* context) { return l10n(context); }
