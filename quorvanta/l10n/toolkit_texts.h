// Texts of the toolkit's own controls: what a desktop toolkit names by itself (the back arrow,
// the share chooser). They live in the catalogue data with every other text; these helpers
// gather them for the kit.
#pragma once

#include <QString>

class AppLocalizations;

// The name of the back arrow at the start of an app bar ("Back").
QString backButtonTooltip(const AppLocalizations& t);

// The share chooser's texts: its choices and the messages that follow them.
struct ShareChoiceTexts {
  QString copy;         // "Copy"
  QString saveCopy;     // "Save a copy…"
  QString open;         // "Open"
  QString email;        // "E-mail"
  QString systemShare;  // "Share…": the system's own share dialog
  QString savedTo;      // "Saved to {0}", {0} being the place of the copy
  QString saveFailed;   // the copy could not be written
  QString noProgram;    // no program opened the file
  QString noMail;       // no mail program could be reached
};
ShareChoiceTexts shareChoiceTexts(const AppLocalizations& t);
// "Saved to <place>" in the language of `t`.
QString shareSavedTo(const AppLocalizations& t, const QString& place);
