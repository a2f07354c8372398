#pragma once
// How long a share link works, told to the user after the link was made.

#include <QJsonValue>
#include <QString>

// "Link expires 8 Mar" for the link's "expires_at" (ISO-8601), the date in local time and in the
// given locale; "Link never expires" for null, a missing value or a text that does not parse.
// The sentences come from the system's catalogue.
QString shareExpiryLabel(const QJsonValue& expiresAt, const QString& localeName);
