#pragma once
// The one transport to the Quorvanta web service and the identity it carries. Every request of
// the domain clients (api/*.h) goes through the one JSON transport here or the upload and
// download paths beside it; all of them share the network guard, the single recovery from a
// rejected token and one family of errors, `ApiError` (core/api_error.h).
//
// Safety rules kept here for every operation:
// - every value inserted into a request path is percent-encoded as one path segment, and every
//   query value is percent-encoded;
// - no bearer token this installation has held appears in an error text or a client event, and
//   nothing here logs a request address.

#include "api/errors.h"
#include "core/json_util.h"
#include "platform/credential_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The computer's IANA time-zone name, once the start-up query has found it (none until then).
// Authenticated JSON requests carry it as "X-Timezone" while it is known.
extern std::optional<QString> deviceTimeZone;

// Percent-encodes a value as one path segment / one query value (a blank as %20, "/" as %2F).
QString encodePathSegment(const QString& value);
QString encodeQueryValue(const QString& value);

// The transport's own request and answer types (api/transport.h).
struct SendOptions;
struct HttpRequest;
struct HttpAnswer;

class ServiceSession : public QObject {
  Q_OBJECT
 public:
  ServiceSession();

  // ---- identity ------------------------------------------------------------------------------
  // Restores the identity, registering the device when no token is stored. Concurrent calls share
  // one registration in flight.
  QCoro::Task<> init();
  // The bearer token held now (kept in the protected credential store); none before init.
  const std::optional<QString>& token() const { return _token; }
  // The account's user id, when known.
  const std::optional<QString>& userId() const { return _userId; }
  // Whether the identity held now is the device's anonymous one (a registration, or the identity a
  // sign-out grants) rather than an account signed in; none while not known (a token kept by an
  // older version, until the account has been read).
  const std::optional<bool>& anonymous() const { return _anonymous; }
  // The signed-in account's e-mail address as last read or signed in with; none while not known.
  const std::optional<QString>& email() const { return _email; }
  // The user id of the account signed in now; empty while none is (the device's anonymous identity,
  // an identity not read yet, or none held).
  QString signedInAccount() const;
  // Whether the one recovery from a rejected token is running.
  bool recovering() const { return _recovering; }

  // ---- configuration ------------------------------------------------------------------------
  // The service's origin (scheme, host, port; no trailing slash). Defaults to the build setting.
  QString baseUrl() const { return _baseUrl; }
  void setBaseUrl(const QString& origin);
  // The protected store of the token (QtKeychain unless replaced, e.g. by an in-memory store).
  CredentialStore& credentialStore();
  void setCredentialStore(std::unique_ptr<CredentialStore> store);
  // Back to a fresh session: no token, no recovery or registration in flight, no memory of client
  // events sent. The base address, the credential store and the memory of tokens held (for
  // redaction) stay.
  void resetState();
  // Milliseconds of a monotonic clock, used to space client events; replaceable in tests.
  std::function<qint64()> clockMs;

  // ---- client events -------------------------------------------------------------------------
  // Sends a client event without waiting; never fails. The same kind and message are sent at
  // most once a minute, at most kClientEventsPerMinute events go out per minute, and a failure
  // while reporting is never reported itself.
  void reportClientEvent(QString kind, QString message, QJsonObject context = {});
  static constexpr int kClientEventsPerMinute = 20;

  // The largest answer read into memory (JSON answers and error bodies); a larger one fails.
  static constexpr qint64 kMaxAnswerBytes = qint64(64) << 20;

 signals:
  // The account signed in (signedInAccount) changed, wherever that happened: the identity restored
  // at start, a sign-in, a sign-out, the account deleted, a refused token replaced by a new
  // registration. Emitted once the new identity is held.
  void accountChanged();

 private:
  friend class DomainClient;
  friend class AccountClient;  // the grants of sign-in and sign-out, the deleted account
  friend class ApiTestPeer;

  // ---- transport (transport.cpp) --------------------------------------------------------------
  // One JSON request: the decoded value of a 200 answer (Undefined for an empty or non-JSON
  // body); ApiException otherwise. `method` must be GET, POST, PUT, PATCH or DELETE. A 200 answer
  // larger than kMaxAnswerBytes is a JsonTypeError.
  QCoro::Task<QJsonValue> _send(QString method, QString path, SendOptions options);
  // One operation over _send, naming the request for its failure.
  QCoro::Task<QJsonValue> _op(QString method, QString path, std::optional<json::OrderedObject> body, Request request,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // A DELETE as _op; what the service no longer has (404) counts as deleted.
  QCoro::Task<> _deleteUnlessGone(QString path, Request request);
  // Runs one attempt and turns a connectivity failure into an ApiException of kind network.
  QCoro::Task<HttpAnswer> _guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt);
  // The one recovery from a rejected token: true when a new token was obtained.
  QCoro::Task<bool> _recoverAuth();
  // After a 401 to a request that went out with `sent` (none: before the token was read): whether
  // to send it again. Only a refusal of the token held now is a lost identity, recovered by
  // _recoverAuth; a request that went out before the stored token was read (an early client
  // event) reads it now, and one whose token was replaced meanwhile goes again with the new one.
  QCoro::Task<bool> _afterRefusal(std::optional<QString> sent);
  // Sends one request and reads its whole answer within the time-out (into memory, or into a file
  // as it arrives); ConnectivityError when no complete answer arrives.
  QCoro::Task<HttpAnswer> _exchange(HttpRequest request);
  QCoro::Task<HttpAnswer> _jsonAttempt(QString method, QString path, std::optional<json::OrderedObject> body,
                                       std::chrono::milliseconds timeout, bool withAuth);
  // The headers of an authenticated request; none without a token.
  QList<QPair<QByteArray, QByteArray>> _auth() const;
  // Makes `value` the current token and remembers it for redaction.
  void _holdToken(std::optional<QString> value);
  // Replaces every occurrence of a token held during this run by a placeholder.
  QString _redact(QString text) const;
  QCoro::Task<> _sendClientEvent(QString kind, QString message, QJsonObject context);

  // ---- identity (identity.cpp) ----------------------------------------------------------------
  // A new device id: the time in microseconds in base 36, then 10 random base-36 characters.
  static QString _freshDeviceId();
  QCoro::Task<> _register();
  // What a grant makes of the identity.
  enum class Grant {
    Device,   // the device's anonymous identity (a registration, a sign-out)
    Account,  // an account signed in (with its e-mail address when the sign-in named one)
  };
  // Makes the grant ({"token", "user_id"?}) the current identity and returns it; `what` names the
  // answer when it is not such a grant. A grant without a user id leaves none stored: the id of the
  // identity before it would otherwise stand for this one, until the next init reads the account.
  // When an account signs in, the recordings on this computer that the device's anonymous identity
  // made go with it, as its meetings do on the service.
  QCoro::Task<QJsonObject> _adoptIdentity(QJsonValue grant, Grant kind,
                                          QString what = QStringLiteral("the sign-in answer"), QString email = {});
  // Takes what an answer of GET /api/me to the token held now tells of the identity: its user id,
  // whether it is anonymous, its e-mail.
  void _learnAccount(const std::optional<QString>& userId, bool anonymous, const std::optional<QString>& email);
  // Forgets the identity held (the token stays in the store until the caller removes it).
  void _dropIdentity();
  // Emits accountChanged when the account signed in is not the one last told.
  void _tellAccount();
  // After the account was deleted on the service: drops the identity here, under a new device id,
  // and registers anew (a failure of that registration is left to the next init).
  QCoro::Task<> _forgetIdentity();

  // ---- multipart (multipart.cpp) --------------------------------------------------------------
  // Sends a prepared multipart body; the limit covers the time until the answer's head.
  QCoro::Task<HttpAnswer> _sendMultipart(QString path, std::shared_ptr<QIODevice> body, QByteArray contentType,
                                         qint64 contentLength, std::chrono::milliseconds headTimeout);

  // The registration in flight, shared by init calls (identity.cpp).
  struct Registration;
  std::shared_ptr<Registration> _registration;
  std::optional<QString> _token;
  std::optional<QString> _userId;
  std::optional<bool> _anonymous;
  std::optional<QString> _email;
  QString _accountTold;  // the account signed in as last told by accountChanged
  bool _recovering = false;
  QString _baseUrl;
  std::unique_ptr<CredentialStore> _store;
  QNetworkAccessManager* _network = nullptr;
  QSet<QString> _heldTokens;            // every token held during this run, for redaction
  QHash<QString, qint64> _eventSentAt;  // kind + message → when last sent
  QList<qint64> _eventTimes;            // send times within the last minute
  int _reporting = 0;                   // depth of client-event reporting in progress
};
