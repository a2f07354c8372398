// The session's identity: the device's registration, the restored token and the grants of sign-in
// and sign-out.

#include "api/models/account_profile.h"
#include "api/transport.h"

#include "core/async.h"
#include "store/pref_keys.h"
#include "store/unsent_recordings.h"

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
  _anonymous = prefs::anonymousIdentity.present() ? std::optional<bool>(prefs::anonymousIdentity.get()) : std::nullopt;
  _tellAccount();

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
      _learnAccount(me.userId, !me.authProvider, me.email);
    } catch (...) {
      // The user id is a convenience; the identity stands without it.
    }
  }
}

QCoro::Task<> ServiceSession::_register() {
  // The identity this registration takes the place of: one whose token was refused, or one whose
  // token this computer lost. What it answered here stays the computer's.
  const std::optional<QString> replaced = prefs::replacedUserId.present() ? prefs::replacedUserId.get() : _userId;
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
  co_await _adoptIdentity(answer, Grant::Device, QStringLiteral("the registration"));
  if (replaced) prefs::carryAnswers(*replaced, _userId);
  prefs::replacedUserId.remove();
  Prefs::sync();
}

QCoro::Task<QJsonObject> ServiceSession::_adoptIdentity(QJsonValue grantValue, Grant kind, QString what,
                                                        QString email) {
  const QJsonObject grant = json::asObject(grantValue, what);
  const QString newToken = json::asString(grant.value(QStringLiteral("token")), QStringLiteral("\"token\""));
  const std::optional<QString> newUserId = json::optionalString(grant, QStringLiteral("user_id"));
  // The identity that signs in now, when it was the device's anonymous one.
  const std::optional<QString> anonymousBefore = _anonymous.value_or(false) ? _userId : std::nullopt;
  // Stored before it is held: a token the store refused would sign in this run only.
  co_await credentialStore().write(tokenKey(), newToken);
  _holdToken(newToken);
  _userId = newUserId;
  // An id of the identity before would stand for this one: none is kept until the account is read.
  if (newUserId)
    prefs::userId.set(*newUserId);
  else
    prefs::userId.remove();
  _anonymous = kind == Grant::Device;
  prefs::anonymousIdentity.set(*_anonymous);
  // What was read of the account before is not kept beyond it.
  if (kind == Grant::Device) prefs::lastReadAccount.remove();
  _email = kind == Grant::Account && !email.isEmpty() ? std::optional<QString>(email) : std::nullopt;
  if (kind == Grant::Account) {
    // What the anonymous identity recorded here goes with the account, as its meetings do.
    handRecordingsTo(draftsFolder(), RecordingOwner{newUserId.value_or(QString()), email}, anonymousBefore);
    // And what it answered here (the minutes language, the options it asked to keep).
    if (anonymousBefore) prefs::carryAnswers(*anonymousBefore, newUserId);
  }
  _tellAccount();
  co_return grant;
}

void ServiceSession::_learnAccount(const std::optional<QString>& userId, bool anonymous,
                                   const std::optional<QString>& email) {
  // The answer is the account of the token held: its id replaces one kept from another identity.
  if (userId && userId != _userId) {
    _userId = userId;
    prefs::userId.set(*userId);
  }
  if (!_userId) return;
  _anonymous = anonymous;
  prefs::anonymousIdentity.set(anonymous);
  _email = anonymous ? std::nullopt : email;
  _tellAccount();
}

void ServiceSession::_dropIdentity() {
  _token.reset();
  _userId.reset();
  _anonymous.reset();
  _email.reset();
  prefs::userId.remove();
  prefs::anonymousIdentity.remove();
  prefs::replacedUserId.remove();
  prefs::lastReadAccount.remove();
  _tellAccount();
}

QString ServiceSession::signedInAccount() const {
  return _anonymous.value_or(true) ? QString() : _userId.value_or(QString());
}

void ServiceSession::_tellAccount() {
  const QString now = signedInAccount();
  if (now == _accountTold) return;
  _accountTold = now;
  emit accountChanged();
}

QCoro::Task<> ServiceSession::_forgetIdentity() {
  // The account is gone on the service: wipe the identity here.
  _dropIdentity();
  prefs::deviceId.set(_freshDeviceId());
  Prefs::sync();
  co_await credentialStore().remove(tokenKey());

  // A new registration under the new device id. When it fails the deletion still succeeded for
  // the caller; the next init registers.
  try {
    co_await init();
  } catch (...) {}
}
