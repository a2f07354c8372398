#pragma once
// The language the user's minutes are written in.

#include <QString>

#include <optional>

// A minutes language as the user chose it: a language by its English name, or the meeting's own
// language as spoken, which the preferences and the service keep as "original".
struct MinutesLanguage {
  std::optional<QString> name;  // none: as spoken in the meeting

  static MinutesLanguage asSpoken() { return {}; }
  // The stored and sent form read back: "original" is the meeting's own language.
  static MinutesLanguage fromText(const QString& text);
  // The form the preferences store and the service receives.
  QString text() const;
  bool isAsSpoken() const { return !name; }
  bool operator==(const MinutesLanguage&) const = default;
};

// The stored preferred minutes language, or the one this computer's language suggests.
MinutesLanguage preferredLanguage();
