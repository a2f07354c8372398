// Texts of the toolkit's own controls, in every language of the catalogue: what a desktop
// toolkit names by itself and the app's catalogue therefore does not carry.
#pragma once

#include <QString>

class AppLocalizations;

// The name of the back arrow at the start of an app bar ("Back").
QString backButtonTooltip(const AppLocalizations& t);
