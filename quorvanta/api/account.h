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

// The deletion of the account went out and no answer came, and the service could not tell since
// whether the account still exists: it may have been deleted or not. The identity is kept.
class DeletionUnconfirmed : public ApiException {
 public:
  DeletionUnconfirmed() : ApiException(ErrorKind::network, Request::deleteAccount) {}
};

class AccountClient : public DomainClient {
 public:
  explicit AccountClient(ServiceSession& session) : DomainClient(session) {}

  // The time the service has to answer the deletion of the account, and as long again to show
  // that it carried it out when no answer came.
  static constexpr std::chrono::milliseconds kDeletionTimeout{30000};
  std::chrono::milliseconds deletionTimeout = kDeletionTimeout;

  // The account of the token held. Read for an account signed in, it is kept on this computer.
  QCoro::Task<qv::AccountProfile> getMe();
  // The account signed in now as getMe last read it on this computer: what a page shows of it
  // while the service cannot be reached. None while no account is signed in, or when it was never
  // read here.
  std::optional<qv::AccountProfile> lastRead() const;
  QCoro::Task<> updateMe(AccountUpdate update = {});
  QCoro::Task<> otpRequest(QString email);
  QCoro::Task<QJsonObject> otpVerify(QString email, QString code);
  QCoro::Task<QJsonObject> authGoogle(QString idToken);
  QCoro::Task<QJsonObject> signOut();
  // Deletes the account on the service, then drops the identity here and registers anew. When no
  // answer comes although the request may have reached the service, the service is asked whether
  // the account still exists before anything is said: found gone, the deletion succeeded; found
  // there, the first failure is raised; not found out, DeletionUnconfirmed.
  QCoro::Task<> deleteAccount();

 private:
  enum class AccountNow { Stands, Gone, Unknown };
  // Whether the account of the token held still exists, after a deletion that got no answer: asked
  // until it is gone or the deletion's time has run out once more (the service may still be
  // carrying it out); the last answer counts.
  QCoro::Task<AccountNow> _accountAfterUnansweredDeletion();
};
