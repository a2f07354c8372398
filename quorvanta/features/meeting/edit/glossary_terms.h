#pragma once
// Checking a new term for the user's glossary before it is added.

#include <QString>
#include <QStringList>

#include <optional>

// The message that refuses `input` (trimmed) for the glossary `terms`, or none when it may be
// added: under 2 or over 50 characters, already listed in any letter case, or 50 terms listed.
// The messages come from the system's catalogue.
std::optional<QString> glossaryAddError(const QStringList& terms, const QString& input);
