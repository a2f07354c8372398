// Registration, e-mail code sign-in, sign-out, the account and client events.
#include <openssl/crypto.h>

#include "impl.h"

namespace quorvanta::service {

namespace {
constexpr std::int64_t kCodeLifetimeMs = 10 * 60 * 1000;
// Wrong tries one code survives: the first four are counted in the row, the fifth deletes it.
constexpr int kMaxCodeAttempts = 5;
constexpr std::int64_t kCodeWindowMs = 10 * 60 * 1000;

// Every key a profile can be read with. loadProfileDoc lays the stored values over this document,
// so a key added here shows up with its default in accounts saved earlier; to reach the client it
// must also be listed in profileOf.
json defaultProfile() {
  return json{{"display_name", nullptr},      {"preferred_language", nullptr},
              {"local_only_meetings", false}, {"font_size", "medium"},
              {"brand_name", nullptr},        {"brand_line", nullptr},
              {"brand_color", nullptr},       {"brand_logo", false},
              {"ready_email_opt_out", false}, {"wipe_audio_after_processing", false},
              {"glossary", json::array()}};
}

// Accepts 1 to 128 bytes from 0x21 to 0x7e, so spaces, control characters and bytes of non-ASCII
// text are refused.
bool validDeviceId(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  for (unsigned char c : id)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

bool validColor(const std::string& c) {
  if (c.size() != 7 || c[0] != '#') return false;
  // The cast matters because isxdigit is undefined for negative char values. "#1A2b3C" passes,
  // while the short form "#abc" already fails on its length.
  for (std::size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
  return true;
}
}  // namespace

// Without an e-mail the account is anonymous, and verifyCode recognises it by that null column
// when it moves meetings into a signed-in account. The call opens no transaction, so callers that
// also issue a token wrap both in their own.
std::string ServiceCore::createUser(const std::optional<std::string>& email,
                                    const std::optional<std::string>& provider) {
  std::string id = randomId("u_", 16);
  db.exec("INSERT INTO users (id, email, auth_provider, profile, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
          {id, dbText(email), dbText(provider), defaultProfile().dump(), nowMs()});
  return id;
}

// Only the SHA-256 of the token is stored, so the returned text is the one chance to hand it to
// the client. Earlier tokens of the user stay valid, and a caller that replaces one must delete
// its row itself.
std::string ServiceCore::issueToken(const std::string& userId, const std::string& deviceId) {
  std::string token = randomToken(32);
  db.exec("INSERT INTO tokens (token_hash, user_id, device_id, created_at) VALUES (?1, ?2, ?3, ?4)",
          {sha256Hex(token), userId, deviceId, nowMs()});
  return token;
}

// Starts from the defaults and overwrites them key by key with what is stored, so the result has
// every default key even for an unknown user. A stored null counts as a value and replaces the
// default.
json ServiceCore::loadProfileDoc(const std::string& userId) {
  json doc = defaultProfile();
  auto row = db.queryOne("SELECT profile FROM users WHERE id = ?1", {userId});
  if (row) {
    // With exceptions turned off, unreadable text gives a discarded value that is not an object,
    // and the defaults stand.
    auto stored = json::parse(row->text(0), nullptr, false);
    if (stored.is_object())
      for (auto it = stored.begin(); it != stored.end(); ++it) doc[it.key()] = it.value();
  }
  return doc;
}

// Replaces the whole document. Callers load it with loadProfileDoc, change their keys and save it
// back; saving a partial document would reset the other keys to their defaults.
void ServiceCore::saveProfileDoc(const std::string& userId, const json& doc) {
  db.exec("UPDATE users SET profile = ?1 WHERE id = ?2", {doc.dump(), userId});
}

// Joins the columns of the user row with the profile document into what the client sees. Keys are
// copied by name, so anything else stored in the profile stays inside the service.
json ServiceCore::profileOf(const std::string& userId) {
  auto row = db.queryOne("SELECT email, auth_provider FROM users WHERE id = ?1", {userId});
  json doc = loadProfileDoc(userId);
  json out;
  out["user_id"] = userId;
  out["email"] = row && !row->isNull(0) ? json(row->text(0)) : json(nullptr);
  out["display_name"] = doc["display_name"];
  out["auth_provider"] = row && !row->isNull(1) ? json(row->text(1)) : json(nullptr);
  for (const char* k : {"preferred_language", "local_only_meetings", "font_size", "brand_name", "brand_line",
                        "brand_color", "brand_logo", "ready_email_opt_out", "wipe_audio_after_processing", "glossary"})
    out[k] = doc[k];
  return out;
}

// Removes the user and the rows that hang on the user's meetings and teams. Rows known only by a
// meeting or team id have to go while the meetings and teams can still be listed by owner, which
// is why the parent tables are cleared after their loops.
void ServiceCore::deleteUserData(const std::string& userId) {
  Transaction tx(db);
  for (const auto& row : db.query("SELECT id FROM meetings WHERE user_id = ?1", {userId})) {
    std::error_code ec;
    // The error code keeps a missing or locked folder from throwing, so the rows are deleted even
    // if files remain.
    std::filesystem::remove_all(audioDir() / row.text(0), ec);
    db.exec("DELETE FROM participants WHERE meeting_id = ?1", {row.text(0)});
    db.exec("DELETE FROM team_meetings WHERE meeting_id = ?1", {row.text(0)});
    db.exec("DELETE FROM shares WHERE meeting_id = ?1", {row.text(0)});
  }
  db.exec("DELETE FROM meetings WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM folders WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM people WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM self_pins WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM client_events WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM exports WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM campaign_taps WHERE user_id = ?1", {userId});
  // Owned teams disappear for all their members. The later delete by user_id takes this user out
  // of teams that others own.
  for (const auto& row : db.query("SELECT id FROM teams WHERE owner_id = ?1", {userId})) {
    db.exec("DELETE FROM team_members WHERE team_id = ?1", {row.text(0)});
    db.exec("DELETE FROM team_meetings WHERE team_id = ?1", {row.text(0)});
  }
  db.exec("DELETE FROM teams WHERE owner_id = ?1", {userId});
  db.exec("DELETE FROM team_members WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM tokens WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM devices WHERE user_id = ?1", {userId});
  db.exec("DELETE FROM users WHERE id = ?1", {userId});
  tx.commit();
  std::error_code ec;
  std::filesystem::remove(logoDir() / userId, ec);
}

namespace {
// Gives a computer its account without a sign-in. A known device id gets a new token for the
// account it is registered with; an unknown one, or one whose user row is gone, gets a new
// anonymous account and a devices row pointing to it.
void registerDevice(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!b->contains("device_id") || !(*b)["device_id"].is_string() ||
      !validDeviceId((*b)["device_id"].get<std::string>())) {
    c.fail(400, "A device id is required.");
    return;
  }
  std::string deviceId = (*b)["device_id"];
  std::string platform =
      b->contains("platform") && (*b)["platform"].is_string() ? (*b)["platform"].get<std::string>() : std::string();
  Transaction tx(s.db);
  std::string userId;
  auto row = s.db.queryOne("SELECT user_id FROM devices WHERE device_id = ?1", {deviceId});
  if (row && s.db.queryOne("SELECT id FROM users WHERE id = ?1", {row->text(0)})) {
    userId = row->text(0);
  } else {
    userId = s.createUser(std::nullopt, std::nullopt);
    s.db.exec(
        "INSERT OR REPLACE INTO devices (device_id, user_id, platform, created_at) "
        "VALUES (?1, ?2, ?3, ?4)",
        {deviceId, userId, platform, nowMs()});
  }
  std::string token = s.issueToken(userId, deviceId);
  // Committed before the reply, so the client never receives a token that is not stored yet.
  tx.commit();
  c.reply(json{{"token", token}, {"user_id", userId}});
}

// Creates a six-digit code for an address, within a limit per address. The address is trimmed and
// lower-cased exactly as in verifyCode, since both use it as the key.
void requestCode(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::string email = b->contains("email") && (*b)["email"].is_string()
                          ? lowerAscii(trimmed((*b)["email"].get<std::string>()))
                          : std::string();
  if (!validEmail(email)) {
    c.failCode(400, "invalid_email");
    return;
  }
  const auto now = nowMs();
  Transaction tx(s.db);
  // Drops requests older than the window for all addresses, so the count below needs no time
  // condition and the table stays small.
  s.db.exec("DELETE FROM otp_requests WHERE at < ?1", {now - kCodeWindowMs});
  auto count = s.db.queryOne("SELECT COUNT(*) FROM otp_requests WHERE email = ?1", {email});
  if (count && count->integer(0) >= s.opts.codeRequestsPerTenMinutes) {
    // Keeps the clean-up above. The refused request is not recorded, so asking again while blocked
    // does not lengthen the wait.
    tx.commit();
    c.fail(429, "Too many codes requested. Please wait a few minutes.");
    return;
  }
  s.db.exec("INSERT INTO otp_requests (email, at) VALUES (?1, ?2)", {email, now});
  std::string code = randomDigits(6);
  // Attempts start at 0 again with each new code.
  s.db.exec("INSERT OR REPLACE INTO otp_codes (email, code, expires_at, attempts) VALUES (?1, ?2, ?3, 0)",
            {email, code, now + kCodeLifetimeMs});
  tx.commit();
  s.logLine("sign-in code for " + email + ": " + code);
  c.reply(json{{"sent", true}});
}

// Exchanges a valid code for a token of the account with that e-mail, creating the account on
// first use. The check, the move of anonymous data and the change of token run in one transaction.
void verifyCode(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::string email = b->contains("email") && (*b)["email"].is_string()
                          ? lowerAscii(trimmed((*b)["email"].get<std::string>()))
                          : std::string();
  std::string code =
      b->contains("code") && (*b)["code"].is_string() ? trimmed((*b)["code"].get<std::string>()) : std::string();
  if (!validEmail(email) || code.empty()) {
    c.failCode(400, "invalid_request");
    return;
  }
  Transaction tx(s.db);
  auto row = s.db.queryOne("SELECT code, expires_at, attempts FROM otp_codes WHERE email = ?1", {email});
  const bool live = row && row->integer(1) > nowMs() && row->integer(2) < kMaxCodeAttempts;
  const std::string stored = row ? row->text(0) : std::string();
  // A missing row leaves the stored text empty, and live is false then, so nothing can match. The
  // sizes are compared first because CRYPTO_memcmp reads the same length from both.
  const bool same = live && stored.size() == code.size() && CRYPTO_memcmp(stored.data(), code.data(), code.size()) == 0;
  if (!same) {
    if (row) {
      // An expired or used-up code is removed at once. Otherwise, with four failures on record, 4
      // + 1 reaches the limit of 5 and the row goes; with three it is raised to four.
      if (!live || row->integer(2) + 1 >= kMaxCodeAttempts)
        s.db.exec("DELETE FROM otp_codes WHERE email = ?1", {email});
      else
        s.db.exec("UPDATE otp_codes SET attempts = attempts + 1 WHERE email = ?1", {email});
    }
    // A failed try must be committed too, or the attempt count would not grow.
    tx.commit();
    c.failCode(401, "wrong_code");
    return;
  }
  // A code works once: it is gone before the new token is issued.
  s.db.exec("DELETE FROM otp_codes WHERE email = ?1", {email});
  std::string userId;
  if (auto u = s.db.queryOne("SELECT id FROM users WHERE email = ?1", {email})) {
    userId = u->text(0);
  } else {
    userId = s.createUser(email, std::string("email"));
  }
  // What the anonymous account of this computer made so far moves into the account.
  auto caller = s.db.queryOne("SELECT email FROM users WHERE id = ?1", {c.userId});
  // Only an account without an e-mail is merged. A caller already signed in under another address
  // keeps its data, and the id test skips a move onto itself.
  if (caller && caller->isNull(0) && c.userId != userId) {
    s.db.exec("UPDATE meetings SET user_id = ?1 WHERE user_id = ?2", {userId, c.userId});
    s.db.exec("UPDATE folders SET user_id = ?1 WHERE user_id = ?2", {userId, c.userId});
    s.db.exec("UPDATE people SET user_id = ?1 WHERE user_id = ?2", {userId, c.userId});
  }
  s.db.exec("UPDATE users SET auth_provider = 'email' WHERE id = ?1", {userId});
  // The device id has to be read before the old token's row is deleted, because it is carried over
  // to the new token.
  auto device = s.db.queryOne("SELECT device_id FROM tokens WHERE token_hash = ?1", {c.tokenHash});
  // The token the code was checked with ends here: the new one replaces it.
  s.db.exec("DELETE FROM tokens WHERE token_hash = ?1", {c.tokenHash});
  std::string token = s.issueToken(userId, device ? device->text(0) : std::string());
  tx.commit();
  s.logLine("signed in " + email);
  c.reply(json{{"token", token}, {"user_id", userId}});
}

void googleSignIn(ServiceCore&, Ctx& c) {
  c.fail(501, "Google sign-in is not available on this service. Use an e-mail code.");
}

// Ends the current token and puts the client on a new, empty anonymous account, so it can go on
// calling Bearer routes without registering again. The new token has no device id; other tokens of
// the old account stay valid.
void signOut(ServiceCore& s, Ctx& c) {
  Transaction tx(s.db);
  s.db.exec("DELETE FROM tokens WHERE token_hash = ?1", {c.tokenHash});
  std::string userId = s.createUser(std::nullopt, std::nullopt);
  std::string token = s.issueToken(userId, std::string());
  tx.commit();
  c.reply(json{{"token", token}, {"user_id", userId}});
}

void getAccount(ServiceCore& s, Ctx& c) { c.reply(s.profileOf(c.userId)); }

// Applies a partial change: keys missing from the body keep their stored values. All checks work
// on a copy of the profile and the save comes last, so one bad value leaves everything as it was.
void updateAccount(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  json doc = s.loadProfileDoc(c.userId);
  // Returns false only after it has sent the failure, so the caller must just return. The limit
  // counts bytes, not characters, and a null clears the value.
  auto textOrNull = [&](const char* key, std::size_t max, bool nullable) -> bool {
    if (!b->contains(key)) return true;
    const json& v = (*b)[key];
    if (v.is_null() && nullable) {
      doc[key] = nullptr;
      return true;
    }
    if (!v.is_string() || v.get<std::string>().size() > max) {
      c.fail(400, std::string("Invalid value for ") + key + ".");
      return false;
    }
    doc[key] = v;
    return true;
  };
  auto flag = [&](const char* key) -> bool {
    if (!b->contains(key)) return true;
    if (!(*b)[key].is_boolean()) {
      c.fail(400, std::string("Invalid value for ") + key + ".");
      return false;
    }
    doc[key] = (*b)[key];
    return true;
  };
  // The || chain stops at the first bad key, so only one failure is answered.
  if (!textOrNull("preferred_language", 64, true) || !textOrNull("display_name", 100, true) ||
      !flag("ready_email_opt_out") || !flag("wipe_audio_after_processing") || !flag("local_only_meetings") ||
      !textOrNull("brand_line", 200, true) || !textOrNull("brand_name", 100, true) ||
      !textOrNull("brand_color", 7, true))
    return;
  if (b->contains("font_size")) {
    const json& v = (*b)["font_size"];
    if (!v.is_string() || (v != "small" && v != "medium" && v != "large")) {
      c.fail(400, "Invalid value for font_size.");
      return;
    }
    doc["font_size"] = v;
  }
  // The length check above still lets "#abc" or an empty text through; the exact form is tested
  // here on the merged profile. Null is the way to remove the colour.
  if (doc["brand_color"].is_string() && !validColor(doc["brand_color"].get<std::string>())) {
    c.fail(400, "The colour must be # followed by six hexadecimal digits.");
    return;
  }
  s.saveProfileDoc(c.userId, doc);
  c.reply(s.profileOf(c.userId));
}

void deleteAccount(ServiceCore& s, Ctx& c) {
  s.deleteUserData(c.userId);
  s.logLine("account deleted");
  c.reply(json{{"deleted", true}});
}

// Stores a report from the client leniently: only the kind is required. Long texts are cut at 100
// and 4000 bytes instead of refused, and a context that is not an object becomes an empty one.
void storeClientEvent(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!b->contains("kind") || !(*b)["kind"].is_string()) {
    c.fail(400, "An event kind is required.");
    return;
  }
  std::string kind = (*b)["kind"].get<std::string>().substr(0, 100);
  std::string message = b->contains("message") && (*b)["message"].is_string()
                            ? (*b)["message"].get<std::string>().substr(0, 4000)
                            : std::string();
  json context = b->contains("context") && (*b)["context"].is_object() ? (*b)["context"] : json::object();
  s.db.exec("INSERT INTO client_events (user_id, kind, message, context, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
            {c.userId, kind, message, context.dump(), nowMs()});
  c.reply(json{{"ok", true}});
}
}  // namespace

void addAccountRoutes(ServiceCore& s) {
  // The only route here that works without a token. Even the code routes need one, so a client
  // registers first, and verifyCode uses that token to find the anonymous account and the device.
  s.addRoute("POST", "/api/register", Auth::None, registerDevice);
  s.addRoute("POST", "/api/auth/otp/request", Auth::Bearer, requestCode);
  s.addRoute("POST", "/api/auth/otp/verify", Auth::Bearer, verifyCode);
  s.addRoute("POST", "/api/auth/google", Auth::Bearer, googleSignIn);
  s.addRoute("POST", "/api/auth/signout", Auth::Bearer, signOut);
  s.addRoute("GET", "/api/me", Auth::Bearer, getAccount);
  s.addRoute("PATCH", "/api/me", Auth::Bearer, updateAccount);
  s.addRoute("DELETE", "/api/me", Auth::Bearer, deleteAccount);
  s.addRoute("POST", "/api/client-events", Auth::Bearer, storeClientEvent);
}

}  // namespace quorvanta::service
