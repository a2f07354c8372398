// The transport of the service client: status and body handling, the token recovery, time-outs,
// connectivity failures, the exact headers and bodies, and client events.

#include "tests/api/api_test_peer.h"
#include "tests/api/streaming_server.h"
#include "tests/support/api_fixture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTcpServer>

using namespace apitest;
using quorvanta::service::LoggedRequest;

namespace {

QJsonValue parse(const char* text) {
  return json::decode(QByteArray(text)).value_or(QJsonValue(QJsonValue::Undefined));
}

struct StatusCase {
  const char* name;
  int status;
  const char* body;
  Request request;  // with a text of its own for 429, and its own failure text
  // expected
  QString message;
  bool bodyKept;
};

}  // namespace

class StatusTable : public ApiFixture, public ::testing::WithParamInterface<StatusCase> {};

// (status, body, request) → (text shown, status, body)
TEST_P(StatusTable, ChoosesMessageStatusAndBody) {
  const StatusCase& c = GetParam();
  svc().forceResponse("GET", "/api/probe", c.status, c.body, 1);
  SendOptions options;
  options.withAuth = false;
  options.request = c.request;
  const auto outcome = run(ApiTestPeer::send("GET", "/api/probe", options));
  const ApiException e = apiError(outcome);
  EXPECT_EQ(errorText(e), c.message);
  EXPECT_EQ(e.statusCode, std::optional<int>(c.status));
  ASSERT_EQ(e.body.has_value(), c.bodyKept);
  if (c.bodyKept) { EXPECT_EQ(QJsonValue(*e.body), parse(c.body)); }
}

INSTANTIATE_TEST_SUITE_P(
    Api, StatusTable,
    ::testing::Values(
        StatusCase{"NoContentIsAFailure", 204, "", Request::loadMeetings, systemL10n()->couldNotLoadMeetings(), false},
        StatusCase{"CreatedIsAFailure",
                   201,
                   R"({"id":"m1"})",
                   Request::loadMeetings,
                   systemL10n()->couldNotLoadMeetings(),
                   true},
        StatusCase{"StatusTextWinsOverServiceText", 429, R"({"error":"Slow down"})", Request::askAcrossMeetings, systemL10n()->tooManyQuestions(), true},
        StatusCase{"StatusTextWithoutServiceText", 429, R"({})", Request::askAcrossMeetings, systemL10n()->tooManyQuestions(), true},
        StatusCase{"ServiceTextWithoutStatusText",
                   429,
                   R"({"error":"Slow down"})",
                   Request::loadMeetings,
                   QStringLiteral("Slow down"),
                   true},
        StatusCase{"BlankServiceTextFallsBack",
                   500,
                   R"({"error":"   "})",
                   Request::loadMeetings,
                   systemL10n()->couldNotLoadMeetings(),
                   true},
        StatusCase{"ServiceTextKeptUntrimmed",
                   500,
                   R"({"error":" Disk full "})",
                   Request::loadMeetings,
                   QStringLiteral(" Disk full "),
                   true},
        StatusCase{"NonTextErrorFallsBack",
                   500,
                   R"({"error":42})",
                   Request::loadMeetings,
                   systemL10n()->couldNotLoadMeetings(),
                   true},
        StatusCase{"ListBodyIsNotKept",
                   500,
                   R"([{"error":"x"}])",
                   Request::loadMeetings,
                   systemL10n()->couldNotLoadMeetings(),
                   false},
        StatusCase{"InvalidJsonBody",
                   502,
                   "<html>Bad gateway</html>",
                   Request::loadMeetings,
                   systemL10n()->couldNotLoadMeetings(),
                   false},
        StatusCase{"BadRequestWithServiceText",
                   400,
                   R"({"error":"Bad email"})",
                   Request::loadMeetings,
                   QStringLiteral("Bad email"),
                   true},
        StatusCase{"NotFoundWithoutBody", 404, "", Request::loadMeetings, systemL10n()->couldNotLoadMeetings(), false},
        StatusCase{"NoFallbackGivesGenericText", 500, "", Request::unnamed, systemL10n()->somethingWentWrong(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiFixture, SuccessReturnsTheDecodedValueOfAnyKind) {
  struct Case {
    const char* body;
    const char* contentType;
    QJsonValue expected;
  };
  const Case cases[] = {
      {R"({"a":[1,2]})", "application/json", parse(R"({"a":[1,2]})")},
      {"[1,\"x\"]", "application/json", parse("[1,\"x\"]")},
      {"\"ok\"", "application/json", QJsonValue(QStringLiteral("ok"))},
      {"42", "application/json", QJsonValue(42)},
      {"true", "application/json", QJsonValue(true)},
      {"null", "application/json", QJsonValue(QJsonValue::Null)},
      {"", "application/json", QJsonValue(QJsonValue::Undefined)},
      {"not json", "text/plain", QJsonValue(QJsonValue::Undefined)},
      // Character sets: JSON without one is UTF-8; other types without one are ISO-8859-1.
      {"\"caf\xc3\xa9\"", "application/json", QJsonValue(QStringLiteral("café"))},
      {"\"caf\xe9\"", "text/plain", QJsonValue(QStringLiteral("café"))},
      {"\"caf\xc3\xa9\"", "text/plain; charset=utf-8", QJsonValue(QStringLiteral("café"))},
      // A UTF-8 byte-order mark is not part of the value.
      {"\xef\xbb\xbf{\"a\":\"caf\xc3\xa9\"}", "application/json", parse(R"({"a":"café"})")},
  };
  for (const Case& c : cases) {
    svc().forceResponse("GET", "/api/probe", 200, c.body, 1, c.contentType);
    SendOptions options;
    options.withAuth = false;
    const auto outcome = run(ApiTestPeer::send("GET", "/api/probe", options));
    ASSERT_TRUE(outcome.ok()) << c.body << ": " << describe(outcome.error);
    EXPECT_EQ(*outcome.value, c.expected) << c.body;
  }
}

TEST_F(ApiFixture, UnknownMethodFailsBeforeSending) {
  const auto outcome = run(ApiTestPeer::send("HEAD", "/api/me"));
  ASSERT_TRUE(outcome.error);
  EXPECT_THROW(std::rethrow_exception(outcome.error), std::invalid_argument);
  EXPECT_TRUE(svc().requests().empty());
}

TEST_F(ApiFixture, ExactHeadersAndBodies) {
  registerDevice();
  const QByteArray bearer = "Bearer " + api().session().token()->toUtf8();

  // A body: token, then JSON content type (no charset); no time zone while it is unknown.
  SendOptions withBody;
  withBody.jsonBody = json::OrderedObject{{"z", 1}, {"a", QJsonValue::Null}, {"name", "Zoë"}};
  ASSERT_TRUE(run(ApiTestPeer::send("PATCH", "/api/me", withBody)).finished);
  LoggedRequest r = *svc().lastRequest("PATCH", "/api/me");
  EXPECT_EQ(r.header("Authorization"), bearer.toStdString());
  EXPECT_EQ(r.headerCount("Authorization"), 1u);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.headerCount("Content-Type"), 1u);
  EXPECT_FALSE(r.hasHeader("X-Timezone"));
  EXPECT_EQ(r.body, "{\"z\":1,\"a\":null,\"name\":\"Zo\xc3\xab\"}");

  // Without a body: no Content-Type, for GET and for a POST alike; the time zone once known.
  deviceTimeZone = QStringLiteral("Europe/Berlin");
  ASSERT_TRUE(run(ApiTestPeer::send("GET", "/api/me")).ok());
  r = *svc().lastRequest("GET", "/api/me");
  EXPECT_FALSE(r.hasHeader("Content-Type"));
  EXPECT_EQ(r.header("X-Timezone"), "Europe/Berlin");
  EXPECT_EQ(r.headerCount("X-Timezone"), 1u);
  EXPECT_EQ(r.bodySize, 0u);

  svc().forceResponse("POST", "/api/probe", 200, "{}", 1);
  ASSERT_TRUE(run(ApiTestPeer::send("POST", "/api/probe")).ok());
  r = *svc().lastRequest("POST", "/api/probe");
  EXPECT_FALSE(r.hasHeader("Content-Type"));
  EXPECT_EQ(r.bodySize, 0u);

  // GET and DELETE never carry a body, even when one is given.
  svc().forceResponse("DELETE", "/api/probe", 200, "{}", 1);
  SendOptions ignored;
  ignored.jsonBody = json::OrderedObject{{"x", 1}};
  ASSERT_TRUE(run(ApiTestPeer::send("DELETE", "/api/probe", ignored)).ok());
  r = *svc().lastRequest("DELETE", "/api/probe");
  EXPECT_FALSE(r.hasHeader("Content-Type"));
  EXPECT_EQ(r.bodySize, 0u);

  // Without auth: neither the token nor the time zone.
  SendOptions anonymous;
  anonymous.withAuth = false;
  ASSERT_TRUE(run(ApiTestPeer::send("GET", "/api/templates", anonymous)).ok());
  r = *svc().lastRequest("GET", "/api/templates");
  EXPECT_FALSE(r.hasHeader("Authorization"));
  EXPECT_FALSE(r.hasHeader("X-Timezone"));
}

TEST_F(ApiFixture, Rejected401RegistersAgainWithTheStoredDeviceAndRepeatsOnce) {
  registerDevice();
  const QString oldToken = *api().session().token();
  const QString deviceId = Prefs::getString("device_id");
  svc().revokeAllTokens();

  const auto outcome = run(api().account().getMe());
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);

  const auto requests = svc().requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/api/me");
  EXPECT_EQ(requests[0].status, 401);
  EXPECT_EQ(requests[1].path, "/api/register");
  const QJsonObject registration = parse(requests[1].body.c_str()).toObject();
  EXPECT_EQ(registration.value("device_id").toString(), deviceId);
  EXPECT_EQ(requests[2].path, "/api/me");
  EXPECT_EQ(requests[2].status, 200);
  ASSERT_TRUE(api().session().token());
  EXPECT_NE(*api().session().token(), oldToken);
  EXPECT_EQ(requests[2].header("Authorization"), "Bearer " + api().session().token()->toStdString());
  EXPECT_EQ(store().values.value("token"), *api().session().token());
  EXPECT_FALSE(api().session().recovering());
}

TEST_F(ApiFixture, ARequestSentBeforeTheStoredTokenWasReadKeepsTheIdentity) {
  // A report (a toolkit warning at start) goes out before init() has read the stored token: the
  // 401 reads it and the request goes again with it; nothing is deleted or registered anew.
  registerDevice();
  const QString stored = *api().session().token();
  ApiTestPeer::setToken(std::nullopt);
  const auto outcome = run(api().account().getMe());
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);
  const auto requests = svc().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].status, 401);
  EXPECT_FALSE(requests[0].hasHeader("Authorization"));
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + stored.toStdString());
  EXPECT_EQ(api().session().token(), std::optional<QString>(stored));
  EXPECT_EQ(store().values.value("token"), stored);
}

TEST_F(ApiFixture, SecondRejectionAfterRecoveryFailsWith401) {
  registerDevice();
  svc().forceResponse("GET", "/api/me", 401, R"({"error":"expired"})", 2);
  const auto outcome = run(api().account().getMe());
  const ApiException e = apiError(outcome);
  EXPECT_EQ(e.statusCode, std::optional<int>(401));
  EXPECT_EQ(errorText(e), QStringLiteral("expired"));
  EXPECT_EQ(logged("POST", "/api/register").size(), 1u);
  EXPECT_EQ(logged("GET", "/api/me").size(), 2u);
}

TEST_F(ApiFixture, RequestsThatMustNotRecover) {
  registerDevice();
  // Without auth, and with retry401 off, a 401 fails at once.
  svc().forceResponse("*", "/api/probe", 401, "{}", 2);
  SendOptions anonymous;
  anonymous.withAuth = false;
  EXPECT_EQ(apiError(run(ApiTestPeer::send("GET", "/api/probe", anonymous))).statusCode, 401);
  SendOptions noRetry;
  noRetry.retry401 = false;
  EXPECT_EQ(apiError(run(ApiTestPeer::send("GET", "/api/probe", noRetry))).statusCode, 401);
  EXPECT_TRUE(logged("POST", "/api/register").empty());
}

TEST_F(ApiFixture, TwoRejectionsAtOnceRunOneRecovery) {
  registerDevice();
  svc().revokeAllTokens();
  // The registration takes a while, so that the second 401 arrives while it runs.
  svc().delay("POST", "/api/register", std::chrono::milliseconds(400), 1);
  Running first(api().account().getMe());
  Running second(api().account().getMe());
  const auto& a = first.wait();
  const auto& b = second.wait();
  ASSERT_TRUE(a.finished && b.finished);
  EXPECT_EQ(logged("POST", "/api/register").size(), 1u);
  EXPECT_EQ(int(a.ok()) + int(b.ok()), 1) << describe(a.error) << " / " << describe(b.error);
  const auto& failed = a.ok() ? b : a;
  EXPECT_EQ(apiError(failed).statusCode, 401);
  EXPECT_FALSE(api().session().recovering());
}

TEST_F(ApiFixture, ConnectivityFailuresBecomeNetworkErrorWithoutStatus) {
  registerDevice();
  // A hang: the whole answer must arrive within the attempt's limit.
  svc().delay("GET", "/api/me", std::chrono::seconds(20), 1);
  SendOptions shortLimit;
  shortLimit.timeout = std::chrono::milliseconds(300);
  QElapsedTimer clock;
  clock.start();
  ApiException e = apiError(run(ApiTestPeer::send("GET", "/api/me", shortLimit)));
  EXPECT_LT(clock.elapsed(), qvtest::scaled(5000));
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  EXPECT_FALSE(e.statusCode);
  EXPECT_FALSE(e.body);

  // A connection dropped without an answer.
  svc().drop("GET", "/api/me", -1);
  e = apiError(run(api().account().getMe()));
  svc().clearScripts();
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  EXPECT_FALSE(e.statusCode);

  // Nobody listening.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  api().session().setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
  e = apiError(run(api().account().getMe()));
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  EXPECT_FALSE(e.statusCode);
}

TEST_F(ApiFixture, GuardPassesOtherErrorsThrough) {
  const auto outcome = run(ApiTestPeer::guardNet([]() -> QCoro::Task<HttpAnswer> {
    throw JsonTypeError(QStringLiteral("bad shape"));
    co_return HttpAnswer{};
  }));
  ASSERT_TRUE(outcome.error);
  EXPECT_THROW(std::rethrow_exception(outcome.error), JsonTypeError);
}

// What the service no longer has counts as deleted; a refusal and a lost connection are failures.
TEST_F(ApiFixture, DeleteUnlessGone) {
  registerDevice();
  const auto remove = [] { return run(ApiTestPeer::deleteUnlessGone("/api/teams/t1", Request::deleteItem)); };
  svc().forceResponse("DELETE", "/api/teams/t1", 404, R"({"error":"gone"})", 1);
  EXPECT_TRUE(remove().ok());
  svc().forceResponse("DELETE", "/api/teams/t1", 403, R"({"error":"no"})", 1);
  EXPECT_EQ(errorText(apiError(remove())), "no");
  svc().forceResponse("DELETE", "/api/teams/t1", 500, "{}", 1);
  EXPECT_EQ(errorText(apiError(remove())), systemL10n()->couldNotDeleteTryAgain());
  svc().drop("DELETE", "/api/teams/t1", -1);
  const ApiException e = apiError(remove());
  svc().clearScripts();
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
}

TEST_F(ApiFixture, ClientEventsAreSpacedRedactedAndNeverReportThemselves) {
  registerDevice();
  qint64 now = 1'000'000;
  // The client outlives the test: its clock goes back before `now` goes out of scope.
  const auto restoreClock = qScopeGuard([clock = api().session().clockMs] { Api::instance().session().clockMs = clock; });
  api().session().clockMs = [&now] { return now; };
  const QString token = *api().session().token();
  auto sent = [this] { return logged("POST", "/api/client-events"); };
  // The events a report sends leave at once; once the awaited count has arrived and the client has
  // nothing more under way, any that should not have gone has arrived too.
  auto arrived = [&](size_t expected) {
    qvtest::waitUntil([&] { return sent().size() >= expected; });
    EXPECT_TRUE(apitest::waitUntilClientIdle());
  };

  api().session().reportClientEvent("zone_error", "boom " + token, {{"stack", "at " + token}, {"platform", "windows"}});
  api().session().reportClientEvent("zone_error", "boom " + token, {{"stack", "again"}});  // same: dropped
  api().session().reportClientEvent("zone_error", "other", {});
  arrived(2);
  auto events = sent();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) EXPECT_EQ(e.body.find(token.toStdString()), std::string::npos);
  // The two events travel at once; find the first one by its text.
  QJsonObject first;
  for (const auto& e : events) {
    const QJsonObject event = parse(e.body.c_str()).toObject();
    if (event.value("message").toString().startsWith("boom")) first = event;
  }
  EXPECT_EQ(first.value("kind").toString(), QStringLiteral("zone_error"));
  EXPECT_EQ(first.value("message").toString(), QStringLiteral("boom [token]"));
  EXPECT_EQ(first.value("context").toObject().value("platform").toString(), QStringLiteral("windows"));

  now += 61'000;  // a minute later the same event may go again
  api().session().reportClientEvent("zone_error", "other", {});
  arrived(3);
  EXPECT_EQ(sent().size(), 3u);

  // At most kClientEventsPerMinute events in one minute.
  now += 61'000;
  svc().clearRequests();
  for (int i = 0; i < ServiceSession::kClientEventsPerMinute + 5; ++i) api().session().reportClientEvent("flood", QString::number(i), {});
  arrived(size_t(ServiceSession::kClientEventsPerMinute));
  EXPECT_EQ(int(sent().size()), ServiceSession::kClientEventsPerMinute);

  // A failing report is swallowed and not reported again.
  now += 61'000;
  svc().clearRequests();
  svc().forceResponse("POST", "/api/client-events", 500, R"({"error":"down"})", -1);
  api().session().reportClientEvent("zone_error", "late", {});
  arrived(1);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(ApiFixture, JsonAnswerAboveTheLimitIsATypeError) {
  // Announced by its length, and ended only by the closing connection.
  for (const bool withLength : {true, false}) {
    StreamingServer server;
    server.bodySize = ServiceSession::kMaxAnswerBytes + 1;
    server.sendLength = withLength;
    server.contentType = "application/json";
    api().session().setBaseUrl(server.baseUrl());
    SendOptions options;
    options.withAuth = false;
    // Without a length the client reads up to the limit (64 MiB) through this one process before it
    // can tell: the attempt's time limit, which is not what is tested here, scales as the tests'
    // deadlines do, and the wait for the outcome outlasts it.
    options.timeout = std::chrono::milliseconds(qvtest::scaled(30000));
    const auto outcome = run(ApiTestPeer::send("GET", "/api/probe", options), 60000);
    ASSERT_TRUE(outcome.error) << "with length " << withLength;
    EXPECT_THROW(std::rethrow_exception(outcome.error), JsonTypeError) << "with length " << withLength;
  }
}

TEST_F(ApiFixture, TokensHeldEarlierInTheRunStayRedacted) {
  registerDevice();
  const QString earlier = *api().session().token();
  svc().revokeAllTokens();
  ASSERT_TRUE(run(api().account().getMe()).ok());
  ASSERT_NE(*api().session().token(), earlier);

  // In a service's error text.
  svc().forceResponse("GET", "/api/me", 500, R"({"error":"bad token )" + earlier.toStdString() + "\"}", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().getMe()))), QStringLiteral("bad token [token]"));

  // In a client event, its context included.
  svc().clearRequests();
  api().session().reportClientEvent("auth_error", "was " + earlier, {{"stack", "at " + earlier}});
  ASSERT_TRUE(qvtest::waitUntil([this] { return !logged("POST", "/api/client-events").empty(); }, 5000));
  const std::string body = logged("POST", "/api/client-events")[0].body;
  EXPECT_EQ(body.find(earlier.toStdString()), std::string::npos) << body;
  const QJsonObject event = parse(body.c_str()).toObject();
  EXPECT_EQ(event.value("message").toString(), QStringLiteral("was [token]"));
  EXPECT_EQ(event.value("context").toObject().value("stack").toString(), QStringLiteral("at [token]"));
}

TEST(ApiErrors, FriendlyErrorTexts) {
  EXPECT_EQ(errorText(QStringLiteral("Exception: Disk full")), QStringLiteral("Disk full"));
  EXPECT_EQ(errorText(QStringLiteral("FormatException: bad")), QStringLiteral("Formatbad"));
  EXPECT_EQ(errorText(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(errorText(ApiException(Request::unnamed, 500, std::nullopt, QStringLiteral("Exception: kept"))), QStringLiteral("Exception: kept"));
  EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("Exception: x"))), QStringLiteral("x"));
  EXPECT_EQ(errorText(std::make_exception_ptr(ApiException(ErrorKind::refused, Request::unnamed, 400, std::nullopt, QStringLiteral("m")))), QStringLiteral("m"));
}

TEST(ApiErrors, KindOfAnAnsweredStatus) {
  const std::pair<int, ErrorKind> cases[] = {
      {401, ErrorKind::unauthorized}, {403, ErrorKind::forbidden}, {404, ErrorKind::notFound},
      {409, ErrorKind::conflict},     {429, ErrorKind::tooMany},   {400, ErrorKind::refused},
      {408, ErrorKind::refused},      {500, ErrorKind::server},    {502, ErrorKind::server},
      {201, ErrorKind::badAnswer},    {204, ErrorKind::badAnswer}, {302, ErrorKind::badAnswer}};
  for (const auto& [status, kind] : cases) EXPECT_EQ(errorKindOfStatus(status), kind) << status;
  // A text of the request's own for its kind wins over the service's text; other kinds show it.
  EXPECT_EQ(errorText(ApiException(Request::verifyCode, 401, std::nullopt, QStringLiteral("x"))),
            systemL10n()->wrongCode());
  EXPECT_EQ(errorText(ApiException(Request::verifyCode, 400, std::nullopt, QStringLiteral("x"))), QStringLiteral("x"));
  EXPECT_EQ(errorText(ApiException(Request::verifyCode, 400)), systemL10n()->signInFailed());
}

TEST(ApiErrors, ServerErrorMessage) {
  EXPECT_EQ(serverErrorMessage(parse(R"({"error":" x "})")), QStringLiteral(" x "));
  EXPECT_FALSE(serverErrorMessage(parse(R"({"error":" "})")));
  EXPECT_FALSE(serverErrorMessage(parse(R"({"error":null})")));
  EXPECT_FALSE(serverErrorMessage(parse(R"(["error"])")));
  EXPECT_FALSE(serverErrorMessage(QJsonValue(QJsonValue::Undefined)));
}

TEST(ApiErrors, ConnectivityFailure) {
  EXPECT_TRUE(isConnectivityFailure(std::make_exception_ptr(ConnectivityError("x"))));
  EXPECT_EQ(errorText(ApiException::network()), systemL10n()->networkError());
  EXPECT_FALSE(isConnectivityFailure(std::make_exception_ptr(std::runtime_error("x"))));
}
