#include "store/minutes_language.h"

#include "l10n/minutes_languages.h"
#include "store/pref_keys.h"

QString preferredLanguage() {
  if (auto stored = prefs::preferredLanguage.get()) return *stored;
  return defaultMinutesLanguage(platformLocale());
}
