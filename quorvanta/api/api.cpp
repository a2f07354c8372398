#include "api/api.h"

#include "platform/analytics.h"
#include "store/pref_keys.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <vector>

#include "l10n/l10n.h"

std::optional<QString> deviceTimeZone;

namespace {

constexpr auto kTokenKey = "token";

// ---------------------------------------------------------------------------------------------
// The catalogue texts used by the client (its fallback and status texts), by key. This is the
// one place where the client reaches the message catalogue.
#define QV_API_TEXTS(X)         \
  X(networkError)               \
  X(somethingWentWrong)         \
  X(couldNotSetUpAccount)       \
  X(couldNotLoadAccount)        \
  X(couldNotSaveSettings)       \
  X(tooManyCodes)               \
  X(emailLooksWrong)            \
  X(wrongCode)                  \
  X(signInFailed)               \
  X(signOutFailed)              \
  X(couldNotDeleteAccount)      \
  X(uploadFailedTryAgain)       \
  X(couldNotLoadMeetings)       \
  X(couldNotLoadThisMeeting)    \
  X(couldNotSaveTryAgain)       \
  X(couldNotMoveTryAgain)       \
  X(couldNotDismiss)            \
  X(couldNotDeleteTryAgain)     \
  X(couldNotRetryTryAgain)      \
  X(couldNotDeleteRecording)    \
  X(translationFailed)          \
  X(couldNotReadVibe)           \
  X(couldNotAnswer)             \
  X(couldNotLoadInsights)       \
  X(couldNotDraftEmail)         \
  X(couldNotSendTryAgain)       \
  X(couldNotCreateLink)         \
  X(couldNotSaveFix)            \
  X(couldNotUpdateTryAgain)     \
  X(couldNotGetSuggestions)     \
  X(couldNotReplaceTryAgain)    \
  X(couldNotLoadParticipants)   \
  X(couldNotAddTryAgain)        \
  X(couldNotSaveDate)           \
  X(couldNotUpdateTask)         \
  X(couldNotUploadLogo)         \
  X(couldNotRemoveLogo)         \
  X(couldNotReadSite)           \
  X(couldNotSaveTerms)          \
  X(couldNotLoadStats)          \
  X(tooManyQuestions)           \
  X(searchFailed)               \
  X(couldNotLoadTasks)          \
  X(couldNotLoadSelf)           \
  X(couldNotPin)                \
  X(couldNotLoadBriefs)         \
  X(couldNotLoadTemplates)      \
  X(couldNotLoadFolders)        \
  X(couldNotCreateFolder)       \
  X(couldNotRenameFolder)       \
  X(couldNotDeleteFolder)       \
  X(couldNotLoadPeople)         \
  X(couldNotLoadPerson)         \
  X(couldNotMergeTryAgain)      \
  X(couldNotLoadTeams)          \
  X(couldNotCreateTeam)         \
  X(couldNotJoinTeam)           \
  X(couldNotLoadThisTeam)       \
  X(couldNotLeaveTeam)          \
  X(couldNotLoadTeamTasks)      \
  X(couldNotShare)              \
  X(shareLinkUnavailable)       \
  X(couldNotImportMeeting)      \
  X(pdfNotReadyYet)             \
  X(docNotReadyYet)             \
  X(transcriptNotReadyYet)      \
  X(couldNotBuildCalendarEvent) \
  X(couldNotPreparePdfs)        \
  X(justExportedWait)           \
  X(couldNotPrepareExport)

using CatalogueGetter = QString (AppLocalizations::*)() const;
struct CatalogueText {
  const char* key;
  CatalogueGetter getter;
};
#define QV_API_GETTER(key) {#key, &AppLocalizations::key},
constexpr CatalogueText kCatalogueTexts[] = {QV_API_TEXTS(QV_API_GETTER)};
#undef QV_API_GETTER

bool isConnectivityFailure(QNetworkReply::NetworkError error) {
  if (error == QNetworkReply::NoError) return false;
  // Errors below 200 are connection, TLS, time-out and proxy failures; a protocol failure is an
  // error of the HTTP client itself (a malformed answer). The other codes only restate the status
  // of an answer that did arrive (Qt maps 400 to ProtocolInvalidOperationError, for example).
  return int(error) < 200 || error == QNetworkReply::ProtocolFailure;
}

QString connectivityText(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("Connection closed by the service");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError: return QStringLiteral("Connection timed out");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("TLS handshake failed");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("Request aborted");
    default: break;
  }
  return QStringLiteral("Network error %1").arg(int(error));
}

// The character set named by a Content-Type value, lower-cased; empty when none.
QByteArray charsetOf(const QByteArray& contentType) {
  for (QByteArray param : contentType.split(';').mid(1)) {
    param = param.trimmed();
    if (param.toLower().startsWith("charset=")) {
      QByteArray value = param.mid(8).trimmed();
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
      return value.toLower();
    }
  }
  return {};
}

// Reads an answer's body with the character set its Content-Type names: JSON without one as UTF-8,
// anything else without one as ISO-8859-1. An unknown character set reads as UTF-8.
QString decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
  QByteArray charset = charsetOf(contentType);
  if (charset.isEmpty()) {
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    charset = mime == "application/json" ? QByteArray("utf-8") : QByteArray("iso-8859-1");
  }
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1") return QString::fromLatin1(bytes);
  QStringDecoder decoder(charset.constData());
  if (!decoder.isValid()) return QString::fromUtf8(bytes);
  return decoder.decode(bytes);
}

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

QJsonValue redactValue(const Api& api, const QJsonValue& value) {
  if (value.isString()) return api._redact(value.toString());
  if (value.isObject()) {
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      out.insert(api._redact(it.key()), redactValue(api, it.value()));
    return out;
  }
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& element : value.toArray()) out.append(redactValue(api, element));
    return out;
  }
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Errors and texts

ApiException::ApiException(QString message_, std::optional<int> statusCode_, std::optional<QJsonObject> body_)
    : message(std::move(message_)), statusCode(statusCode_), body(std::move(body_)), _what(message.toUtf8()) {}

ConnectivityError::ConnectivityError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString apiText(const char* key) {
  for (const CatalogueText& text : kCatalogueTexts) {
    if (qstrcmp(text.key, key) != 0) continue;
    // Read at every call, so the texts follow the system's languages as they change.
    const std::unique_ptr<AppLocalizations> l10n = systemL10n();
    return (l10n.get()->*text.getter)();
  }
  return QString::fromUtf8(key);
}

QString kNetworkErrorMessage() { return apiText("networkError"); }

QString friendlyError(const QString& text) {
  QString out = text;
  const int at = out.indexOf(QLatin1String("Exception: "));
  if (at >= 0) out.remove(at, 11);
  return out;
}

QString friendlyError(const std::exception& error) {
  if (const auto* api = dynamic_cast<const ApiException*>(&error)) return api->message;
  return friendlyError(QString::fromUtf8(error.what()));
}

QString friendlyError(const std::exception_ptr& error) {
  if (!error) return friendlyError(QString());
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) { return friendlyError(e); } catch (...) {
    return friendlyError(QStringLiteral("Unknown error"));
  }
}

std::optional<QString> serverErrorMessage(const QJsonValue& decoded) {
  if (!decoded.isObject()) return std::nullopt;
  const QJsonValue error = decoded.toObject().value(QStringLiteral("error"));
  if (!error.isString() || error.toString().trimmed().isEmpty()) return std::nullopt;
  return error.toString();
}

std::optional<QString> connectivityMessage(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const ConnectivityError&) { return kNetworkErrorMessage(); } catch (...) {
  }
  return std::nullopt;
}

QString encodePathSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString encodeQueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// ---------------------------------------------------------------------------------------------
// The client object

// A registration in flight: later init calls wait for it instead of registering again.
struct Api::Flight {
  bool done = false;
  std::exception_ptr error;
  std::vector<std::coroutine_handle<>> waiters;

  struct Awaiter {
    Flight* flight;
    bool await_ready() const noexcept { return flight->done; }
    void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() { return Awaiter{this}; }

  void finish(std::exception_ptr e) {
    done = true;
    error = std::move(e);
    auto pending = std::move(waiters);
    waiters.clear();
    for (auto handle : pending) handle.resume();
  }
};

Api& Api::instance() {
  static Api* api = new Api();  // lives for the whole process
  return *api;
}

Api::Api() : _baseUrl(QStringLiteral(QV_SERVICE_BASE_URL)) {
  _network = new QNetworkAccessManager(this);
  // Redirects are not followed: the bearer token must not travel to another address, and only a
  // 200 answer counts as success.
  _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  clockMs = [clock] { return clock->elapsed(); };
}

void Api::setBaseUrl(const QString& origin) {
  _baseUrl = origin;
  while (_baseUrl.endsWith(QLatin1Char('/'))) _baseUrl.chop(1);
}

CredentialStore& Api::credentialStore() {
  if (!_store) _store = std::make_unique<KeychainCredentialStore>();
  return *_store;
}

void Api::setCredentialStore(std::unique_ptr<CredentialStore> store) { _store = std::move(store); }

void Api::resetState() {
  token.reset();
  userId.reset();
  recovering = false;
  tip.reset();
  tips.clear();
  _registration.reset();
  _eventSentAt.clear();
  _eventTimes.clear();
  _reporting = 0;
  _network->clearConnectionCache();
}

QString Api::_redact(QString text) const {
  if (token && !token->isEmpty()) text.replace(*token, QStringLiteral("[token]"));
  return text;
}

QList<QPair<QByteArray, QByteArray>> Api::_auth() const {
  // Before any registration has succeeded no token is held; the request then goes without one,
  // the service answers 401 and the recovery registers the device.
  if (!token) return {};
  return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()}};
}

// ---------------------------------------------------------------------------------------------
// Transport

QCoro::Task<HttpAnswer> Api::_exchange(Request request) {
  const QUrl url = QUrl::fromEncoded((_baseUrl + request.path).toUtf8(), QUrl::TolerantMode);
  QNetworkRequest req(url);
  for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);

  // The standard verbs go through their own calls, so that a POST or PUT without a body still
  // says "Content-Length: 0" and gets no content type of Qt's choosing.
  QNetworkReply* reply = nullptr;
  const QByteArray body = request.body.value_or(QByteArray());
  if (request.method == "GET") {
    reply = _network->get(req);
  } else if (request.method == "DELETE" && !request.body) {
    reply = _network->deleteResource(req);
  } else if (request.method == "POST") {
    reply = _network->post(req, body);
  } else if (request.method == "PUT") {
    reply = _network->put(req, body);
  } else {
    if (!req.header(QNetworkRequest::ContentLengthHeader).isValid())
      req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    reply = _network->sendCustomRequest(req, request.method, body);
  }
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

  // Our own limit for the whole attempt: Qt's transfer time-out only limits idle periods.
  bool timedOut = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, reply, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  limit.start(request.timeout);

  if (!reply->isFinished()) co_await qCoro(reply).waitForFinished();
  limit.stop();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (timedOut) throw ConnectivityError(QStringLiteral("The request timed out"));
  if (!status.isValid() || isConnectivityFailure(reply->error()))
    throw ConnectivityError(connectivityText(reply->error()));

  HttpAnswer answer;
  answer.status = status.toInt();
  answer.bytes = reply->readAll();
  answer.contentType = reply->rawHeader("Content-Type");
  answer.contentDisposition = reply->rawHeader("Content-Disposition");
  answer.text = decodeBody(answer.bytes, answer.contentType);
  co_return answer;
}

QCoro::Task<HttpAnswer> Api::_jsonAttempt(QString method, QString path, std::optional<json::OrderedObject> body,
                                          std::chrono::milliseconds timeout, bool withAuth) {
  Request request;
  request.method = method.toLatin1();
  request.path = path;
  request.timeout = timeout;
  if (withAuth) {
    request.headers = _auth();
    if (deviceTimeZone && !deviceTimeZone->isEmpty())
      request.headers.append({QByteArrayLiteral("X-Timezone"), deviceTimeZone->toUtf8()});
  }
  if (body) {
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    request.body = body->toJson();
  }
  co_return co_await _exchange(std::move(request));
}

QCoro::Task<HttpAnswer> Api::_guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt) {
  std::optional<HttpAnswer> answer;
  bool offline = false;
  try {
    answer = co_await attempt();
  } catch (const ConnectivityError&) { offline = true; }
  if (offline) throw ApiException(kNetworkErrorMessage());
  co_return std::move(*answer);
}

QJsonValue Api::_tryDecode(const QString& text) {
  return json::decode(text).value_or(QJsonValue(QJsonValue::Undefined));
}

QCoro::Task<QJsonValue> Api::_send(QString method, QString path, SendOptions options) {
  static const QStringList kMethods = {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                                       QStringLiteral("PATCH"), QStringLiteral("DELETE")};
  if (!kMethods.contains(method)) throw std::invalid_argument("Invalid argument (method): " + method.toStdString());
  // GET and DELETE never carry a body.
  std::optional<json::OrderedObject> body = options.jsonBody;
  if (method == QLatin1String("GET") || method == QLatin1String("DELETE")) body.reset();

  // Built once and run again for the retry, so that the retry carries the current token.
  const auto attempt = [this, method, path, body, timeout = options.timeout, withAuth = options.withAuth] {
    return _jsonAttempt(method, path, body, timeout, withAuth);
  };

  HttpAnswer answer = co_await _guardNet(attempt);
  if (answer.status == 401 && options.withAuth && options.retry401) {
    if (co_await _recoverAuth()) answer = co_await _guardNet(attempt);
  }

  const QJsonValue decoded = _tryDecode(answer.text);
  if (answer.status == 200) co_return decoded;

  QString message;
  if (const auto it = options.statusMessages.constFind(answer.status); it != options.statusMessages.constEnd()) {
    message = *it;
  } else if (const auto server = serverErrorMessage(decoded)) {
    message = _redact(*server);
  } else if (options.fallback) {
    message = *options.fallback;
  } else {
    message = apiText("somethingWentWrong");
  }
  std::optional<QJsonObject> errorBody;
  if (decoded.isObject()) errorBody = decoded.toObject();
  throw ApiException(message, answer.status, errorBody);
}

QCoro::Task<bool> Api::_recoverAuth() {
  if (recovering) co_return false;
  recovering = true;
  bool failed = false;
  try {
    co_await credentialStore().remove(QString::fromLatin1(kTokenKey));
    token.reset();
    userId.reset();
    co_await init();
  } catch (...) { failed = true; }
  recovering = false;
  co_return !failed && token.has_value();
}

QCoro::Task<> Api::_sendIgnoringHttpErrors(QString path) {
  try {
    co_await _send(QStringLiteral("DELETE"), path);
  } catch (const ApiException& e) {
    if (!e.statusCode) throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Client events

void Api::reportClientEvent(QString kind, QString message, QJsonObject context) {
  // Nothing may escape from here: this runs inside error hooks.
  try {
    // A report made while a report is being built or sent is dropped, so that a failure of the
    // reporting itself is never reported.
    if (_reporting > 0) return;
    const qint64 now = clockMs();
    const QString dedupeKey = kind + QChar(0x1f) + message;
    if (const auto it = _eventSentAt.constFind(dedupeKey); it != _eventSentAt.constEnd() && now - *it < 60000) return;
    while (!_eventTimes.isEmpty() && now - _eventTimes.first() >= 60000) _eventTimes.removeFirst();
    if (_eventTimes.size() >= kClientEventsPerMinute) return;
    for (auto it = _eventSentAt.begin(); it != _eventSentAt.end();) {
      it = now - *it >= 60000 ? _eventSentAt.erase(it) : std::next(it);
    }
    _eventSentAt.insert(dedupeKey, now);
    _eventTimes.append(now);
    ++_reporting;
    _sendClientEvent(std::move(kind), std::move(message), std::move(context));
    --_reporting;
  } catch (...) { _reporting = 0; }
}

QCoro::Task<> Api::_sendClientEvent(QString kind, QString message, QJsonObject context) {
  try {
    json::OrderedObject body{{QStringLiteral("kind"), _redact(kind)},
                             {QStringLiteral("message"), _redact(message)},
                             {QStringLiteral("context"), redactValue(*this, context)}};
    SendOptions options;
    options.jsonBody = std::move(body);
    options.fallback = QStringLiteral("ignored");
    co_await _send(QStringLiteral("POST"), QStringLiteral("/api/client-events"), std::move(options));
  } catch (...) {
    // Swallowed: a failing report is neither shown nor reported.
  }
}

// ---------------------------------------------------------------------------------------------
// Identity and account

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
  const std::optional<QString> storedToken = co_await credentialStore().read(QString::fromLatin1(kTokenKey));
  token = storedToken;
  userId = prefs::userId.get();

  if (!token) {
    // Concurrent calls share one registration.
    if (auto flight = _registration) {
      co_await *flight;
      if (flight->error) std::rethrow_exception(flight->error);
      co_return;
    }
    auto flight = std::make_shared<Flight>();
    _registration = flight;
    std::exception_ptr error;
    try {
      co_await _register();
    } catch (...) { error = std::current_exception(); }
    if (_registration == flight) _registration.reset();
    flight->finish(error);
    if (error) std::rethrow_exception(error);
    co_return;
  }

  if (!userId) {
    try {
      const QJsonObject me = co_await getMe();
      userId = json::optionalString(me, QStringLiteral("user_id"));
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
  options.fallback = apiText("couldNotSetUpAccount");
  const QJsonValue answer = co_await _send(QStringLiteral("POST"), QStringLiteral("/api/register"), std::move(options));
  const QJsonObject grant = json::asObject(answer, QStringLiteral("the registration"));
  const QString newToken = json::asString(grant.value(QStringLiteral("token")), QStringLiteral("\"token\""));
  const std::optional<QString> newUserId = json::optionalString(grant, QStringLiteral("user_id"));
  co_await credentialStore().write(QString::fromLatin1(kTokenKey), newToken);
  token = newToken;
  userId = newUserId;
  if (newUserId) prefs::userId.set(*newUserId);
}

QCoro::Task<QJsonObject> Api::_adoptIdentity(QJsonValue grantValue) {
  const QJsonObject grant = json::asObject(grantValue, QStringLiteral("the sign-in answer"));
  const QString newToken = json::asString(grant.value(QStringLiteral("token")), QStringLiteral("\"token\""));
  const std::optional<QString> newUserId = json::optionalString(grant, QStringLiteral("user_id"));
  token = newToken;
  userId = newUserId;
  co_await credentialStore().write(QString::fromLatin1(kTokenKey), newToken);
  if (newUserId) prefs::userId.set(*newUserId);
  co_return grant;
}

QCoro::Task<QJsonObject> Api::getMe() {
  SendOptions options;
  options.fallback = apiText("couldNotLoadAccount");
  const QJsonValue answer = co_await _send(QStringLiteral("GET"), QStringLiteral("/api/me"), std::move(options));
  co_return json::asObject(answer, QStringLiteral("the account"));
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
  SendOptions options;
  options.jsonBody = std::move(body);
  options.fallback = apiText("couldNotSaveSettings");
  co_await _send(QStringLiteral("PATCH"), QStringLiteral("/api/me"), std::move(options));
}

QCoro::Task<> Api::otpRequest(QString email) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("email"), email}};
  options.statusMessages.insert(429, apiText("tooManyCodes"));
  options.fallback = apiText("emailLooksWrong");
  co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/otp/request"), std::move(options));
}

QCoro::Task<QJsonObject> Api::otpVerify(QString email, QString code) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
  options.retry401 = false;  // here 401 means a wrong code
  options.statusMessages.insert(401, apiText("wrongCode"));
  options.fallback = apiText("signInFailed");
  const QJsonValue answer =
      co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/otp/verify"), std::move(options));
  co_return co_await _adoptIdentity(answer);
}

QCoro::Task<QJsonObject> Api::authGoogle(QString idToken) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("id_token"), idToken}};
  options.fallback = apiText("signInFailed");
  const QJsonValue answer =
      co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/google"), std::move(options));
  co_return co_await _adoptIdentity(answer);
}

QCoro::Task<QJsonObject> Api::signOut() {
  SendOptions options;
  options.jsonBody = json::OrderedObject{};
  options.fallback = apiText("signOutFailed");
  const QJsonValue answer =
      co_await _send(QStringLiteral("POST"), QStringLiteral("/api/auth/signout"), std::move(options));
  json::asObject(answer, QStringLiteral("the sign-out answer"));
  const QJsonObject grant = co_await _adoptIdentity(answer);
  prefs::deviceId.set(_freshDeviceId());
  Prefs::sync();
  co_return grant;
}

QCoro::Task<> Api::deleteAccount() {
  SendOptions options;
  options.fallback = apiText("couldNotDeleteAccount");
  co_await _send(QStringLiteral("DELETE"), QStringLiteral("/api/me"), std::move(options));

  // The account is gone on the service: wipe the identity here.
  token.reset();
  userId.reset();
  prefs::userId.remove();
  prefs::deviceId.set(_freshDeviceId());
  Prefs::sync();
  co_await credentialStore().remove(QString::fromLatin1(kTokenKey));

  // A new registration under the new device id. When it fails the deletion still succeeded for
  // the caller; the next init registers.
  try {
    co_await init();
  } catch (...) {}
}

// ---------------------------------------------------------------------------------------------
// Meeting operations

namespace {

QString meetingPath(const QString& id) { return QStringLiteral("/api/meetings/") + encodePathSegment(id); }

QJsonObject objectAnswer(const QJsonValue& answer, const char* what) {
  return json::asObject(answer, QString::fromLatin1(what));
}

// The required list of objects under `key` of an object answer.
QList<QJsonObject> objectListAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asObjectList(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

QStringList stringListAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asStringList(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

QJsonObject objectAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asObject(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

}  // namespace

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

QCoro::Task<QJsonValue> Api::_op(QString method, QString path, std::optional<json::OrderedObject> body,
                                 const char* fallbackKey, std::chrono::milliseconds timeout) {
  SendOptions options;
  options.jsonBody = std::move(body);
  options.timeout = timeout;
  options.fallback = apiText(fallbackKey);
  co_return co_await _send(std::move(method), std::move(path), std::move(options));
}

QCoro::Task<QList<QJsonObject>> Api::listMeetings() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/meetings"), std::nullopt, "couldNotLoadMeetings");
  const QJsonObject object = json::asObject(answer, QStringLiteral("the meeting list"));
  const QList<QJsonObject> meetings =
      json::asObjectList(object.value(QStringLiteral("meetings")), QStringLiteral("\"meetings\""));
  std::optional<QJsonObject> newTip;
  if (object.value(QStringLiteral("tip")).isObject()) newTip = object.value(QStringLiteral("tip")).toObject();
  const QList<QJsonObject> newTips = json::optionalObjectList(object, QStringLiteral("tips"));
  tip = newTip;
  tips = newTips;
  co_return meetings;
}

QCoro::Task<QJsonObject> Api::getMeeting(QString id) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), meetingPath(id), std::nullopt, "couldNotLoadThisMeeting");
  co_return objectAnswer(answer, "the meeting");
}

QCoro::Task<> Api::patchMeeting(QString id, std::optional<QJsonObject> speakerNames, std::optional<bool> bookmarked) {
  json::OrderedObject body;
  if (speakerNames) body.add(QStringLiteral("speaker_names"), *speakerNames);
  if (bookmarked) body.add(QStringLiteral("bookmarked"), *bookmarked);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), "couldNotSaveTryAgain");
}

QCoro::Task<> Api::moveMeeting(QString id, std::optional<QString> folderId) {
  json::OrderedObject body;
  body.add(QStringLiteral("folder_id"), folderId ? QJsonValue(*folderId) : QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), "couldNotMoveTryAgain");
}

QCoro::Task<> Api::dismissFolderSuggestion(QString id) {
  json::OrderedObject body;
  body.add(QStringLiteral("folder_suggested"), QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), "couldNotDismiss");
}

QCoro::Task<> Api::deleteMeeting(QString id) {
  co_await _op(QStringLiteral("DELETE"), meetingPath(id), std::nullopt, "couldNotDeleteTryAgain");
}

QCoro::Task<> Api::retryMeeting(QString id) {
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/retry"), std::nullopt,
               "couldNotRetryTryAgain");
}

QCoro::Task<> Api::purgeCloud(QString id) {
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/purge-cloud"), std::nullopt,
               "couldNotSaveTryAgain");
}

QCoro::Task<> Api::deleteAudio(QString id) {
  co_await _op(QStringLiteral("DELETE"), meetingPath(id) + QStringLiteral("/audio"), std::nullopt,
               "couldNotDeleteRecording");
}

QCoro::Task<QJsonObject> Api::translateMeeting(QString id, QString language) {
  json::OrderedObject body;
  body.add(QStringLiteral("language"), language);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/translate"),
                                         std::move(body), "translationFailed", std::chrono::seconds(90));
  co_return objectAnswer(answer, "the translation");
}

QCoro::Task<QJsonObject> Api::getVibe(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/vibe"),
                                         json::OrderedObject(), "couldNotReadVibe", std::chrono::seconds(90));
  const QJsonObject object = objectAnswer(answer, "the vibe answer");
  co_return json::optionalObject(object, QStringLiteral("vibe")).value_or(QJsonObject());
}

QCoro::Task<QJsonObject> Api::askMeeting(QString id, QString question) {
  json::OrderedObject body;
  body.add(QStringLiteral("question"), question);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/ask"),
                                         std::move(body), "couldNotAnswer", std::chrono::seconds(90));
  co_return objectAnswer(answer, "the answer");
}

QCoro::Task<QList<QJsonObject>> Api::getInsights(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), meetingPath(id) + QStringLiteral("/insights"),
                                         std::nullopt, "couldNotLoadInsights");
  co_return objectListAt(answer, "talk_ratio");
}

QCoro::Task<QJsonObject> Api::followupDraft(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/followup"),
                                         std::nullopt, "couldNotDraftEmail", std::chrono::seconds(90));
  co_return objectAnswer(answer, "the draft");
}

QCoro::Task<QStringList> Api::emailMinutes(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/email"),
                                         json::OrderedObject(), "couldNotSendTryAgain", std::chrono::seconds(90));
  co_return stringListAt(answer, "sent_to");
}

QCoro::Task<QJsonObject> Api::createShareLink(QString id, std::optional<int> expiresInDays, bool redact) {
  json::OrderedObject body;
  body.add(QStringLiteral("redact"), redact);
  body.add(QStringLiteral("expires_in_days"),
           expiresInDays ? QJsonValue(*expiresInDays) : QJsonValue(QJsonValue::Null));
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/share-link"),
                                         std::move(body), "couldNotCreateLink");
  co_return objectAnswer(answer, "the share link");
}

QCoro::Task<> Api::editSegment(QString id, int index, std::optional<QString> text, std::optional<QString> speaker) {
  json::OrderedObject body;
  if (text) body.add(QStringLiteral("text"), *text);
  if (speaker) body.add(QStringLiteral("speaker"), *speaker);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/segments/") + QString::number(index),
               std::move(body), "couldNotSaveFix");
}

QCoro::Task<QJsonObject> Api::patchMinutes(QString id, QJsonObject minutes) {
  const QJsonValue answer = co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes"),
                                         json::OrderedObject::fromObject(minutes), "couldNotSaveTryAgain");
  co_return objectAt(answer, "summary_json");
}

QCoro::Task<> Api::updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text, bool remove) {
  json::OrderedObject body;
  body.add(QStringLiteral("kind"), kind);
  body.add(QStringLiteral("idx"), idx);
  if (text) body.add(QStringLiteral("text"), *text);
  if (remove) body.add(QStringLiteral("delete"), true);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes/items"), std::move(body),
               "couldNotUpdateTryAgain");
}

QCoro::Task<QList<QJsonObject>> Api::suggestTermVariants(QString id, QString term) {
  json::OrderedObject body;
  body.add(QStringLiteral("term"), term);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/fix-term/suggest"),
                                         std::move(body), "couldNotGetSuggestions");
  co_return objectListAt(answer, "variants");
}

QCoro::Task<QJsonObject> Api::replaceTermEverywhere(QString id, QString from, QString to) {
  json::OrderedObject body;
  body.add(QStringLiteral("from"), from);
  body.add(QStringLiteral("to"), to);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/replace-term"),
                                         std::move(body), "couldNotReplaceTryAgain");
  co_return objectAnswer(answer, "the replacement");
}

QCoro::Task<QList<QJsonObject>> Api::listParticipants(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), meetingPath(id) + QStringLiteral("/participants"),
                                         std::nullopt, "couldNotLoadParticipants");
  co_return objectListAt(answer, "participants");
}

QCoro::Task<> Api::addParticipant(QString id, std::optional<QString> name, std::optional<QString> personId) {
  json::OrderedObject body;
  if (personId) body.add(QStringLiteral("person_id"), *personId);
  if (name) body.add(QStringLiteral("name"), *name);
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/participants"), std::move(body),
               "couldNotAddTryAgain");
}

QCoro::Task<> Api::removeParticipant(QString id, QString personId) {
  co_await _sendIgnoringHttpErrors(meetingPath(id) + QStringLiteral("/participants/") + encodePathSegment(personId));
}

QCoro::Task<> Api::setTaskDue(QString id, int idx, std::optional<QDate> due) {
  json::OrderedObject body;
  body.add(QStringLiteral("due_date"), due && due->isValid() ? QJsonValue(due->toString(QStringLiteral("yyyy-MM-dd")))
                                                             : QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx),
               std::move(body), "couldNotSaveDate");
}

QCoro::Task<> Api::setTaskDone(QString id, int idx, bool done) {
  json::OrderedObject body;
  body.add(QStringLiteral("done"), done);
  co_await _op(QStringLiteral("POST"),
               meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx) + QStringLiteral("/done"),
               std::move(body), "couldNotUpdateTask");
}

// ---------------------------------------------------------------------------------------------
// Other operations

QCoro::Task<> Api::deleteBrandLogo() {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/me/brand-logo"), std::nullopt, "couldNotRemoveLogo");
}

QCoro::Task<QStringList> Api::brandSiteColors(QString siteAddress) {
  json::OrderedObject body;
  body.add(QStringLiteral("url"), siteAddress);
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/me/brand-site"), std::move(body), "couldNotReadSite");
  co_return json::optionalStringList(json::asObject(answer, QStringLiteral("the answer")), QStringLiteral("colors"));
}

QCoro::Task<QStringList> Api::setGlossary(QStringList terms) {
  json::OrderedObject body;
  body.add(QStringLiteral("terms"), QJsonArray::fromStringList(terms));
  const QJsonValue answer =
      co_await _op(QStringLiteral("PUT"), QStringLiteral("/api/me/glossary"), std::move(body), "couldNotSaveTerms");
  co_return stringListAt(answer, "glossary");
}

QCoro::Task<QJsonObject> Api::getStats() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/stats"), std::nullopt, "couldNotLoadStats");
  co_return objectAnswer(answer, "the statistics");
}

namespace {
QCoro::Task<> ignoreOutcome(QCoro::Task<QJsonValue> task) {
  try {
    co_await task;
  } catch (...) {}
}
}  // namespace

void Api::campaignTap(QString campaign) {
  try {
    json::OrderedObject body;
    body.add(QStringLiteral("campaign"), campaign);
    SendOptions options;
    options.jsonBody = std::move(body);
    options.fallback = QString();
    ignoreOutcome(_send(QStringLiteral("POST"), QStringLiteral("/api/campaign-tap"), std::move(options)));
  } catch (...) {}
}

QCoro::Task<QJsonObject> Api::ask(QString question) {
  json::OrderedObject body;
  body.add(QStringLiteral("question"), question);
  SendOptions options;
  options.jsonBody = std::move(body);
  options.timeout = std::chrono::seconds(45);
  options.statusMessages.insert(429, apiText("tooManyQuestions"));
  options.fallback = apiText("couldNotAnswer");
  const QJsonValue answer = co_await _send(QStringLiteral("POST"), QStringLiteral("/api/ask"), std::move(options));
  co_return objectAnswer(answer, "the answer");
}

QCoro::Task<QList<QJsonObject>> Api::search(QString query) {
  const QJsonValue answer = co_await _op(
      QStringLiteral("GET"), QStringLiteral("/api/search?q=") + encodeQueryValue(query), std::nullopt, "searchFailed");
  co_return objectListAt(answer, "results");
}

QCoro::Task<QList<QJsonObject>> Api::getTasks() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/tasks"), std::nullopt, "couldNotLoadTasks");
  co_return objectListAt(answer, "tasks");
}

QCoro::Task<QJsonObject> Api::getSelf() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/self"), std::nullopt, "couldNotLoadSelf");
  co_return objectAnswer(answer, "the self space");
}

QCoro::Task<> Api::setSelfPin(QString meetingId, QString list, int idx, QString text, bool on) {
  json::OrderedObject body;
  body.add(QStringLiteral("meeting_id"), meetingId);
  body.add(QStringLiteral("list"), list);
  body.add(QStringLiteral("idx"), idx);
  body.add(QStringLiteral("text"), text);
  body.add(QStringLiteral("on"), on);
  co_await _op(QStringLiteral("POST"), QStringLiteral("/api/self/pin"), std::move(body), "couldNotPin");
}

QCoro::Task<QJsonObject> Api::prepBriefs(QStringList titles) {
  json::OrderedObject body;
  body.add(QStringLiteral("titles"), QJsonArray::fromStringList(titles));
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/prep"), std::move(body), "couldNotLoadBriefs");
  co_return json::optionalObject(json::asObject(answer, QStringLiteral("the answer")), QStringLiteral("briefs"))
      .value_or(QJsonObject());
}

QCoro::Task<QList<QJsonObject>> Api::getTemplates() {
  SendOptions options;
  options.withAuth = false;
  options.retry401 = false;
  options.fallback = apiText("couldNotLoadTemplates");
  const QJsonValue answer = co_await _send(QStringLiteral("GET"), QStringLiteral("/api/templates"), std::move(options));
  co_return objectListAt(answer, "templates");
}

QCoro::Task<QList<QJsonObject>> Api::listFolders() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/folders"), std::nullopt, "couldNotLoadFolders");
  co_return objectListAt(answer, "folders");
}

QCoro::Task<QJsonObject> Api::createFolder(QString name) {
  json::OrderedObject body;
  body.add(QStringLiteral("name"), name);
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/folders"), std::move(body), "couldNotCreateFolder");
  co_return objectAt(answer, "folder");
}

QCoro::Task<> Api::renameFolder(QString id, QString name) {
  json::OrderedObject body;
  body.add(QStringLiteral("name"), name);
  co_await _op(QStringLiteral("PATCH"), QStringLiteral("/api/folders/") + encodePathSegment(id), std::move(body),
               "couldNotRenameFolder");
}

QCoro::Task<> Api::deleteFolder(QString id) {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/folders/") + encodePathSegment(id), std::nullopt,
               "couldNotDeleteFolder");
}

QCoro::Task<QList<QJsonObject>> Api::listPeople(QString filter) {
  QString path = QStringLiteral("/api/people");
  if (!filter.isEmpty()) path += QStringLiteral("?q=") + encodeQueryValue(filter);
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), path, std::nullopt, "couldNotLoadPeople");
  co_return objectListAt(answer, "people");
}

QCoro::Task<QJsonObject> Api::getPersonOverview(QString id) {
  const QJsonValue answer = co_await _op(
      QStringLiteral("GET"), QStringLiteral("/api/people/") + encodePathSegment(id) + QStringLiteral("/overview"),
      std::nullopt, "couldNotLoadPerson");
  co_return objectAnswer(answer, "the person");
}

QCoro::Task<std::optional<QString>> Api::patchPerson(QString id, std::optional<QString> name,
                                                     std::optional<QString> email, bool clearEmail) {
  json::OrderedObject body;
  if (name) body.add(QStringLiteral("name"), *name);
  if (clearEmail)
    body.add(QStringLiteral("email"), QJsonValue(QJsonValue::Null));
  else if (email)
    body.add(QStringLiteral("email"), *email);
  std::optional<QString> conflict;
  try {
    co_await _op(QStringLiteral("PATCH"), QStringLiteral("/api/people/") + encodePathSegment(id), std::move(body),
                 "couldNotSaveTryAgain");
  } catch (const ApiException& e) {
    if (e.statusCode != 409) throw;
    const QJsonValue conflictId = e.body ? e.body->value(QStringLiteral("conflict_id")) : QJsonValue();
    conflict = conflictId.isString() ? conflictId.toString() : QString();
  }
  co_return conflict;
}

QCoro::Task<> Api::mergePerson(QString id, QString into) {
  json::OrderedObject body;
  body.add(QStringLiteral("into"), into);
  co_await _op(QStringLiteral("POST"),
               QStringLiteral("/api/people/") + encodePathSegment(id) + QStringLiteral("/merge"), std::move(body),
               "couldNotMergeTryAgain");
}

QCoro::Task<QList<QJsonObject>> Api::listTeams() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/teams"), std::nullopt, "couldNotLoadTeams");
  co_return objectListAt(answer, "teams");
}

QCoro::Task<QJsonObject> Api::createTeam(QString name) {
  json::OrderedObject body;
  body.add(QStringLiteral("name"), name);
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/teams"), std::move(body), "couldNotCreateTeam");
  co_return objectAnswer(answer, "the team");
}

QCoro::Task<QJsonObject> Api::joinTeam(QString code) {
  json::OrderedObject body;
  body.add(QStringLiteral("code"), code);
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), QStringLiteral("/api/teams/join"), std::move(body), "couldNotJoinTeam");
  co_return objectAnswer(answer, "the team");
}

QCoro::Task<QJsonObject> Api::getTeam(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/teams/") + encodePathSegment(id),
                                         std::nullopt, "couldNotLoadThisTeam");
  co_return objectAnswer(answer, "the team");
}

QCoro::Task<> Api::deleteTeam(QString id) {
  co_await _sendIgnoringHttpErrors(QStringLiteral("/api/teams/") + encodePathSegment(id));
}

QCoro::Task<> Api::leaveTeam(QString id) {
  co_await _op(QStringLiteral("POST"), QStringLiteral("/api/teams/") + encodePathSegment(id) + QStringLiteral("/leave"),
               std::nullopt, "couldNotLeaveTeam");
}

QCoro::Task<QList<QJsonObject>> Api::getTeamTasks(QString id) {
  const QJsonValue answer = co_await _op(
      QStringLiteral("GET"), QStringLiteral("/api/teams/") + encodePathSegment(id) + QStringLiteral("/tasks"),
      std::nullopt, "couldNotLoadTeamTasks");
  co_return objectListAt(answer, "tasks");
}

QCoro::Task<> Api::shareMeetingToTeam(QString teamId, QString meetingId) {
  json::OrderedObject body;
  body.add(QStringLiteral("meeting_id"), meetingId);
  co_await _op(QStringLiteral("POST"),
               QStringLiteral("/api/teams/") + encodePathSegment(teamId) + QStringLiteral("/meetings"), std::move(body),
               "couldNotShare");
}

QCoro::Task<QJsonObject> Api::getTeamMeeting(QString teamId, QString meetingId) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"),
                                         QStringLiteral("/api/teams/") + encodePathSegment(teamId) +
                                             QStringLiteral("/meetings/") + encodePathSegment(meetingId),
                                         std::nullopt, "couldNotLoadThisMeeting");
  co_return objectAnswer(answer, "the team meeting");
}

QCoro::Task<> Api::unshareTeamMeeting(QString teamId, QString meetingId) {
  co_await _sendIgnoringHttpErrors(QStringLiteral("/api/teams/") + encodePathSegment(teamId) +
                                   QStringLiteral("/meetings/") + encodePathSegment(meetingId));
}

QCoro::Task<QJsonObject> Api::getSharePreview(QString shareToken) {
  SendOptions options;
  options.withAuth = false;
  options.retry401 = false;
  options.fallback = apiText("shareLinkUnavailable");
  const QJsonValue answer = co_await _send(
      QStringLiteral("GET"), QStringLiteral("/api/shares/") + encodePathSegment(shareToken), std::move(options));
  co_return objectAnswer(answer, "the share preview");
}

QCoro::Task<QString> Api::importShare(QString shareToken) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"),
                   QStringLiteral("/api/shares/") + encodePathSegment(shareToken) + QStringLiteral("/import"),
                   std::nullopt, "couldNotImportMeeting");
  const QJsonObject object = objectAnswer(answer, "the import");
  co_return json::asString(object.value(QStringLiteral("id")), QStringLiteral("\"id\""));
}

// ---------------------------------------------------------------------------------------------
// Multipart bodies streamed from disk

namespace {

// A multipart/form-data body produced on demand: the text fields and part heads are held in
// memory, the files are read from disk chunk by chunk as the network stack asks for them. Every
// chunk handed out is counted, and the running total is reported with the body's exact size.
class ProgressMultipartRequest final : public QIODevice {
 public:
  ProgressMultipartRequest() {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    _boundary = "quorvanta-boundary-";
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 40; ++i) _boundary.append(alphabet[random->bounded(62)]);
  }

  UploadProgress onProgress;

  void addField(const QString& name, const QString& value) {
    QByteArray head = "--" + _boundary + "\r\ncontent-disposition: form-data; name=\"" + quoted(name) + "\"\r\n";
    bool ascii = true;
    for (QChar c : value) ascii = ascii && c.unicode() < 0x80;
    if (!ascii) head += "content-type: text/plain; charset=utf-8\r\ncontent-transfer-encoding: binary\r\n";
    head += "\r\n";
    _fields.append(head + value.toUtf8() + "\r\n");
  }

  // Measures the file now; it is opened and read only while the body is sent.
  void addFile(const QString& name, const QString& path, const QByteArray& contentType) {
    const QFileInfo info(path);
    QFile probe(path);
    if (!info.exists() || !info.isFile() || !probe.open(QIODevice::ReadOnly))
      throw FileError(QStringLiteral("Cannot open file: %1").arg(path));
    probe.close();
    const QByteArray head = "--" + _boundary + "\r\ncontent-type: " + contentType +
                            "\r\ncontent-disposition: form-data; name=\"" + quoted(name) + "\"; filename=\"" +
                            quoted(info.fileName()) + "\"\r\n\r\n";
    _files.append({head, path, info.size()});
  }

  // Lays out the whole body; call once after the last part.
  void finish() {
    for (const QByteArray& field : _fields) _segments.append({field, {}, field.size()});
    for (const FilePart& file : _files) {
      _segments.append({file.head, {}, file.head.size()});
      _segments.append({{}, file.path, file.size});
      _segments.append({QByteArrayLiteral("\r\n"), {}, 2});
    }
    const QByteArray closing = "--" + _boundary + "--\r\n";
    _segments.append({closing, {}, closing.size()});
    _total = 0;
    for (const Segment& segment : _segments) _total += segment.length;
  }

  QByteArray contentType() const { return "multipart/form-data; boundary=" + _boundary; }
  qint64 size() const override { return _total; }
  bool isSequential() const override { return false; }

  bool open(OpenMode mode) override {
    _sent = 0;
    return QIODevice::open(mode | QIODevice::Unbuffered);
  }

  bool seek(qint64 pos) override {
    if (pos < 0 || pos > _total) return false;
    // Going back to the start means the body is produced again: count afresh.
    if (pos == 0) _sent = 0;
    return QIODevice::seek(pos);
  }

  bool atEnd() const override { return pos() >= _total; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    qint64 offset = pos();
    qint64 produced = 0;
    qint64 start = 0;
    for (const Segment& segment : _segments) {
      if (produced >= maxSize) break;
      const qint64 end = start + segment.length;
      if (offset >= start && offset < end) {
        const qint64 within = offset - start;
        const qint64 want = std::min(maxSize - produced, end - offset);
        qint64 got = 0;
        if (segment.path.isEmpty()) {
          memcpy(data + produced, segment.bytes.constData() + within, size_t(want));
          got = want;
        } else {
          got = readFile(segment.path, within, data + produced, want);
          if (got < 0) return produced > 0 ? produced : -1;
          if (got == 0) break;
        }
        produced += got;
        offset += got;
        if (got < want) break;
      }
      start = end;
    }
    if (produced > 0) {
      _sent += produced;
      if (onProgress) onProgress(std::min(_sent, _total), _total);
    }
    return produced;
  }

  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct Segment {
    QByteArray bytes;  // in-memory text, or
    QString path;      // a file read from disk
    qint64 length;
  };
  struct FilePart {
    QByteArray head;
    QString path;
    qint64 size;
  };

  static QByteArray quoted(const QString& text) {
    QByteArray out = text.toUtf8();
    out.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return out;
  }

  qint64 readFile(const QString& path, qint64 at, char* data, qint64 want) {
    if (_file.fileName() != path || !_file.isOpen()) {
      _file.close();
      _file.setFileName(path);
      if (!_file.open(QIODevice::ReadOnly)) return -1;
    }
    if (_file.pos() != at && !_file.seek(at)) return -1;
    return _file.read(data, want);
  }

  QByteArray _boundary;
  QList<QByteArray> _fields;
  QList<FilePart> _files;
  QList<Segment> _segments;
  qint64 _total = 0;
  qint64 _sent = 0;
  QFile _file;
};

QString utcIso(const QDateTime& instant) {
  return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

}  // namespace

QCoro::Task<HttpAnswer> Api::_sendMultipart(QString path, std::shared_ptr<QIODevice> body, QByteArray contentType,
                                            qint64 contentLength, std::chrono::milliseconds headTimeout) {
  const QUrl url = QUrl::fromEncoded((_baseUrl + path).toUtf8(), QUrl::TolerantMode);
  QNetworkRequest req(url);
  for (const auto& [name, value] : _auth()) req.setRawHeader(name, value);
  req.setRawHeader("Content-Type", contentType);
  req.setHeader(QNetworkRequest::ContentLengthHeader, contentLength);
  if (!body->isOpen() && !body->open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("Cannot read the upload"));

  QNetworkReply* reply = _network->post(req, body.get());
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
  // The body stays alive as long as the reply that reads it.
  QObject::connect(reply, &QObject::destroyed, [keep = body] { Q_UNUSED(keep); });

  // The limit runs until the answer's status and headers have arrived; the body is then read
  // without a limit.
  bool timedOut = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, reply, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &limit, [reply, &limit] {
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) limit.stop();
  });
  limit.start(headTimeout);

  if (!reply->isFinished()) co_await qCoro(reply).waitForFinished();
  limit.stop();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (timedOut) throw ConnectivityError(QStringLiteral("The upload timed out"));
  if (!status.isValid() || isConnectivityFailure(reply->error()))
    throw ConnectivityError(connectivityText(reply->error()));
  HttpAnswer answer;
  answer.status = status.toInt();
  answer.bytes = reply->readAll();
  answer.contentType = reply->rawHeader("Content-Type");
  answer.text = decodeBody(answer.bytes, answer.contentType);
  co_return answer;
}

QCoro::Task<std::optional<QString>> Api::uploadMeeting(QString audioPath, UploadProgress onProgress,
                                                       std::optional<QString> outputLanguage,
                                                       std::optional<QString> tier, UploadFields fields) {
  auto body = std::make_shared<ProgressMultipartRequest>();
  body->onProgress = std::move(onProgress);
  body->addField(QStringLiteral("client_upload_id"), QFileInfo(audioPath).fileName());
  if (fields.durationSec) body->addField(QStringLiteral("duration_sec"), QString::number(*fields.durationSec));
  if (fields.startedAt && fields.startedAt->isValid())
    body->addField(QStringLiteral("started_at"), utcIso(*fields.startedAt));
  if (fields.parentId) body->addField(QStringLiteral("parent_id"), *fields.parentId);
  if (fields.title && !fields.title->trimmed().isEmpty())
    body->addField(QStringLiteral("title"), fields.title->trimmed());
  if (fields.templateName) body->addField(QStringLiteral("template"), *fields.templateName);
  if (fields.consentNoted) body->addField(QStringLiteral("consent_noted"), QStringLiteral("true"));
  if (fields.teamId && !fields.teamId->isEmpty()) body->addField(QStringLiteral("team_id"), *fields.teamId);
  if (outputLanguage && !outputLanguage->isEmpty()) body->addField(QStringLiteral("output_language"), *outputLanguage);
  if (tier && !tier->isEmpty()) body->addField(QStringLiteral("tier"), *tier);
  if (!fields.marks.isEmpty()) {
    QJsonArray marks;
    for (int mark : fields.marks) marks.append(mark);
    body->addField(QStringLiteral("marks"), QString::fromUtf8(json::encode(marks)));
  }
  // Every file is measured before anything is sent.
  body->addFile(QStringLiteral("audio"), audioPath, "application/octet-stream");
  for (const QString& part : fields.extraParts)
    body->addFile(QStringLiteral("audio"), part, "application/octet-stream");
  body->finish();

  const QByteArray contentType = body->contentType();
  const qint64 contentLength = body->size();
  const std::chrono::milliseconds limit = uploadHeadTimeout;
  const auto attempt = [this, body, contentType, contentLength, limit] {
    return _sendMultipart(QStringLiteral("/api/meetings"), body, contentType, contentLength, limit);
  };
  // No recovery from 401 and no repetition: the caller keeps a failed upload as a draft.
  const HttpAnswer answer = co_await _guardNet(attempt);

  if (answer.status == 200) {
    Analytics::recordingUploaded();  // not awaited; never fails
    // The service has the recording now: a body without an id must not make the caller upload
    // the files a second time.
    const std::optional<QJsonValue> decoded = json::decode(answer.text);
    if (decoded && decoded->isObject() && decoded->toObject().value(QStringLiteral("id")).isString())
      co_return decoded->toObject().value(QStringLiteral("id")).toString();
    co_return std::nullopt;
  }
  const QJsonValue decoded = _tryDecode(answer.text);
  const QString message = serverErrorMessage(decoded).value_or(apiText("uploadFailedTryAgain"));
  std::optional<QJsonObject> errorBody;
  if (decoded.isObject()) errorBody = decoded.toObject();
  throw ApiException(_redact(message), answer.status, errorBody);
}

QCoro::Task<> Api::uploadBrandLogo(QString imagePath) {
  const QString lower = imagePath.toLower();
  const QByteArray type = lower.endsWith(QLatin1String(".png"))    ? QByteArray("image/png")
                          : lower.endsWith(QLatin1String(".webp")) ? QByteArray("image/webp")
                                                                   : QByteArray("image/jpeg");
  auto body = std::make_shared<ProgressMultipartRequest>();
  body->addFile(QStringLiteral("logo"), imagePath, type);
  body->finish();
  // No network guard and no recovery: connection failures reach the caller as they are.
  const HttpAnswer answer = co_await _sendMultipart(QStringLiteral("/api/me/brand-logo"), body, body->contentType(),
                                                    body->size(), logoHeadTimeout);
  if (answer.status != 200) throw ApiException(apiText("couldNotUploadLogo"));
}

// ---------------------------------------------------------------------------------------------
// Downloads

QString exportFileName(const std::optional<QByteArray>& contentDisposition) {
  static const QString kDefault = QStringLiteral("quorvanta-export.zip");
  if (!contentDisposition) return kDefault;
  static const QRegularExpression pattern(QStringLiteral("filename=\"?([^\";]+)\"?"));
  const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(*contentDisposition));
  if (!match.hasMatch()) return kDefault;
  QString name = match.captured(1).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return kDefault;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      return kDefault;
  }
  constexpr int kMax = 120;
  if (name.size() > kMax) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
    name = name.left(kMax - extension.size()) + extension;
  }
  return name;
}

QString Api::_safeName(QString title) {
  QString kept;
  for (QChar c : title) {
    const ushort u = c.unicode();
    const bool ascii = u < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'));
    if (ascii || c.isSpace()) kept.append(c);
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString name = kept.trimmed().replace(blanks, QStringLiteral("-"));
  if (name.size() > kSafeNameMax) name = name.left(kSafeNameMax);
  while (name.endsWith(QLatin1Char('-'))) name.chop(1);
  if (name.isEmpty()) name = QStringLiteral("quorvanta");
  return name;
}

QString Api::_tokenQuery() const { return QStringLiteral("token=") + encodeQueryValue(token.value_or(QString())); }

QString Api::audioUrl(QString meetingId) const {
  return _baseUrl + meetingPath(meetingId) + QStringLiteral("/audio?") + _tokenQuery();
}

QString Api::_writeDownload(const QString& fileName, const QByteArray& bytes) const {
  const QString folder = downloadFolder.isEmpty() ? QDir::tempPath() : downloadFolder;
  const QString path = QDir(folder).filePath(fileName);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw FileError(QStringLiteral("Cannot write file: %1").arg(path));
  return path;
}

QCoro::Task<HttpAnswer> Api::_fetchWithToken(std::function<QString()> pathWithToken,
                                             std::chrono::milliseconds timeout) {
  const auto attempt = [this, pathWithToken, timeout] {
    Request request;
    request.method = "GET";
    request.path = pathWithToken();
    request.timeout = timeout;
    return _exchange(std::move(request));
  };
  HttpAnswer answer = co_await _guardNet(attempt);
  if (answer.status == 401) {
    if (co_await _recoverAuth()) answer = co_await _guardNet(attempt);
  }
  co_return answer;
}

QCoro::Task<QString> Api::_download(QString path, std::optional<QString> language, QString fileName,
                                    QString failureText, std::optional<QString> sections) {
  const auto address = [this, path, language, sections] {
    QString out = path + QLatin1Char('?') + _tokenQuery();
    if (language) out += QStringLiteral("&lang=") + encodeQueryValue(*language);
    if (sections) out += QStringLiteral("&sections=") + encodeQueryValue(*sections);
    return out;
  };
  const HttpAnswer answer = co_await _fetchWithToken(address, meetingFileTimeout);
  if (answer.status != 200) throw ApiException(failureText, answer.status);
  co_return _writeDownload(fileName, answer.bytes);
}

QCoro::Task<QString> Api::downloadPdf(QString meetingId, QString title, std::optional<QString> language,
                                      std::optional<QString> sections) {
  co_return co_await _download(meetingPath(meetingId) + QStringLiteral("/pdf"), language,
                               _safeName(title) + QStringLiteral("-minutes.pdf"), apiText("pdfNotReadyYet"), sections);
}

QCoro::Task<QString> Api::downloadDocx(QString meetingId, QString title, std::optional<QString> language,
                                       std::optional<QString> sections) {
  co_return co_await _download(meetingPath(meetingId) + QStringLiteral("/docx"), language,
                               _safeName(title) + QStringLiteral("-minutes.docx"), apiText("docNotReadyYet"), sections);
}

QCoro::Task<QString> Api::downloadMd(QString meetingId, QString title, std::optional<QString> language,
                                     std::optional<QString> sections) {
  co_return co_await _download(meetingPath(meetingId) + QStringLiteral("/md"), language,
                               _safeName(title) + QStringLiteral("-transcript.md"), apiText("transcriptNotReadyYet"),
                               sections);
}

QCoro::Task<QString> Api::downloadTaskIcs(QString meetingId, int idx, QString taskText) {
  co_return co_await _download(
      meetingPath(meetingId) + QStringLiteral("/tasks/") + QString::number(idx) + QStringLiteral("/ics"), std::nullopt,
      _safeName(taskText) + QStringLiteral(".ics"), apiText("couldNotBuildCalendarEvent"));
}

QCoro::Task<QString> Api::downloadPdfZip(QStringList meetingIds) {
  QStringList encoded;
  for (const QString& id : meetingIds) encoded.append(encodeQueryValue(id));
  const QString ids = encoded.join(QLatin1Char(','));
  const auto address = [this, ids] {
    return QStringLiteral("/api/export/pdfs?ids=") + ids + QLatin1Char('&') + _tokenQuery();
  };
  const HttpAnswer answer = co_await _fetchWithToken(address, exportTimeout);
  if (answer.status != 200) {
    const QString message = serverErrorMessage(_tryDecode(answer.text)).value_or(apiText("couldNotPreparePdfs"));
    throw ApiException(_redact(message), answer.status);
  }
  co_return _writeDownload(
      exportFileName(answer.contentDisposition.isNull() ? std::nullopt
                                                        : std::optional<QByteArray>(answer.contentDisposition)),
      answer.bytes);
}

QCoro::Task<QString> Api::downloadExport() {
  const auto address = [this] { return QStringLiteral("/api/export?") + _tokenQuery(); };
  const HttpAnswer answer = co_await _fetchWithToken(address, exportTimeout);
  if (answer.status != 200) {
    const QString message =
        answer.status == 429 ? apiText("justExportedWait")
                             : serverErrorMessage(_tryDecode(answer.text)).value_or(apiText("couldNotPrepareExport"));
    throw ApiException(_redact(message), answer.status);
  }
  co_return _writeDownload(
      exportFileName(answer.contentDisposition.isNull() ? std::nullopt
                                                        : std::optional<QByteArray>(answer.contentDisposition)),
      answer.bytes);
}
