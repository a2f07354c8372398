// Identity, account, client events, templates, version check and the scripting of the local
// service, over real HTTP against the in-process service.
#include <sqlite3.h>

#include <thread>

#include "service_fixture.h"

using namespace qvtest;

// Follows one device through three tokens: anon from registering, account from the code sign-in,
// and after, which the sign-out hands back. Each step uses the token of the step before it, so the
// order of the calls matters.
TEST_F(ServiceTest, RegisterCodeSignInAccountAndSignOut) {
  const std::string device = "lq2w3e4r5t6y7u8i9o0p";
  auto reg = call("POST", "/api/register", {}, json{{"device_id", device}, {"platform", "windows"}});
  ASSERT_EQ(reg.status, 200);
  const std::string anon = reg.j()["token"];
  const std::string anonUser = reg.j()["user_id"];
  EXPECT_GE(anon.size(), 40u);

  // The same device registers into the same anonymous account, under a new token.
  auto again = call("POST", "/api/register", {}, json{{"device_id", device}, {"platform", "windows"}});
  EXPECT_EQ(again.j()["user_id"], anonUser);
  EXPECT_NE(again.j()["token"], anon);

  auto me = call("GET", "/api/me", anon).j();
  EXPECT_TRUE(me["email"].is_null());
  EXPECT_TRUE(me["auth_provider"].is_null());
  EXPECT_EQ(me["user_id"], anonUser);
  EXPECT_EQ(me["font_size"], "medium");

  // The address is sent with spaces around it and in mixed case, but looked up trimmed and in
  // lower case, so the service has to normalise it before it stores the code.
  ASSERT_EQ(call("POST", "/api/auth/otp/request", anon, json{{"email", " Ada@Example.COM "}}).status, 200);
  auto code = service_->lastOtpCode("ada@example.com");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(code->size(), 6u);
  bool logged = false;
  for (const auto& line : service_->logLines()) logged |= line.find(*code) != std::string::npos;
  EXPECT_TRUE(logged) << "the code is delivered through the service's log";

  // The wrong code must differ from the real one even when that happens to be "000000"; in that
  // case "111111" is sent.
  std::string wrong = *code == "000000" ? "111111" : "000000";
  auto bad = call("POST", "/api/auth/otp/verify", anon, json{{"email", "ada@example.com"}, {"code", wrong}});
  EXPECT_EQ(bad.status, 401);
  EXPECT_FALSE(bad.j().contains("token"));
  EXPECT_TRUE(service_->tokenValid(anon)) << "a wrong code does not end the device's token";

  // The right code still works after one wrong guess, since a single failure does not use it up.
  auto ok = call("POST", "/api/auth/otp/verify", anon, json{{"email", "ada@example.com"}, {"code", *code}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  const std::string account = ok.j()["token"];
  // Signing in leads to an account of its own; the device's anonymous account is not turned into
  // it.
  EXPECT_NE(ok.j()["user_id"], anonUser);
  // A code is good for one sign-in.
  EXPECT_EQ(call("POST", "/api/auth/otp/verify", anon, json{{"email", "ada@example.com"}, {"code", *code}}).status,
            401);

  me = call("GET", "/api/me", account).j();
  EXPECT_EQ(me["email"], "ada@example.com");
  EXPECT_EQ(me["auth_provider"], "email");

  auto out = call("POST", "/api/auth/signout", account, json::object());
  ASSERT_EQ(out.status, 200);
  // Signing out ends the account's token but leaves the device with a fresh one, whose account has
  // no e-mail, so the client can go on without registering again.
  const std::string after = out.j()["token"];
  EXPECT_EQ(call("GET", "/api/me", account).status, 401) << "the signed-out token is gone";
  me = call("GET", "/api/me", after).j();
  EXPECT_TRUE(me["email"].is_null());
}

// Sends each route three kinds of bad token and expects 401 for all of them, then checks that a
// good token stops working once it is revoked.
TEST_F(ServiceTest, AuthenticatedRoutesRefuseMissingAndUnknownTokens) {
  const std::string valid = registerDevice();
  struct Case {
    const char* method;
    const char* path;
    json body;
  };
  // The bodies carry the fields the routes work with, so that a 401 comes from the token and not
  // from a complaint about the body. A null body makes call() send none.
  const std::vector<Case> cases = {
      {"GET", "/api/me", nullptr},
      {"PATCH", "/api/me", json::object()},
      {"DELETE", "/api/me", nullptr},
      {"POST", "/api/auth/otp/request", json{{"email", "a@b.co"}}},
      {"POST", "/api/auth/otp/verify", json{{"email", "a@b.co"}, {"code", "123456"}}},
      {"POST", "/api/auth/google", json{{"id_token", "x"}}},
      {"POST", "/api/auth/signout", json::object()},
      {"POST", "/api/client-events", json{{"kind", "k"}, {"message", "m"}, {"context", json::object()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // The empty string makes call() leave out the Authorization header. The valid token with an
    // "x" added would pass if the service compared only the beginning of a token.
    for (const std::string& token : {std::string(), std::string("not-a-token"), valid + "x"})
      EXPECT_EQ(call(c.method, c.path, token, c.body).status, 401);
  }
  // A token in the query does not count on JSON routes.
  EXPECT_EQ(call("GET", "/api/me?token=" + valid).status, 401);
  // After revoking every token the old one is unknown too.
  EXPECT_EQ(call("GET", "/api/me", valid).status, 200);
  // The 200 just before this shows that the token was good, so the 401 after it can only come from
  // the revoking.
  service_->revokeAllTokens();
  EXPECT_EQ(call("GET", "/api/me", valid).status, 401);
}

TEST_F(ServiceTest, OpenRoutesAnswerWithoutToken) {
  auto t = call("GET", "/api/templates");
  ASSERT_EQ(t.status, 200);
  const auto answer = t.j();  // the loop below must not run over a temporary
  ASSERT_TRUE(answer["templates"].is_array());
  ASSERT_FALSE(answer["templates"].empty());
  for (const auto& tpl : answer["templates"]) {
    EXPECT_TRUE(tpl["id"].is_string());
    EXPECT_TRUE(tpl["label"].is_string());
  }
  auto v = call("GET", "/api/desktop/latest");
  ASSERT_EQ(v.status, 200);
  EXPECT_TRUE(v.j()["version"].is_string());
  EXPECT_TRUE(v.j()["windows"]["url"].is_string());

  // In turn the device id is missing, empty, a number and a text with a space; each must be
  // refused before an account is made.
  for (const json& body :
       {json::object(), json{{"device_id", ""}}, json{{"device_id", 5}}, json{{"device_id", "has space"}}})
    EXPECT_EQ(call("POST", "/api/register", {}, body).status, 400) << body.dump();
  // call() can only send a dumped JSON value, so text that does not parse has to go through the
  // client directly.
  auto c = client();
  EXPECT_EQ(from(c.Post("/api/register", "not json", "application/json")).status, 400);
}

// Sends one patch after another to the same account and reads the field back with a separate GET,
// so that it checks what was stored and not only what the PATCH answered.
TEST_F(ServiceTest, AccountUpdateValidatesEachField) {
  const std::string token = registerDevice();
  struct Case {
    json patch;
    int status;
    // The field read back after the patch; expected is its value then, which for a refused patch
    // is the one an earlier row left.
    const char* key;
    json expected;
  };
  // The order of the rows matters, because the refused ones rely on values set above them: "huge"
  // must leave the "large" of the sixth row, and "red" the null of the tenth. The last row pairs a
  // valid font size with a colour of only five digits; font_size staying "large" shows that a
  // patch with one bad field changes nothing at all.
  const std::vector<Case> cases = {
      {{{"preferred_language", "German"}}, 200, "preferred_language", "German"},
      {{{"ready_email_opt_out", true}}, 200, "ready_email_opt_out", true},
      {{{"wipe_audio_after_processing", true}}, 200, "wipe_audio_after_processing", true},
      {{{"local_only_meetings", true}}, 200, "local_only_meetings", true},
      {{{"brand_line", ""}}, 200, "brand_line", ""},
      {{{"font_size", "large"}}, 200, "font_size", "large"},
      {{{"brand_name", "Acme"}}, 200, "brand_name", "Acme"},
      {{{"brand_name", nullptr}}, 200, "brand_name", nullptr},
      {{{"brand_color", "#4F46E5"}}, 200, "brand_color", "#4F46E5"},
      {{{"brand_color", nullptr}}, 200, "brand_color", nullptr},
      // refused: the stored value stays
      {{{"font_size", "huge"}}, 400, "font_size", "large"},
      {{{"brand_color", "red"}}, 400, "brand_color", nullptr},
      {{{"local_only_meetings", "yes"}}, 400, "local_only_meetings", true},
      {{{"font_size", "small"}, {"brand_color", "#12345"}}, 400, "font_size", "large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch.dump());
    auto a = call("PATCH", "/api/me", token, c.patch);
    EXPECT_EQ(a.status, c.status) << a.body;
    if (c.status != 200) { EXPECT_TRUE(a.j()["error"].is_string()); }
    EXPECT_EQ(call("GET", "/api/me", token).j()[c.key], c.expected);
  }
  // A body that is valid JSON but not an object is refused as well.
  EXPECT_EQ(call("PATCH", "/api/me", token, json::array()).status, 400);
}

// Registering the same device again normally gives the same user_id, so a different one here shows
// that the deletion also removed the tie between device and account.
TEST_F(ServiceTest, DeleteAccountEndsItsTokensAndRegistration) {
  const std::string device = "deleteme000000000000";
  auto reg = call("POST", "/api/register", {}, json{{"device_id", device}, {"platform", "windows"}}).j();
  const std::string token = reg["token"];
  ASSERT_EQ(call("DELETE", "/api/me", token).status, 200);
  EXPECT_EQ(call("GET", "/api/me", token).status, 401);
  auto again = call("POST", "/api/register", {}, json{{"device_id", device}, {"platform", "windows"}}).j();
  EXPECT_NE(again["user_id"], reg["user_id"]) << "a deleted account is not handed out again";
}

// Covers three rules: addresses must be well formed, one address can only ask for so many codes,
// and one code allows only so many guesses.
TEST_F(ServiceTest, CodeRequestsAndAttemptsAreLimited) {
  const std::string token = registerDevice();
  for (const char* email : {"", "no-at-sign", "a@b", "two@@x.io", "sp ace@x.io"})
    EXPECT_EQ(call("POST", "/api/auth/otp/request", token, json{{"email", email}}).status, 400) << email;
  int last = 0;
  // Only the answer to the sixth request is kept; the statuses of the first five are not checked.
  for (int i = 0; i < 6; ++i) last = call("POST", "/api/auth/otp/request", token, json{{"email", "lim@x.io"}}).status;
  EXPECT_EQ(last, 429);

  ASSERT_EQ(call("POST", "/api/auth/otp/request", token, json{{"email", "guess@x.io"}}).status, 200);
  auto code = service_->lastOtpCode("guess@x.io").value();
  // Keeps the guesses wrong even if the real code is "999999".
  std::string wrong = code == "999999" ? "999998" : "999999";
  // The answers to the guesses are ignored; what counts is that the right code, sent as the sixth
  // attempt, no longer signs in.
  for (int i = 0; i < 5; ++i)
    call("POST", "/api/auth/otp/verify", token, json{{"email", "guess@x.io"}, {"code", wrong}});
  EXPECT_EQ(call("POST", "/api/auth/otp/verify", token, json{{"email", "guess@x.io"}, {"code", code}}).status, 401)
      << "after five wrong guesses the code is void";
}

// Leaves the exact status open and asks only that it is not 200 and that the JSON answer has a
// non-empty error text. A missing "error" key falls back to "" and fails the check.
TEST_F(ServiceTest, GoogleSignInIsRefusedWithAReason) {
  const std::string token = registerDevice();
  auto a = call("POST", "/api/auth/google", token, json{{"id_token", "abc"}});
  EXPECT_NE(a.status, 200);
  EXPECT_FALSE(a.j().value("error", "").empty());
}

TEST_F(ServiceTest, ClientEventsAreStored) {
  const std::string token = registerDevice();
  // The message holds a quote and a piece of SQL. Pasted into a statement it would break it or
  // drop the table, so it must come back from the database letter for letter.
  json event = {{"kind", "zone_error"},
                {"message", "boom ' ); DROP TABLE users; --"},
                {"context", {{"platform", "windows"}, {"stack", ""}}}};
  ASSERT_EQ(call("POST", "/api/client-events", token, event).status, 200);
  EXPECT_EQ(call("POST", "/api/client-events", token, json{{"message", "no kind"}}).status, 400);

  sqlite3* db = nullptr;
  // Reads the table through a second connection to the service's own database file while the
  // service is still running.
  ASSERT_EQ(sqlite3_open((dir_ / "service.sqlite3").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT kind, message, context FROM client_events", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Columns are numbered from 0 in the order of the SELECT. SQLite owns the returned text and
  // frees it with the statement, so each value is compared or copied before sqlite3_finalize.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "zone_error");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), event["message"]);
  EXPECT_EQ(json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))), event["context"]);
  // The statement has to go first, because sqlite3_close refuses to close a connection that still
  // has open statements.
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The account can still be read, so the users table has survived the message.
  EXPECT_EQ(call("GET", "/api/me", token).status, 200);
}

// The rules are matched by method and path, and the last argument of forceResponse is how many
// requests a rule answers before the real route takes over.
TEST_F(ServiceTest, ForcedAnswersApplyForTheirCountThenTheRouteAnswers) {
  const std::string token = registerDevice();
  service_->forceResponse("GET", "/api/me", 503, R"({"error":"down"})", 2);
  // The method "*" takes any method, and the star at the end of the path also covers further
  // segments, as in /api/nothing-here/at/all. No route exists there, so a 200 can only come from
  // this rule.
  service_->forceResponseWithHeaders("*", "/api/nothing-here*", 200, "plain", {{"X-Extra", "1"}}, -1, "text/plain");
  for (int i = 0; i < 2; ++i) {
    auto a = call("GET", "/api/me", token);
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body, R"({"error":"down"})");
  }
  // The third request: the rule was good for two, so the real route answers.
  EXPECT_EQ(call("GET", "/api/me", token).status, 200);
  auto x = call("POST", "/api/nothing-here/at/all?q=1");
  EXPECT_EQ(x.status, 200);
  EXPECT_EQ(x.body, "plain");
  EXPECT_EQ(x.header("X-Extra"), "1");
  EXPECT_EQ(x.header("Content-Type"), "text/plain");
  // A forced answer applies before authentication.
  service_->forceResponse("GET", "/api/me", 204, "", 1);
  EXPECT_EQ(call("GET", "/api/me").status, 204);
  service_->clearScripts();
  // The 404 shows that clearing also removes the rule made with a count of -1.
  EXPECT_EQ(call("POST", "/api/nothing-here").status, 404);
}

TEST_F(ServiceTest, DelayHoldsTheAnswerAndStopEndsIt) {
  service_->delay("GET", "/api/templates", std::chrono::milliseconds(1500), 1);
  // The limit of 300 ms is well below the delay of 1500 ms, so the client gives up first and
  // reports a read error.
  auto c = client(/*readTimeoutMs=*/300);
  auto r = c.Get("/api/templates");
  EXPECT_FALSE(r) << "the answer comes after the client's limit";
  EXPECT_EQ(r.error(), httplib::Error::Read);
  EXPECT_EQ(call("GET", "/api/templates").status, 200) << "the rule was used up";

  // A long delay does not hold up stop().
  service_->delay("*", "*", std::chrono::hours(1));
  // The request blocks while it is held, so it runs in a thread of its own. Its read limit of 60 s
  // keeps the client from giving up before stop() is called.
  std::thread t([&] {
    auto c2 = client(60000);
    c2.Get("/api/templates");
  });
  // Gives the request time to reach the service and be held there; without the pause stop() could
  // run before there is anything to hold it up.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // TearDown calls stop() again, so a second call on a stopped service has to be harmless.
  service_->stop();
  t.join();
  EXPECT_FALSE(service_->running());
}

// Uses the client directly, since the test needs the failed result itself.
TEST_F(ServiceTest, DropClosesTheConnectionWithoutAnAnswer) {
  service_->drop("POST", "/api/register", 1);
  auto c = client();
  auto r = c.Post("/api/register", R"({"device_id":"abcdefghij0123456789","platform":"windows"})", "application/json");
  EXPECT_FALSE(r);
  auto log = service_->requests();
  ASSERT_EQ(log.size(), 1u);
  // A dropped request is still logged, and its status stays 0 because no answer was sent.
  EXPECT_EQ(log[0].status, 0);
  // The rule was good for one request, so the same device now gets through. The body has no
  // platform this time, which the route accepts.
  EXPECT_EQ(call("POST", "/api/register", {}, json{{"device_id", "abcdefghij0123456789"}}).status, 200);
}

TEST_F(ServiceTest, RequestLogKeepsRawTargetHeadersAndBody) {
  const std::string token = registerDevice();
  // Removes the registration from the log, so that entries 0 and 1 are the two requests sent
  // below.
  service_->clearRequests();
  auto c = client();
  httplib::Headers h = {{"Authorization", "Bearer " + token}, {"X-Timezone", "Europe/Berlin"}};
  const std::string body = "{\"kind\":\"k\",\"message\":\"Caf\xC3\xA9\",\"context\":{}}";
  ASSERT_EQ(from(c.Post("/api/client-events?x=a%20b&y=%2F", h, body, "application/json")).status, 200);
  ASSERT_EQ(from(c.Get("/api/me", {{"Authorization", "Bearer " + token}})).status, 200);

  auto log = service_->requests();
  ASSERT_EQ(log.size(), 2u);
  const auto& post = log[0];
  EXPECT_EQ(post.method, "POST");
  // The target is kept as it was sent, with %20 and %2F not decoded; path and query are its two
  // halves, without the question mark.
  EXPECT_EQ(post.target, "/api/client-events?x=a%20b&y=%2F");
  EXPECT_EQ(post.path, "/api/client-events");
  EXPECT_EQ(post.query, "x=a%20b&y=%2F");
  EXPECT_EQ(post.body, body);
  EXPECT_EQ(post.bodySize, body.size());
  // Header names are looked up without regard to case: the client sent "X-Timezone".
  EXPECT_EQ(post.header("x-timezone"), "Europe/Berlin");
  EXPECT_EQ(post.header("content-type"), "application/json");
  EXPECT_EQ(post.headerCount("X-Timezone"), 1u);
  EXPECT_EQ(post.status, 200);
  const auto& get = log[1];
  EXPECT_EQ(get.method, "GET");
  EXPECT_TRUE(get.body.empty());
  EXPECT_FALSE(get.hasHeader("Content-Type"));
  EXPECT_FALSE(get.hasHeader("X-Timezone"));
  // The path may end in a star here as in the scripting rules; without a path, as below, any
  // request of that method would match.
  EXPECT_EQ(service_->lastRequest("POST", "/api/client-*")->target, post.target);
  EXPECT_FALSE(service_->lastRequest("DELETE").has_value());
}

// Starts a second service on the data folder and port of the first, then a third one on the same
// port while the second is running.
TEST(ServiceLifecycle, RestartKeepsDataAndFixedPortWorks) {
  auto dir = freshDir("restart");
  svc::ServiceOptions o;
  // freshDir makes only the outer folder, so the service has to create "nested" and "data" itself.
  o.dataDir = dir / "nested" / "data";
  std::string token;
  int port;
  {
    svc::Service s(o);
    port = s.start();
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/api/register", R"({"device_id":"restart0000000000000"})", "application/json");
    ASSERT_TRUE(r);
    token = json::parse(r->body)["token"];
  }
  svc::Service s(o);
  ASSERT_EQ(s.start(port), port);
  // The token was issued by the first service, so it must have been read back from the data
  // folder.
  EXPECT_TRUE(s.tokenValid(token));
  svc::Service other(o);
  EXPECT_THROW(other.start(port), std::runtime_error) << "the port is taken";
  s.stop();
  std::filesystem::remove_all(dir);
}

// Runs the same calls with the admin routes off and on. When they are off even the right secret
// gets 404, as for a path that does not exist; when they are on a missing secret gets 403.
TEST(ServiceAdmin, ScriptingOverHttpOnlyWhenEnabledAndWithTheSecret) {
  auto dir = freshDir("admin");
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    svc::ServiceOptions o;
    // Each pass has its own folder, so nothing stored in the first can affect the second.
    o.dataDir = dir / (enabled ? "on" : "off");
    o.adminRoutes = enabled;
    svc::Service s(o);
    httplib::Client c("127.0.0.1", s.start());
    const httplib::Headers secret = {{"X-Admin-Secret", s.adminSecret()}};
    const std::string rule = R"({"method":"GET","path":"/api/templates","status":418,"body":"{}","times":1})";
    EXPECT_EQ(c.Post("/__admin/force", rule, "application/json")->status, enabled ? 403 : 404);
    auto forced = c.Post("/__admin/force", secret, rule, "application/json");
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->status, enabled ? 200 : 404);
    // The status 418 comes only from the forced rule, so it proves that the rule took effect. It
    // is good for one request and is used up here.
    EXPECT_EQ(c.Get("/api/templates")->status, enabled ? 418 : 200);
    // A body that is not text (a recording) in the log.
    EXPECT_EQ(c.Post("/api/templates", std::string("\xff\xfe\x00\x81", 4), "application/json")->status, 405);
    auto log = c.Get("/__admin/requests", secret);
    ASSERT_TRUE(log);
    if (enabled) {
      ASSERT_EQ(log->status, 200) << log->body;
      auto list = json::parse(log->body)["requests"];
      // The two entries are the GET answered with 418 and the POST answered with 405; the calls to
      // /__admin/force are left out.
      ASSERT_EQ(list.size(), 2u) << "admin calls are not logged";
      EXPECT_EQ(list[0]["status"], 418);
      EXPECT_EQ(list[0]["target"], "/api/templates");
      EXPECT_EQ(list[1]["body_size"], 4);
      // Bytes that are not valid text cannot stand in a JSON string, so "body" holds a description
      // with the size instead.
      EXPECT_NE(list[1]["body"].get<std::string>().find("4 bytes"), std::string::npos);
      // The first three bytes, ff fe 00, become "//4A" and the last one, 81, becomes "gQ==" with
      // its padding.
      EXPECT_EQ(list[1]["body_base64"], "//4AgQ==") << "the bytes themselves, for a client elsewhere";
    }
  }
  std::filesystem::remove_all(dir);
}

// The state helpers of the in-process object, over HTTP: what a test program in another process
// (the Windows build's, under wine) scripts and inspects.
TEST(ServiceAdmin, StateHelpersOverHttp) {
  auto dir = freshDir("admin-state");
  svc::ServiceOptions o;
  o.dataDir = dir;
  o.adminRoutes = true;
  // The same object is used directly and over HTTP, so each admin answer can be compared with what
  // the object itself returns.
  svc::Service s(o);
  httplib::Client c("127.0.0.1", s.start());
  const httplib::Headers secret = {{"X-Admin-Secret", s.adminSecret()}};
  // Posts with the secret and returns status and body. If no answer comes it returns 0 and an
  // empty text, so the checks on the status fail without reading an empty result.
  auto admin = [&](const std::string& path, const std::string& body) {
    auto r = c.Post(path, secret, body, "application/json");
    EXPECT_TRUE(r) << path;
    return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
  };

  auto r = c.Post("/api/register", R"({"device_id":"adminstate0000000000"})", "application/json");
  ASSERT_TRUE(r);
  const std::string token = json::parse(r->body)["token"];
  auto [status, body] = admin("/__admin/token", json{{"token", token}}.dump());
  EXPECT_EQ(status, 200);
  // If the object did not know the token, the "?" would make the comparison fail instead of
  // throwing.
  EXPECT_EQ(json::parse(body)["user_id"], s.userIdForToken(token).value_or("?"));
  EXPECT_EQ(admin("/__admin/token", R"({"token":"unknown"})").first, 404);
  // Revoked over HTTP but checked on the object, which shows that both work on the same state.
  EXPECT_EQ(admin("/__admin/revoke-tokens", "{}").first, 200);
  EXPECT_FALSE(s.tokenValid(token));

  // A forced answer with extra headers.
  admin("/__admin/force", R"({"method":"GET","path":"/api/templates","status":200,"body":"x",)"
                          R"("content_type":"text/plain","headers":[["Content-Disposition","attachment"]],"times":1})");
  auto forced = c.Get("/api/templates");
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->get_header_value("Content-Disposition"), "attachment");

  EXPECT_EQ(admin("/__admin/processing-delay", R"({"ms":4321})").first, 200);
  const std::string noUpload = c.Get("/__admin/upload", secret)->body;
  // Before the first upload the answer holds an empty object, so a reader always finds the key.
  EXPECT_EQ(json::parse(noUpload)["upload"], json::object());

  // The last upload, answered by a scripted failure, as the in-process object gives it.
  admin("/__admin/force", R"({"method":"POST","path":"/api/meetings","status":503,"body":"{}","times":1})");
  // Each item is name, content, file name and content type. The audio needs its explicit length of
  // 12, since the NULs would otherwise cut it off after "RIFF".
  httplib::MultipartFormDataItems items = {{"title", "Kick-off", "", ""},
                                           {"audio", std::string("RIFF\0\0\0\0WAVE", 12), "a.wav", "audio/wav"}};
  // The forced 503 does not keep the upload from being recorded: its parts are read and kept even
  // though the meetings route does not answer.
  EXPECT_EQ(c.Post("/api/meetings", items)->status, 503);
  auto upload = json::parse(c.Get("/__admin/upload", secret)->body)["upload"];
  const auto record = s.lastUpload();
  ASSERT_TRUE(record);
  EXPECT_EQ(upload["meeting_id"], record->meetingId);
  EXPECT_EQ(upload["bytes_received"], record->bytesReceived);
  // The loop below uses one index for both lists, so their lengths have to agree before it runs.
  ASSERT_EQ(upload["parts"].size(), record->parts.size());
  for (std::size_t i = 0; i < record->parts.size(); ++i) {
    EXPECT_EQ(upload["parts"][i]["name"], record->parts[i].name);
    EXPECT_EQ(upload["parts"][i]["size"], record->parts[i].size);
  }

  auto lines = json::parse(c.Get("/__admin/log", secret)->body)["lines"];
  // The counts agree only as long as fetching the log adds no line to it.
  EXPECT_EQ(lines.size(), s.logLines().size());
  std::filesystem::remove_all(dir);
}

TEST(ServiceLog, KeepsTheNewestRequestsWithinItsBound) {
  auto dir = freshDir("bound");
  svc::ServiceOptions o;
  o.dataDir = dir;
  o.maxLoggedRequests = 3;
  svc::Service s(o);
  httplib::Client c("127.0.0.1", s.start());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(c.Get("/api/templates?i=" + std::to_string(i)));
  auto log = s.requests();
  ASSERT_EQ(log.size(), 3u);
  // With a bound of 3, the requests 0 and 1 of the five have been pushed out and 2, 3 and 4
  // remain, oldest first.
  EXPECT_EQ(log.front().target, "/api/templates?i=2");
  EXPECT_EQ(log.back().target, "/api/templates?i=4");
  EXPECT_EQ(log.back().status, 200);
  // The service is stopped before its data folder is removed, so it no longer works on files that
  // are being deleted.
  s.stop();
  std::filesystem::remove_all(dir);
}
