#pragma once
// The account as the service answers it (GET /api/me). Every key is optional; the settings page
// keeps a copy of it that it changes at once, before the service has answered.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct AccountProfile {
  // Present (not null) once the account signed in; another kind than a text reads as its text form.
  std::optional<QString> email;
  std::optional<QString> displayName;
  std::optional<QString> authProvider;       // how the account signed in; none for an anonymous device
  std::optional<QString> preferredLanguage;  // an English language name or "original"; none when not chosen
  bool localOnlyMeetings = false;            // each flag true only when exactly true
  std::optional<QString> fontSize;           // "small", "medium" or "large"; none unless a text
  QString brandName;                         // the letterhead's fields; empty unless a text
  QString brandLine;
  QString brandColor;
  bool brandLogo = false;
  bool readyEmailOptOut = false;
  bool wipeAudioAfterProcessing = false;
  QStringList glossary;           // the terms that are texts
  int glossarySize = 0;           // the number of entries in the glossary list, whatever their kind
  std::optional<QString> userId;  // none unless a text

  static AccountProfile fromJson(const QJsonObject& json);
};

}  // namespace qv
