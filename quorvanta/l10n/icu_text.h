#pragma once
// Texts between Qt and ICU: both are UTF-16, so no conversion is needed.

#include <QString>

#include <unicode/unistr.h>

inline icu::UnicodeString toIcu(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

inline QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}
