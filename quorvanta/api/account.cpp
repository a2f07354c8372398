// The account: sign-in, sign-out, the account's settings and its deletion.

#include "api/account.h"
#include "api/transport.h"

#include "store/pref_keys.h"

QCoro::Task<qv::AccountProfile> AccountClient::getMe() {
  const std::optional<QString> token = _session.token();
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/me"), std::nullopt, Request::loadAccount);
  qv::AccountProfile me = qv::AccountProfile::fromJson(json::asObject(answer, QStringLiteral("the account")));
  // What the account is tells the session whether its identity is anonymous (an older version kept
  // no word of it), unless the identity changed while the answer came.
  if (_session.token() == token) _session._learnAccount(me.userId, !me.authProvider, me.email);
  co_return me;
}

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

QCoro::Task<QJsonObject> AccountClient::signOut() {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"),
                                         json::OrderedObject{}, Request::signOut);
  json::asObject(answer, QStringLiteral("the sign-out answer"));
  const QJsonObject grant =
      co_await _session._adoptIdentity(answer, ServiceSession::Grant::Device, QStringLiteral("the sign-out answer"));
  prefs::deviceId.set(ServiceSession::_freshDeviceId());
  Prefs::sync();
  co_return grant;
}

QCoro::Task<> AccountClient::deleteAccount() {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/me"), std::nullopt,
               Request::deleteAccount);

  co_await _session._forgetIdentity();
}
