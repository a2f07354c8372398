/*
 * Copies catalogue texts into plain strings for the toolkit's controls.
 */
#include "l10n/toolkit_texts.h"

#include "l10n/gen/app_localizations.h"

QString backButtonTooltip(const AppLocalizations& t) { return t.backButtonTooltip(); }

// The values must follow the field order of ShareChoiceTexts. Passing "{0}" as the place leaves
// the placeholder in savedTo; shareSavedTo inserts a real place instead.
ShareChoiceTexts shareChoiceTexts(const AppLocalizations& t) {
  return ShareChoiceTexts{t.shareChoiceCopy(),       t.shareChoiceSaveCopy(),    t.shareChoiceOpen(),
                          t.shareChoiceEmail(),      t.shareChoiceSystemShare(), t.shareChoiceSavedTo(u"{0}"_qs),
                          t.shareChoiceSaveFailed(), t.shareChoiceNoProgram(),   t.shareChoiceNoMail()};
}

QString shareSavedTo(const AppLocalizations& t, const QString& place) { return t.shareChoiceSavedTo(place); }
