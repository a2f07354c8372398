// The session's identity: the device's registration, the restored token and the grants of sign-in
// and sign-out.

#include "api/models/account_profile.h"
#include "api/transport.h"

#include "core/async.h"
#include "store/pref_keys.h"

#include <QRandomGenerator>

#include <vector>

// A registration in flight: later init calls wait for its outcome instead of registering again.
struct ServiceSession::Registration {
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

QString ServiceSession::_freshDeviceId() {
  const quint64 micros =
      quint64(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count());
  static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString id = base36(micros);
  QRandomGenerator* random = QRandomGenerator::system();  // the system's secure source
  for (int i = 0; i < 10; ++i) id.append(QLatin1Char(alphabet[random->bounded(36)]));
  return id;
}

QCoro::Task<> ServiceSession::init() {
  _holdToken(co_await credentialStore().read(tokenKey()));
  _userId = prefs::userId.get();

  if (!_token) {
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

  if (!_userId) {
    try {
      const QJsonValue answer =
          co_await _op(QStringLiteral("GET"), QStringLiteral("/api/me"), std::nullopt, Request::loadAccount);
      const qv::AccountProfile me = qv::AccountProfile::fromJson(json::asObject(answer, QStringLiteral("the account")));
      _userId = me.userId;
      if (_userId) prefs::userId.set(*_userId);
    } catch (...) {
      // The user id is a convenience; the identity stands without it.
    }
  }
}

QCoro::Task<> ServiceSession::_register() {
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
  co_await _adoptIdentity(answer, QStringLiteral("the registration"));
}

QCoro::Task<QJsonObject> ServiceSession::_adoptIdentity(QJsonValue grantValue, QString what) {
  const QJsonObject grant = json::asObject(grantValue, what);
  const QString newToken = json::asString(grant.value(QStringLiteral("token")), QStringLiteral("\"token\""));
  const std::optional<QString> newUserId = json::optionalString(grant, QStringLiteral("user_id"));
  // Stored before it is held: a token the store refused would sign in this run only.
  co_await credentialStore().write(tokenKey(), newToken);
  _holdToken(newToken);
  _userId = newUserId;
  if (newUserId) prefs::userId.set(*newUserId);
  co_return grant;
}

QCoro::Task<> ServiceSession::_forgetIdentity() {
  // The account is gone on the service: wipe the identity here.
  _token.reset();
  _userId.reset();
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
