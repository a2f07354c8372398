#pragma once
// The account: sign-in, sign-out, the account's settings and its deletion.

#include "api/domain_client.h"
#include "api/models/account_profile.h"

// The settings of the account (PATCH /api/me): a key is sent only when its value is given.
struct AccountUpdate {
  std::optional<QString> preferredLanguage;
  std::optional<bool> readyEmailOptOut;
  std::optional<bool> wipeAudioAfterProcessing;
  std::optional<bool> localOnlyMeetings;
  std::optional<QString> brandLine;
  std::optional<QString> fontSize;
  std::optional<QString> brandName;   // an empty text clears it (sent as null)
  std::optional<QString> brandColor;  // an empty text clears it (sent as null)
};

class AccountClient : public DomainClient {
 public:
  explicit AccountClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<qv::AccountProfile> getMe();
  QCoro::Task<> updateMe(AccountUpdate update = {});
  QCoro::Task<> otpRequest(QString email);
  QCoro::Task<QJsonObject> otpVerify(QString email, QString code);
  QCoro::Task<QJsonObject> authGoogle(QString idToken);
  QCoro::Task<QJsonObject> signOut();
  QCoro::Task<> deleteAccount();
};
