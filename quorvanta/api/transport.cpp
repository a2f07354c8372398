// The transport of the service client: the session object, one request and its answer, the network
// guard, the JSON request with its one recovery from a rejected token, and client events.

#include "api/transport.h"
#include "core/async.h"
#include "store/pref_keys.h"


#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

std::optional<QString> deviceTimeZone;

namespace {

// The most bytes taken from a reply at once, and the most it buffers ahead of a file being written.
constexpr qint64 kReadChunk = qint64(256) << 10;
constexpr qint64 kFileReadAhead = qint64(1) << 20;

bool isConnectivityFailure(QNetworkReply::NetworkError error) {
  if (error == QNetworkReply::NoError) return false;
  // Errors below 200 are connection, TLS, time-out and proxy failures; a protocol failure is an
  // error of the HTTP client itself (a malformed answer). The other codes only restate the status
  // of an answer that did arrive (Qt maps 400 to ProtocolInvalidOperationError, for example).
  return int(error) < 200 || error == QNetworkReply::ProtocolFailure;
}

// Whether a request that failed so may have reached the service: only a connection that could not
// be made (or made safe) proves that it did not.
bool mayHaveArrived(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::NetworkSessionFailedError: return false;
    default: return true;
  }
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

// The character set an answer is read with (see answerText).
QByteArray effectiveCharset(const QByteArray& contentType) {
  const QByteArray charset = charsetOf(contentType);
  if (!charset.isEmpty()) return charset;
  const QByteArray mime = contentType.split(';').first().trimmed().toLower();
  return mime == "application/json" ? QByteArray("utf-8") : QByteArray("iso-8859-1");
}

QJsonValue redactValue(const std::function<QString(QString)>& redact, const QJsonValue& value) {
  if (value.isString()) return redact(value.toString());
  if (value.isObject()) {
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      out.insert(redact(it.key()), redactValue(redact, it.value()));
    return out;
  }
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& element : value.toArray()) out.append(redactValue(redact, element));
    return out;
  }
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Answers

QString answerText(const HttpAnswer& answer) {
  const QByteArray charset = effectiveCharset(answer.contentType);
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1") return QString::fromLatin1(answer.bytes);
  QStringDecoder decoder(charset.constData());
  if (!decoder.isValid()) return QString::fromUtf8(answer.bytes);
  return decoder.decode(answer.bytes);
}

QJsonValue decodeAnswer(const HttpAnswer& answer) {
  const QByteArray charset = effectiveCharset(answer.contentType);
  if (charset == "utf-8" || charset == "utf8") {
    // An object or a list in UTF-8 is parsed straight from the bytes (a leading byte-order mark is
    // skipped, as the text decoder does); anything else takes the text path below.
    const QByteArray& bytes = answer.bytes;
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && QChar::isSpace(uchar(bytes.at(at)))) ++at;
    if (at < bytes.size() && (bytes.at(at) == '{' || bytes.at(at) == '[')) {
      const QByteArray view = at == 0 ? bytes : QByteArray::fromRawData(bytes.constData() + at, bytes.size() - at);
      QJsonParseError error{};
      const QJsonDocument document = QJsonDocument::fromJson(view, &error);
      if (error.error == QJsonParseError::NoError)
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
  }
  return json::decode(answerText(answer)).value_or(QJsonValue(QJsonValue::Undefined));
}

namespace {

// What is downloaded belongs to the user's account: readable by the user only (0600). On Windows
// the file takes the rights of its folder in the user's profile.
bool makeOwnerOnly(QSaveFile& file) {
#ifdef Q_OS_WIN
  Q_UNUSED(file);
  return true;
#else
  return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

}  // namespace

QCoro::Task<HttpAnswer> receiveAnswer(QNetworkReply* reply, AnswerLimit limit, std::optional<SaveTo> saveTo) {
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
  // The file keeps up with the network: the reply holds at most this much unread.
  if (saveTo) reply->setReadBufferSize(kFileReadAhead);

  HttpAnswer answer;
  bool headSeen = false;
  bool timedOut = false;
  bool stopped = false;  // an abort of our own is under way
  std::unique_ptr<QSaveFile> file;
  QString filePath;
  QString writeFailure;

  QObject scope;  // the connections below end with this call
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &scope, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  // Never abort inside the reply's own signal: the waiting coroutine would resume within it.
  const auto stop = [reply, &stopped] {
    stopped = true;
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  };

  const auto takeHead = [&] {
    if (headSeen) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    headSeen = true;
    if (limit.untilHead) timer.stop();
    answer.status = status.toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.contentDisposition = reply->rawHeader("Content-Disposition");
    if (answer.status == 200 && saveTo) {
      filePath = QDir(saveTo->folder).filePath(saveTo->fileName(answer.contentDisposition));
      file = std::make_unique<QSaveFile>(filePath);
      if (!file->open(QIODevice::WriteOnly) || !makeOwnerOnly(*file)) {
        writeFailure = filePath;
        stop();
      }
    } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > ServiceSession::kMaxAnswerBytes) {
      answer.tooLarge = true;
      stop();
    }
  };
  const auto drain = [&] {
    takeHead();
    if (!headSeen || stopped) return;
    while (reply->bytesAvailable() > 0) {
      const QByteArray chunk = reply->read(kReadChunk);
      if (chunk.isEmpty()) break;
      if (file) {
        if (file->write(chunk) != chunk.size()) {
          writeFailure = filePath;
          stop();
          return;
        }
      } else if (answer.bytes.size() + chunk.size() > ServiceSession::kMaxAnswerBytes) {
        answer.tooLarge = true;
        answer.bytes.clear();
        stop();
        return;
      } else {
        answer.bytes.append(chunk);
      }
    }
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, takeHead);
  QObject::connect(reply, &QIODevice::readyRead, &scope, drain);
  timer.start(limit.time);

  if (!reply->isFinished()) co_await signalled(reply, &QNetworkReply::finished);
  timer.stop();
  drain();

  if (!writeFailure.isEmpty()) throw FileError(QStringLiteral("Cannot write file: %1").arg(writeFailure));
  if (timedOut) throw ConnectivityError(limit.timeoutText);
  // A body too large to keep still comes with its status.
  if (answer.tooLarge && headSeen) co_return answer;
  if (!headSeen || isConnectivityFailure(reply->error()))
    throw ConnectivityError(connectivityText(reply->error()), mayHaveArrived(reply->error()));
  if (file) {
    if (!file->commit()) throw FileError(QStringLiteral("Cannot write file: %1").arg(filePath));
    answer.savedPath = filePath;
  }
  co_return answer;
}

QString encodePathSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString encodeQueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// ---------------------------------------------------------------------------------------------
// The client object

ServiceSession::ServiceSession() : _baseUrl(QStringLiteral(QV_SERVICE_BASE_URL)) {
  _network = new QNetworkAccessManager(this);
  // Redirects are not followed: the bearer token must not travel to another address, and only a
  // 200 answer counts as success.
  _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  clockMs = [clock] { return clock->elapsed(); };
}

void ServiceSession::setBaseUrl(const QString& origin) {
  _baseUrl = origin;
  while (_baseUrl.endsWith(QLatin1Char('/'))) _baseUrl.chop(1);
}

CredentialStore& ServiceSession::credentialStore() {
  if (!_store) _store = std::make_unique<KeychainCredentialStore>();
  return *_store;
}

void ServiceSession::setCredentialStore(std::unique_ptr<CredentialStore> store) { _store = std::move(store); }

void ServiceSession::resetState() {
  _token.reset();
  _userId.reset();
  _recovering = false;
  _registration.reset();
  _eventSentAt.clear();
  _eventTimes.clear();
  _reporting = 0;
  _network->clearConnectionCache();
  _tellAccount();
}

void ServiceSession::_holdToken(std::optional<QString> value) {
  if (value && !value->isEmpty()) _heldTokens.insert(*value);
  _token = std::move(value);
}

QString ServiceSession::_redact(QString text) const {
  QStringList tokens(_heldTokens.cbegin(), _heldTokens.cend());
  if (_token && !_token->isEmpty() && !_heldTokens.contains(*_token)) tokens.append(*_token);
  // Longer tokens first, so that one containing another is masked whole.
  std::sort(tokens.begin(), tokens.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& held : tokens) text.replace(held, QStringLiteral("[token]"));
  return text;
}

QList<QPair<QByteArray, QByteArray>> ServiceSession::_auth() const {
  // Before any registration has succeeded no token is held; the request then goes without one,
  // the service answers 401 and the recovery registers the device.
  if (!_token) return {};
  return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + _token->toUtf8()}};
}

// ---------------------------------------------------------------------------------------------
// Requests

QCoro::Task<HttpAnswer> ServiceSession::_exchange(HttpRequest request) {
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
  // Our own limit for the whole attempt: Qt's transfer time-out only limits idle periods.
  co_return co_await receiveAnswer(reply, {request.timeout, false, QStringLiteral("The request timed out")},
                                   std::move(request.saveTo));
}

QCoro::Task<HttpAnswer> ServiceSession::_jsonAttempt(QString method, QString path, std::optional<json::OrderedObject> body,
                                          std::chrono::milliseconds timeout, bool withAuth) {
  HttpRequest request;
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

QCoro::Task<HttpAnswer> ServiceSession::_guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt) {
  std::optional<HttpAnswer> answer;
  std::optional<bool> unanswered;  // whether the request may have arrived, when no answer came
  try {
    answer = co_await attempt();
  } catch (const ConnectivityError& error) { unanswered = error.mayHaveArrived; }
  if (unanswered) throw ApiException::network(Request::unnamed, *unanswered);
  co_return std::move(*answer);
}

QCoro::Task<QJsonValue> ServiceSession::_send(QString method, QString path, SendOptions options) {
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

  const std::optional<QString> sent = _token;
  HttpAnswer answer = co_await _guardNet(attempt);
  if (answer.status == 401 && options.withAuth && options.retry401) {
    if (co_await _afterRefusal(sent)) answer = co_await _guardNet(attempt);
  }

  if (answer.status == 200) {
    if (answer.tooLarge)
      throw JsonTypeError(QStringLiteral("The answer is larger than %1 MiB").arg(kMaxAnswerBytes >> 20));
    co_return decodeAnswer(answer);
  }

  const QJsonValue decoded = decodeAnswer(answer);
  std::optional<QString> detail = serverErrorMessage(decoded);
  if (detail) detail = _redact(*detail);
  std::optional<QJsonObject> errorBody;
  if (decoded.isObject()) errorBody = decoded.toObject();
  throw ApiException(options.request, answer.status, errorBody, detail);
}

QCoro::Task<QJsonValue> ServiceSession::_op(QString method, QString path, std::optional<json::OrderedObject> body,
                                 Request request, std::chrono::milliseconds timeout) {
  SendOptions options;
  options.jsonBody = std::move(body);
  options.timeout = timeout;
  options.request = request;
  co_return co_await _send(std::move(method), std::move(path), std::move(options));
}

QCoro::Task<bool> ServiceSession::_recoverAuth() {
  if (_recovering) co_return false;
  _recovering = true;
  bool failed = false;
  try {
    co_await credentialStore().remove(tokenKey());
    // The registration that follows is the device's anonymous identity, not the account whose token
    // was refused: the refused account's id must not stand for it (recordings made from now on
    // belong to the anonymous identity, and go with the account that signs in next). What was
    // answered on this computer stays, also when that registration waits for a later start.
    const std::optional<QString> refused = _userId;
    _dropIdentity();
    if (refused) prefs::replacedUserId.set(*refused);
    co_await init();
  } catch (...) { failed = true; }
  _recovering = false;
  co_return !failed && _token.has_value();
}

QCoro::Task<bool> ServiceSession::_afterRefusal(std::optional<QString> sent) {
  if (_token && _token != sent) co_return true;
  if (!sent) {
    // The stored token (if any) was not read yet: read it, or register where none is stored.
    try {
      co_await init();
    } catch (const ApiError&) {
      co_return false;
    } catch (const CredentialStoreError&) {
      co_return false;
    }
    co_return _token.has_value();
  }
  co_return co_await _recoverAuth();
}

QCoro::Task<> ServiceSession::_deleteUnlessGone(QString path, Request request) {
  try {
    co_await _op(QStringLiteral("DELETE"), path, std::nullopt, request);
  } catch (const ApiException& e) {
    if (e.kind != ErrorKind::notFound) throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Client events

void ServiceSession::reportClientEvent(QString kind, QString message, QJsonObject context) {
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

QCoro::Task<> ServiceSession::_sendClientEvent(QString kind, QString message, QJsonObject context) {
  try {
    const auto redact = [this](QString text) { return _redact(std::move(text)); };
    json::OrderedObject body{{QStringLiteral("kind"), _redact(kind)},
                             {QStringLiteral("message"), _redact(message)},
                             {QStringLiteral("context"), redactValue(redact, context)}};
    SendOptions options;
    options.jsonBody = std::move(body);
    co_await _send(QStringLiteral("POST"), QStringLiteral("/api/client-events"), std::move(options));
  } catch (...) {
    // Swallowed: a failing report is neither shown nor reported.
  }
}
