#include "store/minutes_language.h"

#include "l10n/minutes_languages.h"
#include "store/pref_keys.h"

namespace {

// How the preferences and the service name the meeting's own language.
constexpr QLatin1String kAsSpoken("original");

}  // namespace

MinutesLanguage MinutesLanguage::fromText(const QString& text) {
  if (text == kAsSpoken) return asSpoken();
  return {text};
}

QString MinutesLanguage::text() const { return name.value_or(QString(kAsSpoken)); }

MinutesLanguage preferredLanguage() {
  if (auto stored = prefs::preferredLanguage.get()) return MinutesLanguage::fromText(*stored);
  return {defaultMinutesLanguage(platformLocale())};
}
