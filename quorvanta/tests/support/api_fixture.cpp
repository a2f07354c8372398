#include "tests/support/api_fixture.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace apitest {

std::unique_ptr<QTemporaryDir> ApiFixture::_dataDir;
std::unique_ptr<quorvanta::service::Service> ApiFixture::_service;

void ApiFixture::SetUpTestSuite() {
  if (_service) return;
  _dataDir = std::make_unique<QTemporaryDir>();
  quorvanta::service::ServiceOptions options;
  options.dataDir = _dataDir->path().toStdString();
  options.processingDelay = std::chrono::milliseconds(200);
  // The tests of one program sign the same few addresses in many times within minutes; the limit of
  // codes an address may ask for is the service's own tests' to check (a client's 429 is scripted).
  options.codeRequestsPerTenMinutes = 1000;
  _service = std::make_unique<quorvanta::service::Service>(options);
  _service->start();
}

void ApiFixture::TearDownTestSuite() {
  // The service stays up for the whole program; it stops when the program ends.
}

namespace {
// Marks a request still under way from an earlier test (one held by a server that never answers):
// no wait of this test is for its answer.
constexpr char kEarlierTest[] = "qvEarlierTest";
}  // namespace

void ApiFixture::SetUp() {
  for (QNetworkReply* reply : api().session().findChild<QNetworkAccessManager*>()->findChildren<QNetworkReply*>())
    reply->setProperty(kEarlierTest, true);
  Prefs::useTemporaryFile();
  svc().clearScripts();
  svc().clearRequests();
  Api& client = api();
  client.resetState();
  client.session().setBaseUrl(QString::fromStdString(svc().baseUrl()));
  auto memory = std::make_unique<InMemoryCredentialStore>();
  _store = memory.get();
  client.session().setCredentialStore(std::move(memory));
  deviceTimeZone.reset();
}

void ApiFixture::TearDown() {
  svc().clearScripts();
  deviceTimeZone.reset();
}

void ApiFixture::registerDevice() {
  const auto outcome = run(api().session().init());
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);
  ASSERT_TRUE(api().session().token().has_value());
  svc().clearRequests();
}

std::vector<quorvanta::service::LoggedRequest> ApiFixture::logged(std::string_view method,
                                                                  std::string_view path) const {
  std::vector<quorvanta::service::LoggedRequest> out;
  for (auto& request : svc().requests()) {
    const bool methodOk = method == "*" || request.method == method;
    bool pathOk;
    if (!path.empty() && path.back() == '*')
      pathOk = request.path.rfind(path.substr(0, path.size() - 1), 0) == 0;
    else
      pathOk = request.path == path;
    if (methodOk && pathOk) out.push_back(request);
  }
  return out;
}

std::string describe(const std::exception_ptr& error) {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return "ApiException(" + errorText(e).toStdString() + ", " +
           (e.statusCode ? std::to_string(*e.statusCode) : std::string("no status")) + ")";
  } catch (const std::exception& e) { return std::string("error: ") + e.what(); }
  return "unknown error";
}

Answers::Answers(QString method, QString path) {
  auto* network = Api::instance().session().findChild<QNetworkAccessManager*>();
  Q_ASSERT(network);
  static const QHash<QNetworkAccessManager::Operation, QString> verbs{
      {QNetworkAccessManager::GetOperation, QStringLiteral("GET")},
      {QNetworkAccessManager::PostOperation, QStringLiteral("POST")},
      {QNetworkAccessManager::PutOperation, QStringLiteral("PUT")},
      {QNetworkAccessManager::DeleteOperation, QStringLiteral("DELETE")},
      {QNetworkAccessManager::HeadOperation, QStringLiteral("HEAD")}};
  _connection = QObject::connect(network, &QNetworkAccessManager::finished, [this, method, path](QNetworkReply* reply) {
    QString verb = verbs.value(reply->operation());
    if (reply->operation() == QNetworkAccessManager::CustomOperation)
      verb = QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    if (method != QLatin1String("*") && verb != method) return;
    const QString got = reply->url().path();
    if (path.endsWith(QLatin1Char('*')) ? !got.startsWith(path.chopped(1)) : got != path) return;
    ++_count;
  });
}

bool waitUntilClientIdle(int timeoutMs) {
  auto* network = Api::instance().session().findChild<QNetworkAccessManager*>();
  const auto running = [network] {
    QStringList urls;
    for (const QNetworkReply* reply : network->findChildren<QNetworkReply*>())
      if (reply->isRunning() && !reply->property(kEarlierTest).toBool()) urls << reply->url().path();
    return urls;
  };
  // Idle once what was queued has run (a continuation may send the next request) and no reply runs.
  const bool idle = qvtest::waitUntil(
      [&] {
        qvtest::runQueued();
        return running().isEmpty();
      },
      timeoutMs);
  if (!idle) ADD_FAILURE() << "still waiting for answers: " << running().join(QStringLiteral(", ")).toStdString();
  return idle;
}

Answers::~Answers() { QObject::disconnect(_connection); }

bool Answers::waitFor(int n, int timeoutMs) const {
  const bool came = qvtest::waitUntil([&] { return _count >= n; }, timeoutMs);
  qvtest::runQueued();
  return came;
}

}  // namespace apitest
