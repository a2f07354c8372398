// Which catalogue answers: the supported locales, the resolution of the system's preferred
// locales, the interface's catalogue and the catalogue of the system's languages.
#pragma once

#include <QList>
#include <QStringList>

#include <memory>

#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/plural.h"

class QWidget;

// The 46 supported locales in order: the 44 languages, then zh_Hant, then zh_Hant_TW.
const QList<AppLocale>& supportedLocales();
// The 44 supported language codes in order ("ar" … "zh").
const QStringList& supportedLanguages();

// True when the locale's normalised language has a catalogue (script and country are not looked at).
bool isSupportedLocale(const AppLocale& locale);

// Resolves a list of preferred locales (most preferred first) against the supported locales:
// exact match, then same language and script, same language and country, a language-only match,
// a country-only match. A list that matches nothing, or an empty one, gives English.
AppLocale resolveLocale(const QList<AppLocale>& preferred);

// The operating system's preferred locales, most preferred first, read anew at every call.
QList<AppLocale> systemPreferredLocales();
QList<AppLocale> parseLocaleList(const QStringList& tags);

// The catalogue for a list of preferred locales; English for an empty list or on any failure.
std::unique_ptr<AppLocalizations> l10nForPreferredLocales(const QList<AppLocale>& preferred);

// A new catalogue for the operating system's current preferred locales, for code that shows no
// screen of its own (service failures, reminders, share texts). Reads the system at every call.
std::unique_ptr<AppLocalizations> systemL10n();

// The locale of the interface: resolved from the system's preferred locales when first asked,
// again after refreshInterfaceLocale() (the root window calls it on a system locale change), or
// set explicitly.
AppLocale interfaceLocale();
void setInterfaceLocale(const AppLocale& locale);
// Resolves the system's list anew; true when the interface locale changed.
bool refreshInterfaceLocale();

// The catalogue of the interface that shows the widget: the interface locale, unless the widget
// or one of its ancestors was given a locale of its own (QWidget::setLocale), which is then
// resolved like a preferred locale. Same as AppLocalizations::of.
std::unique_ptr<AppLocalizations> l10n(const QWidget* widget);
