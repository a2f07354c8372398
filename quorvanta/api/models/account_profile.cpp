/*
 * Builds the account record from one JSON object, field by field. Each field has its own rule for
 * a missing key or a value of another kind, so one odd setting does not spoil the others.
 */
#include "api/models/account_profile.h"

#include <QJsonArray>
#include <QJsonValue>

#include "api/models/task.h"

namespace qv {

AccountProfile AccountProfile::fromJson(const QJsonObject& json) {
  AccountProfile me;
  me.email = records::textForm(json, QStringLiteral("email"));
  me.displayName = records::textForm(json, QStringLiteral("display_name"));
  me.authProvider = records::textForm(json, QStringLiteral("auth_provider"));
  me.preferredLanguage = records::textForm(json, QStringLiteral("preferred_language"));
  // toBool converts nothing: the text "true" and the number 1 both read as false.
  me.localOnlyMeetings = json.value(QStringLiteral("local_only_meetings")).toBool(false);
  me.fontSize = records::textOnly(json, QStringLiteral("font_size"));
  me.brandName = json.value(QStringLiteral("brand_name")).toString();
  me.brandLine = json.value(QStringLiteral("brand_line")).toString();
  me.brandColor = json.value(QStringLiteral("brand_color")).toString();
  me.brandLogo = json.value(QStringLiteral("brand_logo")).toBool(false);
  me.readyEmailOptOut = json.value(QStringLiteral("ready_email_opt_out")).toBool(false);
  me.wipeAudioAfterProcessing = json.value(QStringLiteral("wipe_audio_after_processing")).toBool(false);
  const QJsonArray glossary = json.value(QStringLiteral("glossary")).toArray();
  // Counted before the filter below, so the two can differ: ["Qt", 5, "JSON"] gives a size of 3
  // but two terms.
  me.glossarySize = int(glossary.size());
  for (const QJsonValue& term : glossary)
    if (term.isString()) me.glossary << term.toString();
  me.userId = records::textOnly(json, QStringLiteral("user_id"));
  return me;
}

}  // namespace qv
