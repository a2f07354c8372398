// The account: sign-in, sign-out, the account's settings and its deletion.

#include "api/account.h"
#include "api/transport.h"

#include "core/async.h"
#include "store/pref_keys.h"

#include <QElapsedTimer>
#include <QJsonDocument>

QCoro::Task<qv::AccountProfile> AccountClient::getMe() {
  // Taken before the request so that it can be compared after the wait. If the identity changed
  // meanwhile, the profile is still returned, but neither the session nor the stored copy is
  // touched.
  const std::optional<QString> token = _session.token();
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/me"), std::nullopt, Request::loadAccount);
  const QJsonObject object = json::asObject(answer, QStringLiteral("the account"));
  qv::AccountProfile me = qv::AccountProfile::fromJson(object);
  // What the account is tells the session whether its identity is anonymous (an older version kept
  // no word of it), unless the identity changed while the answer came.
  if (_session.token() == token) {
    _session._learnAccount(me.userId, !me.authProvider, me.email);
    // Asked after _learnAccount, so the answer reflects what was just learned. The profile is
    // stored as the raw JSON object beside its account, which lets lastRead rebuild it with the
    // same fromJson.
    if (const QString account = _session.signedInAccount(); !account.isEmpty()) {
      prefs::lastReadAccount.set(QString::fromUtf8(
          QJsonDocument(QJsonObject{{QStringLiteral("account"), account}, {QStringLiteral("profile"), object}})
              .toJson(QJsonDocument::Compact)));
    } else {
      // Without a signed-in account no profile may stay behind for lastRead to find.
      prefs::lastReadAccount.remove();
    }
    Prefs::sync();
  }
  co_return me;
}

// The profile that getMe stored last, without a request. It gives nothing when nobody is signed
// in, nothing is stored, or the entry belongs to another account.
std::optional<qv::AccountProfile> AccountClient::lastRead() const {
  const QString account = _session.signedInAccount();
  const std::optional<QString> stored = prefs::lastReadAccount.get();
  if (account.isEmpty() || !stored) return std::nullopt;
  // Text that is not valid JSON gives an empty object here, whose account reads as an empty string
  // and so fails the comparison below.
  const QJsonObject kept = QJsonDocument::fromJson(stored->toUtf8()).object();
  // Another account's, kept before this one signed in, is not shown for it.
  if (kept.value(QStringLiteral("account")).toString() != account) return std::nullopt;
  const QJsonValue profile = kept.value(QStringLiteral("profile"));
  if (!profile.isObject()) return std::nullopt;
  return qv::AccountProfile::fromJson(profile.toObject());
}

// Only the fields that are set go into the body, so the others are not mentioned to the service.
// For brandName and brandColor an empty string is sent as null, whereas an empty brandLine is sent
// as it is.
QCoro::Task<> AccountClient::updateMe(AccountUpdate update) {
  json::OrderedObject body;
  if (update.preferredLanguage) body.add(QStringLiteral("preferred_language"), *update.preferredLanguage);
  if (update.readyEmailOptOut) body.add(QStringLiteral("ready_email_opt_out"), *update.readyEmailOptOut);
  if (update.wipeAudioAfterProcessing)
    body.add(QStringLiteral("wipe_audio_after_processing"), *update.wipeAudioAfterProcessing);
  if (update.localOnlyMeetings) body.add(QStringLiteral("local_only_meetings"), *update.localOnlyMeetings);
  if (update.brandLine) body.add(QStringLiteral("brand_line"), *update.brandLine);
  if (update.fontSize) body.add(QStringLiteral("font_size"), *update.fontSize);
  if (update.brandName)
    body.add(QStringLiteral("brand_name"),
             update.brandName->isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(*update.brandName));
  if (update.brandColor)
    body.add(QStringLiteral("brand_color"),
             update.brandColor->isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(*update.brandColor));
  co_await _op(QStringLiteral("PATCH"), QStringLiteral("/api/me"), std::move(body),
               Request::saveSettings);
}

QCoro::Task<> AccountClient::otpRequest(QString email) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("email"), email}};
  options.request = Request::requestCode;
  co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/otp/request"), std::move(options));
}

// The email is used again after the wait; taken by value, it lives in the coroutine's frame and
// does not depend on the caller's string.
QCoro::Task<QJsonObject> AccountClient::otpVerify(QString email, QString code) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
  options.retry401 = false;  // here 401 means a wrong code
  options.request = Request::verifyCode;
  const QJsonValue answer =
      co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/otp/verify"), std::move(options));
  co_return co_await _session._adoptIdentity(answer, ServiceSession::Grant::Account,
                                             QStringLiteral("the sign-in answer"), email);
}

QCoro::Task<QJsonObject> AccountClient::authGoogle(QString idToken) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/auth/google"),
                   json::OrderedObject{{QStringLiteral("id_token"), idToken}}, Request::signIn);
  co_return co_await _session._adoptIdentity(answer, ServiceSession::Grant::Account);
}

// The answer to a sign-out carries a new identity, adopted with a device grant in place of the
// account's.
QCoro::Task<QJsonObject> AccountClient::signOut() {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"),
                                         json::OrderedObject{}, Request::signOut);
  json::asObject(answer, QStringLiteral("the sign-out answer"));
  const QJsonObject grant =
      co_await _session._adoptIdentity(answer, ServiceSession::Grant::Device, QStringLiteral("the sign-out answer"));
  // Replaced only once the new grant is adopted; if the request or the adoption throws, the stored
  // device id stays as it was.
  prefs::deviceId.set(ServiceSession::_freshDeviceId());
  Prefs::sync();
  co_return grant;
}

QCoro::Task<> AccountClient::deleteAccount() {
  // Carries the error out of the handler, because C++ does not allow co_await inside a catch block
  // and the follow-up check has to wait.
  std::optional<ApiException> unanswered;
  try {
    co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/me"), std::nullopt, Request::deleteAccount,
                 deletionTimeout);
  } catch (const ApiException& error) {
    // Only a network failure whose request may have arrived leaves the outcome open. Any other
    // error is passed on at once and the identity is kept.
    if (error.kind != ErrorKind::network || !error.mayHaveArrived) throw;
    unanswered = error;
  }
  if (unanswered) {
    switch (co_await _accountAfterUnansweredDeletion()) {
      case AccountNow::Stands: throw *unanswered;
      case AccountNow::Unknown: throw DeletionUnconfirmed();
      case AccountNow::Gone: break;  // carried out, only later than it could answer
    }
  }
  // Reached after a confirmed deletion or when the check finds the account gone; every other
  // outcome has thrown before this.
  co_await _session._forgetIdentity();
}

// Asks for the account repeatedly until it is gone or the window has passed, since a deletion may
// still be running after its request timed out. Otherwise the last attempt decides: an account
// seen early on followed by a final network failure gives Unknown.
QCoro::Task<AccountClient::AccountNow> AccountClient::_accountAfterUnansweredDeletion() {
  const std::chrono::milliseconds window = deletionTimeout;
  QElapsedTimer waited;
  waited.start();
  AccountNow now = AccountNow::Unknown;
  while (true) {
    SendOptions options;
    options.retry401 = false;  // a refused token is the answer here, not something to recover from
    // With a window of 60 seconds each attempt may take 20 and the pause between attempts is 4.
    options.timeout = window / 3;
    options.request = Request::loadAccount;
    try {
      co_await _send(QStringLiteral("GET"), QStringLiteral("/api/me"), std::move(options));
      now = AccountNow::Stands;
    } catch (const ApiException& error) {
      // The token of a deleted account is refused, or its account is not found.
      if (error.kind == ErrorKind::unauthorized || error.kind == ErrorKind::notFound) co_return AccountNow::Gone;
      now = AccountNow::Unknown;
    } catch (const ApiError&) { now = AccountNow::Stands; }  // an answer of the wrong shape: still served
    // Tested after the attempt, so at least one is made, and the last may start shortly after the
    // window ends.
    if (waited.elapsed() >= window.count()) co_return now;
    co_await sleepFor(window / 15);
  }
}
