// The account record: fields from the account answer, and what missing, null or odd values read as.

#include "api/models/account_profile.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace {

QJsonObject object(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace

TEST(AccountProfileRecord, FieldsAndDefaults) {
  const qv::AccountProfile me = qv::AccountProfile::fromJson(object(R"({"email":"ada@example.com","display_name":"Ada",
      "auth_provider":"email","preferred_language":"German","local_only_meetings":true,"font_size":"large",
      "brand_name":"Haldricor","brand_line":"Since 1843","brand_color":"#0E7C66","brand_logo":true,
      "ready_email_opt_out":true,"wipe_audio_after_processing":true,"glossary":["Kubernetes",3,"Zoë"],
      "user_id":"u1"})"));
  EXPECT_EQ(me.email, "ada@example.com");
  EXPECT_EQ(me.displayName, "Ada");
  EXPECT_EQ(me.authProvider, "email");
  EXPECT_EQ(me.preferredLanguage, "German");
  EXPECT_TRUE(me.localOnlyMeetings);
  EXPECT_EQ(me.fontSize, "large");
  EXPECT_EQ(me.brandName, "Haldricor");
  EXPECT_EQ(me.brandLine, "Since 1843");
  EXPECT_EQ(me.brandColor, "#0E7C66");
  EXPECT_TRUE(me.brandLogo);
  EXPECT_TRUE(me.readyEmailOptOut);
  EXPECT_TRUE(me.wipeAudioAfterProcessing);
  EXPECT_EQ(me.glossary, (QStringList{"Kubernetes", "Zoë"}));
  EXPECT_EQ(me.glossarySize, 3);
  EXPECT_EQ(me.userId, "u1");

  // An anonymous device: nulls are absent values; flags only when exactly true; texts of another
  // kind are empty, while a present e-mail or provider of another kind still counts as present.
  const qv::AccountProfile anonymous = qv::AccountProfile::fromJson(object(R"({"email":null,"auth_provider":null,
      "display_name":null,"preferred_language":null,"local_only_meetings":"yes","font_size":2,"brand_name":null,
      "brand_logo":1,"glossary":"Kubernetes"})"));
  EXPECT_FALSE(anonymous.email);
  EXPECT_FALSE(anonymous.authProvider);
  EXPECT_FALSE(anonymous.displayName);
  EXPECT_FALSE(anonymous.preferredLanguage);
  EXPECT_FALSE(anonymous.localOnlyMeetings);
  EXPECT_FALSE(anonymous.fontSize);
  EXPECT_TRUE(anonymous.brandName.isEmpty());
  EXPECT_FALSE(anonymous.brandLogo);
  EXPECT_TRUE(anonymous.glossary.isEmpty());
  EXPECT_EQ(anonymous.glossarySize, 0);
  EXPECT_TRUE(qv::AccountProfile::fromJson(object(R"({"email":1,"auth_provider":true})")).email);
  EXPECT_TRUE(qv::AccountProfile::fromJson(object(R"({"email":1,"auth_provider":true})")).authProvider);
}
