#include "l10n/toolkit_texts.h"

#include <QHash>

#include "l10n/gen/app_localizations.h"

QString backButtonTooltip(const AppLocalizations& t) {
  static const QHash<QString, QString> kBack = {
      {u"ar"_qs, u"رجوع"_qs},    {u"bn"_qs, u"ফিরে যান"_qs}, {u"ca"_qs, u"Enrere"_qs},   {u"cs"_qs, u"Zpět"_qs},
      {u"da"_qs, u"Tilbage"_qs}, {u"de"_qs, u"Zurück"_qs},   {u"el"_qs, u"Πίσω"_qs},     {u"en"_qs, u"Back"_qs},
      {u"es"_qs, u"Atrás"_qs},   {u"fi"_qs, u"Takaisin"_qs}, {u"fil"_qs, u"Bumalik"_qs}, {u"fr"_qs, u"Retour"_qs},
      {u"gu"_qs, u"પાછળ"_qs},    {u"he"_qs, u"חזרה"_qs},     {u"hi"_qs, u"वापस जाएं"_qs}, {u"hr"_qs, u"Natrag"_qs},
      {u"hu"_qs, u"Vissza"_qs},  {u"id"_qs, u"Kembali"_qs},  {u"it"_qs, u"Indietro"_qs}, {u"ja"_qs, u"戻る"_qs},
      {u"kn"_qs, u"ಹಿಂದಕ್ಕೆ"_qs},   {u"ko"_qs, u"뒤로"_qs},     {u"ml"_qs, u"മടങ്ങുക"_qs},    {u"mr"_qs, u"मागे"_qs},
      {u"ms"_qs, u"Kembali"_qs}, {u"nb"_qs, u"Tilbake"_qs},  {u"nl"_qs, u"Terug"_qs},    {u"or"_qs, u"ପଛକୁ ଫେରନ୍ତୁ"_qs},
      {u"pa"_qs, u"ਪਿੱਛੇ"_qs},     {u"pl"_qs, u"Wstecz"_qs},   {u"pt"_qs, u"Voltar"_qs},   {u"ro"_qs, u"Înapoi"_qs},
      {u"ru"_qs, u"Назад"_qs},   {u"sk"_qs, u"Späť"_qs},     {u"sl"_qs, u"Nazaj"_qs},    {u"sv"_qs, u"Tillbaka"_qs},
      {u"ta"_qs, u"பின்செல்"_qs},  {u"te"_qs, u"వెనుకకు"_qs},   {u"th"_qs, u"กลับ"_qs},      {u"tr"_qs, u"Geri"_qs},
      {u"uk"_qs, u"Назад"_qs},   {u"ur"_qs, u"واپس"_qs},     {u"vi"_qs, u"Quay lại"_qs}, {u"zh"_qs, u"返回"_qs},
  };
  // "zh_Hant" and "zh_Hant_TW" read the Chinese entry, which is the same in both scripts.
  const QString language = t.localeName.section(u'_', 0, 0).toLower();
  return kBack.value(language, kBack.value(u"en"_qs));
}
