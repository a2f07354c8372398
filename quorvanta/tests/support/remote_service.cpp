// quorvanta::service::Service for test programs that cannot hold the service in-process (the
// Windows build, under wine): the same interface, served by a quorvanta-service program that the
// test run started with its scripting routes (--admin). The program's address and admin secret
// are in the file named by QV_SERVICE_ENDPOINT: the port on the first line, the secret on the
// second (tools/service_fixture.py writes it).
//
// Every call is one blocking HTTP request to 127.0.0.1, without an event loop, as the in-process
// object answers at once. A call that cannot reach the service throws std::runtime_error.
#include <quorvanta_service/service.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "test_time.h"

namespace quorvanta::service {

namespace {

// The limit of each step of a call (connecting, sending, each read of the answer), scaled as
// every deadline of the tests is.
int stepLimitMs() { return qvtest::scaled(10000); }

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one. The casts matter because tolower is undefined for a negative char.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool methodMatches(std::string_view pattern, std::string_view method) {
  return pattern == "*" || equalsIgnoreCase(pattern, method);
}

bool pathMatches(std::string_view pattern, std::string_view path) {
  if (!pattern.empty() && pattern.back() == '*') {
    pattern.remove_suffix(1);
    return path.substr(0, pattern.size()) == pattern;
  }
  return pattern == path;
}

// A value that is not a JSON string, such as null, a number or a missing key, comes out as an
// empty string.
std::string text(const QJsonValue& v) { return v.toString().toStdString(); }

// Each header is a two-element array of name and value, so order and repeated names survive. An
// element that is missing reads as empty text.
HeaderList headersFrom(const QJsonValue& v) {
  HeaderList out;
  for (const auto& h : v.toArray()) {
    const auto pair = h.toArray();
    out.emplace_back(text(pair.at(0)), text(pair.at(1)));
  }
  return out;
}

// The inverse of headersFrom. It writes an array of pairs because a JSON object would hold a
// repeated name only once.
QJsonArray headersJson(const HeaderList& headers) {
  QJsonArray out;
  for (const auto& [k, v] : headers)
    out.append(QJsonArray{QString::fromStdString(k), QString::fromStdString(v)});
  return out;
}

// A body that is not a JSON object makes json() return an empty one, so lookups in it yield
// missing values instead of failing.
struct Answer {
  int status = 0;
  QByteArray body;
  QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

}  // namespace

// A port of 0 marks the service as not running: start() sets it, stop() puts it back to 0 and
// call() refuses to work while it is 0. The secret stays readable after a stop.
struct Service::Impl {
  ServiceOptions options;
  int port = 0;
  std::string secret;

  // One request to a scripting route; the connection closes after the answer.
  Answer call(const char* method, const QString& pathAndQuery, const QJsonObject& body = {}) const {
    if (port == 0) throw std::runtime_error("the service is not running");
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(stepLimitMs()))
      throw std::runtime_error("cannot reach the service: " + socket.errorString().toStdString());
    // Anything but a GET carries a body, even if the caller gave none: the default empty object
    // goes out as "{}" with a length of 2.
    const QByteArray content = QString::fromUtf8(method) == QLatin1String("GET")
                                   ? QByteArray()
                                   : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray request = QByteArray(method) + ' ' + pathAndQuery.toUtf8() + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    request += "X-Admin-Secret: " + QByteArray::fromStdString(secret) + "\r\n";
    // The read loop below takes the closed connection as the end of the answer and looks at no
    // length header, so it relies on this line.
    request += "Connection: close\r\n";
    if (!content.isEmpty() || QByteArray(method) != "GET") {
      request += "Content-Type: application/json\r\n";
      request += "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
    }
    request += "\r\n" + content;
    socket.write(request);
    if (!socket.waitForBytesWritten(stepLimitMs()))
      throw std::runtime_error("the service took no request: " + socket.errorString().toStdString());
    QByteArray raw;
    // The limit applies to each wait for more bytes, not to the whole answer, so a long answer may
    // take longer in total.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(stepLimitMs()))
      raw += socket.readAll();
    // Bytes that arrive together with the close are still buffered when the state is no longer
    // connected, and the loop then ends without reading them.
    raw += socket.readAll();
    const qsizetype end = raw.indexOf("\r\n\r\n");
    // "HTTP/1.1 200 OK" splits into three parts and the second is the status. One that is not a
    // number turns into 0, which fails every check for 200.
    const QList<QByteArray> statusLine = raw.left(raw.indexOf("\r\n")).split(' ');
    if (end < 0 || statusLine.size() < 2) throw std::runtime_error("no answer from the service");
    // The 4 skips the blank line that ends the head, "\r\n\r\n".
    return Answer{statusLine.at(1).toInt(), raw.mid(end + 4)};
  }

  // Any status other than 200 throws with the service's own answer in the message, so a script
  // that was not accepted fails the test where it was set up.
  void post(const char* route, const QJsonObject& body) const {
    const Answer a = call("POST", QStringLiteral("/__admin/") + QLatin1String(route), body);
    if (a.status != 200)
      throw std::runtime_error(std::string("the service refused ") + route + ": " + a.body.toStdString());
  }

  QJsonObject get(const char* route) const {
    const Answer a = call("GET", QStringLiteral("/__admin/") + QLatin1String(route));
    if (a.status != 200)
      throw std::runtime_error(std::string("the service refused ") + route + ": " + a.body.toStdString());
    return a.json();
  }

  // The kind is also the route, so "delay" is posted to /__admin/delay. The rule comes in by value
  // holding only the fields special to its kind, and the three common ones are added to that copy.
  void addRule(const char* kind, std::string method, std::string path, int times, QJsonObject rule) const {
    rule.insert(QStringLiteral("method"), QString::fromStdString(method));
    rule.insert(QStringLiteral("path"), QString::fromStdString(path));
    rule.insert(QStringLiteral("times"), times);
    post(kind, rule);
  }
};

// The first match wins. A missing header and an empty one both give an empty string; hasHeader()
// tells them apart.
std::string LoggedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (equalsIgnoreCase(k, name)) return v;
  return {};
}

bool LoggedRequest::hasHeader(std::string_view name) const { return headerCount(name) > 0; }

std::size_t LoggedRequest::headerCount(std::string_view name) const {
  return std::size_t(std::count_if(headers.begin(), headers.end(),
                                   [&](const auto& h) { return equalsIgnoreCase(h.first, name); }));
}

std::string UploadPart::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (equalsIgnoreCase(k, name)) return v;
  return {};
}

// Nothing is contacted here; the options wait until start() applies them.
Service::Service(ServiceOptions options) : d(std::make_unique<Impl>()) { d->options = std::move(options); }

Service::~Service() { stop(); }

// The requested port is ignored, since the endpoint file decides it. A repeated call returns the
// known port and leaves scripts and logged requests as they are.
int Service::start(int) {
  if (d->port != 0) return d->port;
  const QString endpoint = qEnvironmentVariable("QV_SERVICE_ENDPOINT");
  QFile file(endpoint);
  if (endpoint.isEmpty() || !file.open(QIODevice::ReadOnly))
    throw std::runtime_error("no running service: QV_SERVICE_ENDPOINT names no readable file");
  // A file of "8123\nabc\n" splits into "8123", "abc" and an empty part. Trimming also removes the
  // carriage return of a Windows line end.
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.size() < 2 || lines.at(0).trimmed().toInt() <= 0)
    throw std::runtime_error("the service's endpoint file has no port and secret");
  // Port and secret have to be in place before the calls below, which go through call() and need
  // both.
  d->port = lines.at(0).trimmed().toInt();
  d->secret = lines.at(1).trimmed().toStdString();
  // The service is shared by the whole test program, as an in-process one would be: it starts from
  // no scripts, no logged requests and this object's processing delay.
  clearScripts();
  clearRequests();
  setProcessingDelay(d->options.processingDelay);
  return d->port;
}

void Service::stop() {
  // The program belongs to the test run, which ends it; only this object's scripts go. A delayed
  // request is answered once its rules are gone only after its delay, unlike in-process.
  if (d->port == 0) return;
  // The destructor runs this too, and an exception leaving a destructor would end the test
  // program. The service may also have gone already, and then there is nothing left to clear.
  try {
    clearScripts();
  } catch (const std::exception&) {
  }
  // Reset only after the clearing, because call() throws once the port is 0.
  d->port = 0;
}

bool Service::running() const { return d->port != 0; }
int Service::port() const { return d->port; }
std::string Service::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d->port); }
std::string Service::adminSecret() const { return d->secret; }

std::optional<std::string> Service::lastOtpCode(const std::string& email) const {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("email"), QString::fromStdString(email));
  // Full encoding keeps spaces and non-ASCII characters of the address out of the request line.
  const Answer a = d->call("GET", QStringLiteral("/__admin/otp?") + query.toString(QUrl::FullyEncoded));
  // A refusal means there is no code, so it does not throw as get() would. A service that cannot
  // be reached still throws.
  if (a.status != 200) return std::nullopt;
  return text(a.json().value(QStringLiteral("code")));
}

// Every call fetches the whole log again, so the result is a snapshot that later requests do not
// change.
std::vector<LoggedRequest> Service::requests() const {
  std::vector<LoggedRequest> out;
  for (const auto& v : d->get("requests").value(QStringLiteral("requests")).toArray()) {
    const auto o = v.toObject();
    LoggedRequest r;
    r.method = text(o.value(QStringLiteral("method")));
    r.target = text(o.value(QStringLiteral("target")));
    // "/a?x=1" gives the path "/a" and the query "x=1". Without a question mark q is npos, and
    // npos + 1 wraps round to 0, so the query needs its own case or it would be the whole target.
    const auto q = r.target.find('?');
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
    r.headers = headersFrom(o.value(QStringLiteral("headers")));
    // The base64 form is preferred when it is there, since it can carry bytes that are not valid
    // text; otherwise the plain text body is used.
    const QJsonValue bytes = o.value(QStringLiteral("body_base64"));
    r.body = bytes.isString() ? QByteArray::fromBase64(bytes.toString().toLatin1()).toStdString()
                              : text(o.value(QStringLiteral("body")));
    r.bodySize = std::uint64_t(o.value(QStringLiteral("body_size")).toDouble());
    r.status = o.value(QStringLiteral("status")).toInt();
    out.push_back(std::move(r));
  }
  return out;
}

// Matching is done here, on a freshly fetched log, walking from its end so that the last entry
// that fits is returned.
std::optional<LoggedRequest> Service::lastRequest(std::string_view method, std::string_view path) const {
  const auto all = requests();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (methodMatches(method, it->method) && (path == "*" || pathMatches(path, it->path))) return *it;
  }
  return std::nullopt;
}

void Service::clearRequests() {
  const Answer a = d->call("DELETE", QStringLiteral("/__admin/requests"));
  if (a.status != 200) throw std::runtime_error("the service kept its request log");
}

std::optional<UploadRecord> Service::lastUpload() const {
  const auto o = d->get("upload").value(QStringLiteral("upload")).toObject();
  // A null or missing "upload" also converts to an empty object, so both mean that there is no
  // upload to report.
  if (o.isEmpty()) return std::nullopt;
  UploadRecord r;
  r.meetingId = text(o.value(QStringLiteral("meeting_id")));
  r.contentType = text(o.value(QStringLiteral("content_type")));
  // Only an explicit null leaves the length unset. A key that is left out is undefined, not null,
  // and would be read as 0.
  if (!o.value(QStringLiteral("content_length")).isNull())
    r.contentLength = std::uint64_t(o.value(QStringLiteral("content_length")).toDouble());
  r.bytesReceived = std::uint64_t(o.value(QStringLiteral("bytes_received")).toDouble());
  for (const auto& v : o.value(QStringLiteral("parts")).toArray()) {
    const auto p = v.toObject();
    UploadPart part;
    part.name = text(p.value(QStringLiteral("name")));
    // A null leaves the file name unset, while an empty name is stored as an empty string, so a
    // test can tell the two apart.
    if (!p.value(QStringLiteral("filename")).isNull()) part.filename = text(p.value(QStringLiteral("filename")));
    part.headers = headersFrom(p.value(QStringLiteral("headers")));
    part.value = text(p.value(QStringLiteral("value")));
    part.size = std::uint64_t(p.value(QStringLiteral("size")).toDouble());
    part.storedAt = text(p.value(QStringLiteral("stored_at")));
    r.parts.push_back(std::move(part));
  }
  return r;
}

std::vector<std::string> Service::logLines() const {
  std::vector<std::string> out;
  for (const auto& v : d->get("log").value(QStringLiteral("lines")).toArray()) out.push_back(text(v));
  return out;
}

void Service::forceResponse(std::string method, std::string path, int status, std::string body, int times,
                            std::string contentType) {
  forceResponseWithHeaders(std::move(method), std::move(path), status, std::move(body), {}, times,
                           std::move(contentType));
}

// The body travels as a JSON string by way of QString, so it has to be valid UTF-8; other bytes
// would not arrive unchanged.
void Service::forceResponseWithHeaders(std::string method, std::string path, int status, std::string body,
                                       HeaderList headers, int times, std::string contentType) {
  d->addRule("force", std::move(method), std::move(path), times,
             QJsonObject{{QStringLiteral("status"), status},
                         {QStringLiteral("body"), QString::fromStdString(body)},
                         {QStringLiteral("content_type"), QString::fromStdString(contentType)},
                         {QStringLiteral("headers"), headersJson(headers)}});
}

// The delay is sent as whole milliseconds, so a test passing two seconds sends 2000.
void Service::delay(std::string method, std::string path, std::chrono::milliseconds delay, int times) {
  d->addRule("delay", std::move(method), std::move(path), times,
             QJsonObject{{QStringLiteral("ms"), qint64(delay.count())}});
}

void Service::drop(std::string method, std::string path, int times) {
  d->addRule("drop", std::move(method), std::move(path), times, {});
}

void Service::clearScripts() { d->post("clear", {}); }

// The value lives in the shared program and stop() does not reset it; the next start() overwrites
// it with its own option.
void Service::setProcessingDelay(std::chrono::milliseconds delay) {
  d->post("processing-delay", QJsonObject{{QStringLiteral("ms"), qint64(delay.count())}});
}

void Service::finishProcessing() { d->post("finish-processing", {}); }

void Service::revokeAllTokens() { d->post("revoke-tokens", {}); }

// Validity is just the lookup below having an answer; the id itself is not looked at.
bool Service::tokenValid(const std::string& token) const { return userIdForToken(token).has_value(); }

// Any status but 200 counts as an unknown token and gives no value, while a connection failure
// throws from call().
std::optional<std::string> Service::userIdForToken(const std::string& token) const {
  const Answer a = d->call("POST", QStringLiteral("/__admin/token"),
                           QJsonObject{{QStringLiteral("token"), QString::fromStdString(token)}});
  if (a.status != 200) return std::nullopt;
  return text(a.json().value(QStringLiteral("user_id")));
}

}  // namespace quorvanta::service
