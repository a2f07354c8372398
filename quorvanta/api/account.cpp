// The identity and the account: registration, sign-in, sign-out, the account's settings and its
// deletion.

#include "api/transport.h"

#include "core/async.h"
#include "store/pref_keys.h"

#include <QRandomGenerator>

#include <vector>

// A registration in flight: later init calls wait for its outcome instead of registering again.
struct Api::Registration {
  std::vector<Completer<std::exception_ptr>> waiters;
};

namespace {

QString base36(quint64 value) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (value == 0) return QStringLiteral("0");
  QString out;
  while (value > 0) {
    out.prepend(QLatin1Char(digits[value % 36]));
    value /= 36;
  }
  return out;
}

}  // namespace

QString Api::_freshDeviceId() {
  const quint64 micros =
      quint64(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count());
  static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString id = base36(micros);
  QRandomGenerator* random = QRandomGenerator::system();  // the system's secure source
  for (int i = 0; i < 10; ++i) id.append(QLatin1Char(alphabet[random->bounded(36)]));
  return id;
}

QCoro::Task<> Api::init() {
  _holdToken(co_await credentialStore().read(tokenKey()));
  userId = prefs::userId.get();

  if (!token) {
    // Concurrent calls share one registration.
    if (auto flight = _registration) {
      Completer<std::exception_ptr> done;
      flight->waiters.push_back(done);
      if (const std::exception_ptr error = co_await done) std::rethrow_exception(error);
      co_return;
    }
    auto flight = std::make_shared<Registration>();
    _registration = flight;
    std::exception_ptr error;
    try {
      co_await _register();
    } catch (...) { error = std::current_exception(); }
    if (_registration == flight) _registration.reset();
    for (const auto& waiter : flight->waiters) waiter.complete(error);
    if (error) std::rethrow_exception(error);
    co_return;
  }

  if (!userId) {
    try {
      const AccountProfile me = co_await getMe();
      userId = me.userId;
      if (userId) prefs::userId.set(*userId);
    } catch (...) {
      // The user id is a convenience; the identity stands without it.
    }
  }
}

QCoro::Task<> Api::_register() {
  QString deviceId = prefs::deviceId.getOr({});
  if (deviceId.isEmpty()) {
    deviceId = _freshDeviceId();
    prefs::deviceId.set(deviceId);
    Prefs::sync();
  }
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("device_id"), deviceId},
                                         {QStringLiteral("platform"), QStringLiteral("windows")}};
  options.withAuth = false;
  options.retry401 = false;
  options.request = Request::registerDevice;
  const QJsonValue answer = co_await _send(QStringLiteral("POST"), QStringLiteral("/api/register"), std::move(options));
  const QJsonObject grant = json::asObject(answer, QStringLiteral("the registration"));
  const QString newToken = json::asString(grant.value(QStringLiteral("token")), QStringLiteral("\"token\""));
  const std::optional<QString> newUserId = json::optionalString(grant, QStringLiteral("user_id"));
  co_await credentialStore().write(tokenKey(), newToken);
  _holdToken(newToken);
  userId = newUserId;
  if (newUserId) prefs::userId.set(*newUserId);
}

QCoro::Task<QJsonObject> Api::_adoptIdentity(QJsonValue grantValue) {
  const QJsonObject grant = json::asObject(grantValue, QStringLiteral("the sign-in answer"));
  const QString newToken = json::asString(grant.value(QStringLiteral("token")), QStringLiteral("\"token\""));
  const std::optional<QString> newUserId = json::optionalString(grant, QStringLiteral("user_id"));
  // Stored before it is held: a token the store refused would sign in this run only.
  co_await credentialStore().write(tokenKey(), newToken);
  _holdToken(newToken);
  userId = newUserId;
  if (newUserId) prefs::userId.set(*newUserId);
  co_return grant;
}

QCoro::Task<AccountProfile> Api::getMe() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/me"), std::nullopt, Request::loadAccount);
  co_return AccountProfile::fromJson(json::asObject(answer, QStringLiteral("the account")));
}

QCoro::Task<> Api::updateMe(AccountUpdate update) {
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

QCoro::Task<> Api::otpRequest(QString email) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("email"), email}};
  options.request = Request::requestCode;
  co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/otp/request"), std::move(options));
}

QCoro::Task<QJsonObject> Api::otpVerify(QString email, QString code) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
  options.retry401 = false;  // here 401 means a wrong code
  options.request = Request::verifyCode;
  const QJsonValue answer =
      co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/otp/verify"), std::move(options));
  co_return co_await _adoptIdentity(answer);
}

QCoro::Task<QJsonObject> Api::authGoogle(QString idToken) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/auth/google"),
                   json::OrderedObject{{QStringLiteral("id_token"), idToken}}, Request::signIn);
  co_return co_await _adoptIdentity(answer);
}

QCoro::Task<QJsonObject> Api::signOut() {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"),
                                         json::OrderedObject{}, Request::signOut);
  json::asObject(answer, QStringLiteral("the sign-out answer"));
  const QJsonObject grant = co_await _adoptIdentity(answer);
  prefs::deviceId.set(_freshDeviceId());
  Prefs::sync();
  co_return grant;
}

QCoro::Task<> Api::deleteAccount() {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/me"), std::nullopt,
               Request::deleteAccount);

  // The account is gone on the service: wipe the identity here.
  token.reset();
  userId.reset();
  prefs::userId.remove();
  prefs::deviceId.set(_freshDeviceId());
  Prefs::sync();
  co_await credentialStore().remove(tokenKey());

  // A new registration under the new device id. When it fails the deletion still succeeded for
  // the caller; the next init registers.
  try {
    co_await init();
  } catch (...) {}
}
