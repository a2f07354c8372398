#include "tests/support/api_fixture.h"

namespace apitest {

std::unique_ptr<QTemporaryDir> ApiFixture::_dataDir;
std::unique_ptr<quorvanta::service::Service> ApiFixture::_service;

void ApiFixture::SetUpTestSuite() {
  if (_service) return;
  _dataDir = std::make_unique<QTemporaryDir>();
  quorvanta::service::ServiceOptions options;
  options.dataDir = _dataDir->path().toStdString();
  options.processingDelay = std::chrono::milliseconds(200);
  _service = std::make_unique<quorvanta::service::Service>(options);
  _service->start();
}

void ApiFixture::TearDownTestSuite() {
  // The service stays up for the whole program; it stops when the program ends.
}

void ApiFixture::SetUp() {
  Prefs::useTemporaryFile();
  svc().clearScripts();
  svc().clearRequests();
  Api& client = api();
  client.resetState();
  client.setBaseUrl(QString::fromStdString(svc().baseUrl()));
  auto memory = std::make_unique<InMemoryCredentialStore>();
  _store = memory.get();
  client.setCredentialStore(std::move(memory));
  deviceTimeZone.reset();
}

void ApiFixture::TearDown() {
  svc().clearScripts();
  deviceTimeZone.reset();
}

void ApiFixture::registerDevice() {
  const auto outcome = run(api().init());
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);
  ASSERT_TRUE(api().token.has_value());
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

}  // namespace apitest
