#pragma once
// The language the user's minutes are written in.

#include <QString>

// The stored preferred minutes language, or the one this computer's language suggests.
QString preferredLanguage();
