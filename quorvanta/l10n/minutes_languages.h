#pragma once
// Minutes languages: the list every language picker offers, the hints under some names, the
// preferred language of this computer and the languages the PDF export can render. A language is
// named by its English name; "original" is the meeting's own language.

#include <QString>
#include <QStringList>

#include <optional>

#include "l10n/app_locale.h"

class AppLocalizations;

// The 121 names of the pickers, the ones most likely wanted on this computer first.
QStringList languageOptions();
// `list` with the languages of the country and the platform language moved to the front.
QStringList orderLanguages(const QStringList& list, const QString& country, const QString& language);
// The line under a name in the pickers, or none.
std::optional<QString> languageHint(const AppLocalizations& l10n, const QString& name);
// The minutes language a computer with `locale` writes in unless the user chose one.
QString defaultMinutesLanguage(const AppLocale& locale);
bool isPdfSafe(const std::optional<QString>& name);
// "X in English letters".
QString romanizedVariant(const QString& name);

// The operating system's interface locale (language and country), replaceable in tests.
AppLocale platformLocale();
void setPlatformLocaleForTest(std::optional<AppLocale> locale);
