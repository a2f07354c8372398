// Device identity and the sign-in operations of the service client, against the local service.

#include "tests/support/api_fixture.h"

#include "store/pref_keys.h"

#include <QRegularExpression>

using namespace apitest;

namespace {
QJsonObject bodyOf(const quorvanta::service::LoggedRequest& r) {
  return json::decode(QByteArray::fromStdString(r.body)).value_or(QJsonValue()).toObject();
}
}  // namespace

TEST_F(ApiFixture, FirstStartStoresTheDeviceIdBeforeRegisteringAndReusesItAfterAFailure) {
  // The registration fails: the device id is already stored, no token is. (The HTTP client may
  // itself resend a request whose connection closed without an answer, so the drop stays on.)
  svc().drop("POST", "/api/register", -1);
  const ApiException e = apiError(run(api().session().init()));
  svc().clearScripts();
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  const QString deviceId = Prefs::getString("device_id");
  EXPECT_TRUE(QRegularExpression("^[0-9a-z]{20}$").match(deviceId).hasMatch()) << deviceId.toStdString();
  EXPECT_FALSE(api().session().token());
  EXPECT_FALSE(store().values.contains("token"));
  const auto failed = logged("POST", "/api/register");
  ASSERT_FALSE(failed.empty());
  for (const auto& r : failed) EXPECT_EQ(bodyOf(r).value("device_id").toString(), deviceId);
  svc().clearRequests();

  // The next start registers with the same id and keeps the grant.
  const auto again = run(api().session().init());
  ASSERT_TRUE(again.ok()) << describe(again.error);
  const auto registrations = logged("POST", "/api/register");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].body, "{\"device_id\":\"" + deviceId.toStdString() + "\",\"platform\":\"windows\"}");
  EXPECT_FALSE(registrations[0].hasHeader("Authorization"));
  ASSERT_TRUE(api().session().token());
  EXPECT_EQ(store().values.value("token"), *api().session().token());
  EXPECT_TRUE(svc().tokenValid(api().session().token()->toStdString()));
  EXPECT_EQ(Prefs::string("user_id"), api().session().userId());
  EXPECT_TRUE(api().session().userId());
}

TEST_F(ApiFixture, RegistrationWithoutUserIdStoresOnlyTheToken) {
  svc().forceResponse("POST", "/api/register", 200, R"({"token":"t-123"})", 1);
  svc().forceResponse("GET", "/api/me", 500, "{}", -1);
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_EQ(store().values.value("token"), QStringLiteral("t-123"));
  EXPECT_EQ(api().session().token(), QStringLiteral("t-123"));
  EXPECT_FALSE(api().session().userId());
  EXPECT_FALSE(Prefs::contains("user_id"));
}

TEST_F(ApiFixture, StoredTokenWithoutUserIdAsksTheAccountOnce) {
  registerDevice();
  const QString userId = *api().session().userId();
  Prefs::remove("user_id");
  api().resetState();

  // The account request fails: init still succeeds, with the stored token.
  svc().forceResponse("GET", "/api/me", 500, "{}", 1);
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_TRUE(api().session().token());
  EXPECT_FALSE(api().session().userId());
  EXPECT_FALSE(Prefs::contains("user_id"));
  EXPECT_EQ(logged("GET", "/api/me").size(), 1u);
  EXPECT_TRUE(logged("POST", "/api/register").empty());

  // It succeeds: the user id is filled and stored.
  svc().clearRequests();
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_EQ(api().session().userId(), userId);
  EXPECT_EQ(Prefs::string("user_id"), userId);
  EXPECT_EQ(logged("GET", "/api/me").size(), 1u);

  // Token and user id known: nothing is sent.
  svc().clearRequests();
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_TRUE(svc().requests().empty());
}

TEST_F(ApiFixture, ConcurrentInitsShareOneRegistration) {
  svc().delay("POST", "/api/register", std::chrono::milliseconds(200), 1);
  Running a(api().session().init());
  Running b(api().session().init());
  Running c(api().session().init());
  EXPECT_TRUE(a.wait().ok());
  EXPECT_TRUE(b.wait().ok());
  EXPECT_TRUE(c.wait().ok());
  EXPECT_EQ(logged("POST", "/api/register").size(), 1u);
  EXPECT_TRUE(api().session().token());

  // A shared registration that fails fails every caller, and the next init tries again.
  api().resetState();
  store().values.clear();
  svc().clearRequests();
  svc().forceResponse("POST", "/api/register", 503, "", 1);
  svc().delay("POST", "/api/register", std::chrono::milliseconds(200), 1);
  Running d(api().session().init());
  Running e(api().session().init());
  EXPECT_EQ(errorText(apiError(d.wait())), systemL10n()->couldNotSetUpAccount());
  EXPECT_EQ(apiError(e.wait()).statusCode, 503);
  EXPECT_TRUE(run(api().session().init()).ok());
  EXPECT_EQ(logged("POST", "/api/register").size(), 2u);
}

TEST_F(ApiFixture, MalformedGrantsFailWithATypeErrorAndStoreNothing) {
  const char* bodies[] = {R"([{"token":"t"}])",           R"({"token":5})", R"({"user_id":"u"})",
                          R"({"token":"t","user_id":7})", "\"t\"",          ""};
  for (const char* body : bodies) {
    svc().forceResponse("POST", "/api/register", 200, body, 1);
    const auto outcome = run(api().session().init());
    ASSERT_TRUE(outcome.error) << body;
    EXPECT_THROW(std::rethrow_exception(outcome.error), JsonTypeError) << body;
    EXPECT_FALSE(store().values.contains("token")) << body;
    EXPECT_FALSE(api().session().token()) << body;
  }

  // The same for a sign-in answer and an account answer of the wrong shape.
  registerDevice();
  const QString token = *api().session().token();
  svc().forceResponse("POST", "/api/auth/otp/verify", 200, R"({"user_id":"u1"})", 1);
  auto verify = run(api().account().otpVerify("a@example.com", "123456"));
  ASSERT_TRUE(verify.error);
  EXPECT_THROW(std::rethrow_exception(verify.error), JsonTypeError);
  EXPECT_EQ(api().session().token(), token);
  EXPECT_EQ(store().values.value("token"), token);

  svc().forceResponse("GET", "/api/me", 200, R"([])", 1);
  auto me = run(api().account().getMe());
  ASSERT_TRUE(me.error);
  EXPECT_THROW(std::rethrow_exception(me.error), JsonTypeError);
  EXPECT_FALSE(errorText(me.error).isEmpty());
}

TEST_F(ApiFixture, CodeSignInRequestsVerifiesAndAdoptsTheAccount) {
  registerDevice();
  const QString deviceToken = *api().session().token();
  const QString email = QStringLiteral("ada@example.com");
  ASSERT_TRUE(run(api().account().otpRequest(email)).ok());
  EXPECT_EQ(svc().lastRequest("POST", "/api/auth/otp/request")->body, "{\"email\":\"ada@example.com\"}");
  const auto code = svc().lastOtpCode(email.toStdString());
  ASSERT_TRUE(code);

  // A wrong code: 401 shows wrongCode and no recovery runs.
  svc().clearRequests();
  ApiException wrong = apiError(run(api().account().otpVerify(email, "000000-wrong")));
  EXPECT_EQ(wrong.statusCode, 401);
  EXPECT_EQ(errorText(wrong), systemL10n()->wrongCode());
  EXPECT_TRUE(logged("POST", "/api/register").empty());
  EXPECT_EQ(api().session().token(), deviceToken);

  // The right code, sent under the device's token: the account's grant replaces it.
  const auto grant = run(api().account().otpVerify(email, QString::fromStdString(*code)));
  ASSERT_TRUE(grant.ok()) << describe(grant.error);
  const auto verifyRequest = *svc().lastRequest("POST", "/api/auth/otp/verify");
  EXPECT_EQ(verifyRequest.header("Authorization"), "Bearer " + deviceToken.toStdString());
  EXPECT_EQ(verifyRequest.body, "{\"email\":\"ada@example.com\",\"code\":\"" + *code + "\"}");
  EXPECT_EQ(api().session().token(), grant.value->value("token").toString());
  EXPECT_NE(api().session().token(), deviceToken);
  EXPECT_EQ(store().values.value("token"), *api().session().token());
  const auto me = run(api().account().getMe());
  ASSERT_TRUE(me.ok());
  EXPECT_EQ(me.value->email, email);
  if (grant.value->contains("user_id")) { EXPECT_EQ(Prefs::string("user_id"), api().session().userId()); }
}

// The account's token is refused and the device registers anew: the refused account's id never
// stands for the new identity, also when the registration's grant names no id (the next start
// would otherwise take the stored one, and recordings made now would wait for that account).
TEST_F(ApiFixture, ARefusedTokenLeavesNoIdOfTheAccountBefore) {
  registerDevice();
  const QString email = QStringLiteral("ada@example.com");
  ASSERT_TRUE(run(api().account().otpRequest(email)).ok());
  ASSERT_TRUE(
      run(api().account().otpVerify(email, QString::fromStdString(*svc().lastOtpCode(email.toStdString())))).ok());
  const QString ada = api().session().userId().value_or(QString());
  ASSERT_FALSE(ada.isEmpty());

  svc().revokeAllTokens();
  svc().forceResponse("POST", "/api/register", 200, R"({"token":"t-without-id"})", 1);
  run(api().account().getMe());  // refused: the device registers anew
  EXPECT_EQ(api().session().token(), QStringLiteral("t-without-id"));
  EXPECT_NE(api().session().userId(), ada);
  EXPECT_NE(Prefs::string("user_id"), ada);
  // As the next start reads the identity back (the account request fails).
  api().resetState();
  svc().forceResponse("GET", "/api/me", 500, "{}", 1);
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_NE(api().session().userId(), ada);
}

// What this computer was told by one identity stays when another takes its place here: the device's
// anonymous identity's answers go with the account that signs in (what that account answered here
// itself stays its own), and a registration after a refused token keeps the answers, also when it
// waited for a later start.
TEST_F(ApiFixture, AnswersGoWithTheIdentityThatTakesThePlaceOfTheOneBefore) {
  registerDevice();
  const auto signIn = [&](const QString& email) {
    ASSERT_TRUE(run(api().account().otpRequest(email)).ok());
    const auto code = svc().lastOtpCode(email.toStdString());
    ASSERT_TRUE(code);
    ASSERT_TRUE(run(api().account().otpVerify(email, QString::fromStdString(*code))).ok());
  };
  const auto answers = [] {
    return QStringList{prefs::preferredLanguage.getOr("-"), prefs::askedLanguageOnce.get() ? "asked" : "-",
                       prefs::processingOptionsRemember.get() ? "kept" : "-", prefs::processingOptionsTier.getOr("-"),
                       prefs::processingOptionsLanguage.getOr("-")};
  };
  const QString anonymous = *api().session().userId();
  prefs::preferredLanguage.set("German");
  prefs::askedLanguageOnce.set(true);
  prefs::processingOptionsRemember.set(true);
  prefs::processingOptionsTier.set("now");

  signIn("ada@example.com");
  const QString ada = api().session().userId().value_or(QString());
  ASSERT_FALSE(ada.isEmpty());
  ASSERT_NE(ada, anonymous);
  EXPECT_EQ(answers(), (QStringList{"German", "asked", "kept", "now", "-"})) << "the anonymous identity's answers";

  // Signed out, the device answers anew; the account signs in again and keeps its own language.
  ASSERT_TRUE(run(api().account().signOut()).ok());
  prefs::preferredLanguage.set("Spanish");
  prefs::processingOptionsLanguage.set("Spanish");
  signIn("ada@example.com");
  ASSERT_EQ(api().session().userId(), ada);
  EXPECT_EQ(answers(), (QStringList{"German", "asked", "kept", "now", "Spanish"}));

  // The token is refused: the identity registered in its place keeps the answers.
  svc().revokeAllTokens();
  svc().forceResponse("POST", "/api/register", 200, R"({"token":"t-1","user_id":"u-1"})", 1);
  run(api().account().getMe());
  ASSERT_EQ(api().session().userId(), QStringLiteral("u-1"));
  EXPECT_EQ(answers(), (QStringList{"German", "asked", "kept", "now", "Spanish"}));

  // Refused again, and the registration fails: the next start registers, and keeps them.
  svc().forceResponse("POST", "/api/register", 500, R"({"error":"down"})", -1);
  run(api().account().getMe());
  svc().clearScripts();
  svc().forceResponse("POST", "/api/register", 200, R"({"token":"t-2","user_id":"u-2"})", 1);
  api().resetState();
  ASSERT_TRUE(run(api().session().init()).ok());
  ASSERT_EQ(api().session().userId(), QStringLiteral("u-2"));
  EXPECT_EQ(answers(), (QStringList{"German", "asked", "kept", "now", "Spanish"}));
}

TEST_F(ApiFixture, SignInStatusTexts) {
  registerDevice();
  svc().forceResponse("POST", "/api/auth/otp/request", 429, R"({"error":"Rate limited"})", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().otpRequest("a@example.com")))), systemL10n()->tooManyCodes());
  svc().forceResponse("POST", "/api/auth/otp/request", 400, "{}", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().otpRequest("nope")))), systemL10n()->emailLooksWrong());
  svc().forceResponse("POST", "/api/auth/otp/verify", 500, "", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().otpVerify("a@example.com", "1")))), systemL10n()->signInFailed());
  // Google sign-in is refused by the local service: its text or signInFailed, never a crash.
  const ApiException google = apiError(run(api().account().authGoogle("id-token")));
  EXPECT_TRUE(google.statusCode);
  EXPECT_FALSE(errorText(google).isEmpty());
}

TEST_F(ApiFixture, SignOutAdoptsTheGrantAndMakesAFreshDeviceId) {
  registerDevice();
  const QString deviceId = Prefs::getString("device_id");
  const QString before = *api().session().token();
  const auto grant = run(api().account().signOut());
  ASSERT_TRUE(grant.ok()) << describe(grant.error);
  EXPECT_EQ(svc().lastRequest("POST", "/api/auth/signout")->body, "{}");
  EXPECT_EQ(svc().lastRequest("POST", "/api/auth/signout")->header("Content-Type"), "application/json");
  EXPECT_EQ(api().session().token(), grant.value->value("token").toString());
  EXPECT_NE(api().session().token(), before);
  EXPECT_EQ(store().values.value("token"), *api().session().token());
  const QString fresh = Prefs::getString("device_id");
  EXPECT_EQ(fresh.size(), 20);
  EXPECT_NE(fresh, deviceId);

  svc().forceResponse("POST", "/api/auth/signout", 500, "", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().signOut()))), systemL10n()->signOutFailed());
}

TEST_F(ApiFixture, DeleteAccount) {
  registerDevice();
  const QString deviceId = Prefs::getString("device_id");
  const QString token = *api().session().token();

  // Refused: nothing changes here.
  svc().forceResponse("DELETE", "/api/me", 500, "", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().deleteAccount()))), systemL10n()->couldNotDeleteAccount());
  EXPECT_EQ(api().session().token(), token);
  EXPECT_EQ(store().values.value("token"), token);
  EXPECT_EQ(Prefs::getString("device_id"), deviceId);

  // Deleted, then the new registration fails: still a success, with the identity wiped.
  svc().drop("POST", "/api/register", -1);
  const auto deleted = run(api().account().deleteAccount());
  svc().clearScripts();
  EXPECT_TRUE(deleted.ok()) << describe(deleted.error);
  EXPECT_FALSE(api().session().token());
  EXPECT_FALSE(api().session().userId());
  EXPECT_FALSE(store().values.contains("token"));
  EXPECT_FALSE(Prefs::contains("user_id"));
  const QString newDevice = Prefs::getString("device_id");
  EXPECT_NE(newDevice, deviceId);
  EXPECT_EQ(bodyOf(*svc().lastRequest("POST", "/api/register")).value("device_id").toString(), newDevice);

  // The next init registers the new device id.
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_TRUE(api().session().token());
  EXPECT_EQ(bodyOf(*svc().lastRequest("POST", "/api/register")).value("device_id").toString(), newDevice);

  // Deleted and registered again in one go.
  svc().clearRequests();
  ASSERT_TRUE(run(api().account().deleteAccount()).ok());
  EXPECT_TRUE(api().session().token());
  EXPECT_EQ(store().values.value("token"), *api().session().token());
  EXPECT_EQ(logged("POST", "/api/register").size(), 1u);
}

TEST_F(ApiFixture, UpdateMeSendsOnlyTheGivenSettingsInOrder) {
  registerDevice();
  struct Case {
    AccountUpdate update;
    std::string body;
  };
  AccountUpdate all;
  all.preferredLanguage = "German";
  all.readyEmailOptOut = true;
  all.wipeAudioAfterProcessing = false;
  all.localOnlyMeetings = true;
  all.brandLine = "Line";
  all.fontSize = "large";
  all.brandName = "Acme";
  all.brandColor = "#112233";
  AccountUpdate emptyName;
  emptyName.brandName = "";
  AccountUpdate emptyLine;
  emptyLine.brandLine = "";
  AccountUpdate emptyColor;
  emptyColor.brandColor = "";
  const Case cases[] = {
      {AccountUpdate{}, "{}"},
      {emptyName, "{\"brand_name\":null}"},
      {emptyLine, "{\"brand_line\":\"\"}"},
      {emptyColor, "{\"brand_color\":null}"},
      {all,
       "{\"preferred_language\":\"German\",\"ready_email_opt_out\":true,"
       "\"wipe_audio_after_processing\":false,\"local_only_meetings\":true,\"brand_line\":\"Line\","
       "\"font_size\":\"large\",\"brand_name\":\"Acme\",\"brand_color\":\"#112233\"}"},
  };
  for (const Case& c : cases) {
    svc().forceResponse("PATCH", "/api/me", 200, "{}", 1);
    ASSERT_TRUE(run(api().account().updateMe(c.update)).ok());
    EXPECT_EQ(svc().lastRequest("PATCH", "/api/me")->body, c.body);
  }
  svc().forceResponse("PATCH", "/api/me", 500, "", 1);
  EXPECT_EQ(errorText(apiError(run(api().account().updateMe(all)))), systemL10n()->couldNotSaveSettings());
}

TEST_F(ApiFixture, TheTokenComesFromTheCredentialStore) {
  registerDevice();
  const QString token = *api().session().token();
  api().resetState();
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_EQ(api().session().token(), token);
  EXPECT_TRUE(logged("POST", "/api/register").empty());

  // A store that cannot be read fails init as it is.
  store().failReads = true;
  const auto failed = run(api().session().init());
  ASSERT_TRUE(failed.error);
  EXPECT_THROW(std::rethrow_exception(failed.error), CredentialStoreError);
  // The token is never written to the plain preferences.
  EXPECT_FALSE(Prefs::contains("token"));
}
