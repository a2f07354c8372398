#pragma once
// The account row of the settings page and what it offers (sign in, sign out, delete the
// account), and the export of all data. The actions themselves are members of SettingsScreen.

#include <QString>

#include <optional>

#include "api/models/account_profile.h"

// The avatar's letter: the first character (a whole grapheme cluster), upper-cased, of the
// trimmed display name, or of the trimmed e-mail address when there is no display name; "?"
// when that text is empty or both are missing.
QString avatarLetter(const qv::AccountProfile& me);
// The provider as shown: its first character upper-cased, the rest unchanged.
QString providerLabel(const QString& provider);
