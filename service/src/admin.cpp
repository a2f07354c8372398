// The scripting routes under /__admin/, served only when the service was started with them.
#include "impl.h"

namespace quorvanta::service {

namespace {
// A missing body, a missing key and a value of another type all give `def`, so a malformed field
// is not reported to the caller.
std::string textField(const Ctx& ctx, const char* key, std::string def = {}) {
  // The order matters: contains() must succeed before the index, which needs a key that exists.
  if (ctx.jbody && ctx.jbody->contains(key) && (*ctx.jbody)[key].is_string()) return (*ctx.jbody)[key];
  return def;
}

// Only JSON integers count; 2.5 or "2" gives `def`.
std::int64_t numberField(const Ctx& ctx, const char* key, std::int64_t def) {
  if (ctx.jbody && ctx.jbody->contains(key) && (*ctx.jbody)[key].is_number_integer())
    return (*ctx.jbody)[key].get<std::int64_t>();
  return def;
}

// A scripting rule from the body of POST /__admin/force, /delay or /drop.
Rule ruleFrom(const Ctx& ctx, Rule::Kind kind) {
  // Every field has a default, so an empty body makes a rule that matches every method and path
  // with no limit on its uses.
  Rule r(kind, textField(ctx, "method", "*"), textField(ctx, "path", "*"),
         static_cast<int>(numberField(ctx, "times", -1)));
  // The fields below are filled for all three kinds, whether or not the kind has a use for them.
  r.status = static_cast<int>(numberField(ctx, "status", 500));
  r.body = textField(ctx, "body");
  r.contentType = textField(ctx, "content_type", "application/json");
  r.delay = std::chrono::milliseconds(numberField(ctx, "ms", 0));
  // Extra headers of a forced answer: [[name, value], ...].
  if (ctx.jbody && ctx.jbody->contains("headers") && (*ctx.jbody)["headers"].is_array()) {
    for (const auto& h : (*ctx.jbody)["headers"]) {
      // Entries that are not a pair of strings are skipped without an error.
      if (h.is_array() && h.size() == 2 && h[0].is_string() && h[1].is_string())
        r.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
    }
  }
  return r;
}

// Pairs in an array, not an object, so that repeated header names and their order survive.
json headersJson(const HeaderList& headers) {
  // An explicit array, since a default json value is null and an empty list would print as null
  // instead of [].
  json h = json::array();
  for (const auto& [k, v] : headers) h.push_back(json::array({k, v}));
  return h;
}

// Three bytes make four digits of 6 bits, and a short last group is padded. "Hi" gives the group
// 0x486900, the digit values 18, 6 and 36, and so "SGk=".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise extend its sign over the bytes already in the group.
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes fill n + 1 digits, hence k <= n; the remaining places become '='.
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// One logged request as JSON. A body that is not UTF-8 text (a recording, a logo) cannot stand in
// a JSON string: "body" then gives its size, and "body_base64" the bytes themselves.
json loggedJson(const LoggedRequest& e) {
  const json h = headersJson(e.headers);
  const bool text = validUtf8(e.body);
  json entry{{"method", e.method},
             {"target", e.target},
             {"headers", h},
             {"body", text ? e.body : "(" + std::to_string(e.bodySize) + " bytes that are not UTF-8 text)"},
             {"body_size", e.bodySize},
             {"status", e.status}};
  // Encodes the bytes the log kept, which stop at kMaxLoggedBody, so they can decode to fewer than
  // body_size.
  if (!text) entry["body_base64"] = base64(e.body);
  return entry;
}

void listRequests(ServiceCore& s, Ctx& ctx) {
  json list = json::array();
  {
    // The lock covers only the reading of the log; the text is produced after it is released.
    std::lock_guard lock(s.mu);
    for (const auto& e : s.log) list.push_back(loggedJson(e));
  }
  ctx.status = 200;
  ctx.contentType = "application/json";
  // By default dump() throws on a string that is not UTF-8. Targets and header values are logged
  // as sent, so bad bytes are replaced instead.
  ctx.out = json{{"requests", list}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The last recording upload as JSON ({} when there was none); text values that are not UTF-8
// show replacement characters.
void lastUpload(ServiceCore& s, Ctx& ctx) {
  std::optional<UploadRecord> upload;
  {
    // Copies the record under the lock, so the JSON below is built from a stable copy without
    // holding up other threads.
    std::lock_guard lock(s.mu);
    upload = s.upload;
  }
  json out = json::object();
  if (upload) {
    json parts = json::array();
    for (const auto& p : upload->parts) {
      parts.push_back(json{{"name", p.name},
                           {"filename", p.filename ? json(*p.filename) : json(nullptr)},
                           {"headers", headersJson(p.headers)},
                           {"value", p.value},
                           {"size", p.size},
                           {"stored_at", p.storedAt.string()}});
    }
    // A missing Content-Length shows as null, which keeps it apart from a length of 0; filename
    // does the same for text fields.
    out = json{{"meeting_id", upload->meetingId},
               {"content_type", upload->contentType},
               {"content_length", upload->contentLength ? json(*upload->contentLength) : json(nullptr)},
               {"bytes_received", upload->bytesReceived},
               {"parts", parts}};
  }
  ctx.status = 200;
  ctx.contentType = "application/json";
  ctx.out = json{{"upload", out}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

void logLines(ServiceCore& s, Ctx& ctx) {
  json lines = json::array();
  {
    std::lock_guard lock(s.mu);
    for (const auto& line : s.lines) lines.push_back(line);
  }
  ctx.status = 200;
  ctx.contentType = "application/json";
  ctx.out = json{{"lines", lines}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The table is searched by the token's SHA-256, so the token given must be hashed first.
void tokenOwner(ServiceCore& s, Ctx& ctx) {
  // The token travels in the body, never in the address.
  auto row = s.db.queryOne("SELECT user_id FROM tokens WHERE token_hash = ?1", {sha256Hex(textField(ctx, "token"))});
  if (!row) return ctx.fail(404, "No such token.");
  ctx.reply(json{{"user_id", row->text(0)}});
}

// The address is trimmed and lower-cased before the lookup, so case and outer spaces make no
// difference.
void lastCode(ServiceCore& s, Ctx& ctx) {
  auto it = ctx.query.find("email");
  auto row = s.db.queryOne("SELECT code FROM otp_codes WHERE email = ?1",
                           {lowerAscii(trimmed(it == ctx.query.end() ? "" : it->second))});
  if (!row) return ctx.fail(404, "No code for that address.");
  ctx.reply(json{{"code", row->text(0)}});
}
}  // namespace

// Picks the action by method and name together; a known name with the wrong method falls through
// to the 404 at the end.
void ServiceCore::adminRoute(Ctx& ctx) {
  // The path must already start with "/__admin/": its nine characters are cut off unchecked, and
  // "/__admin/otp" leaves "otp".
  const std::string sub = ctx.path.substr(std::string("/__admin/").size());
  const bool post = ctx.method == "POST", get = ctx.method == "GET";
  if (post && (sub == "force" || sub == "delay" || sub == "drop")) {
    // The rule is built before the lock is taken, so parsing does not hold up other threads.
    Rule r = ruleFrom(ctx, sub == "force" ? Rule::Kind::Force : sub == "delay" ? Rule::Kind::Delay : Rule::Kind::Drop);
    std::lock_guard lock(mu);
    // Appended at the end, because rules are tried in the order they were added.
    rules.push_back(std::move(r));
    ctx.reply(json::object());
  } else if (post && sub == "clear") {
    std::lock_guard lock(mu);
    rules.clear();
    ctx.reply(json::object());
  } else if (get && sub == "requests") {
    listRequests(*this, ctx);
  } else if (ctx.method == "DELETE" && sub == "requests") {
    clearLog();
    ctx.reply(json::object());
  } else if (get && sub == "otp") {
    lastCode(*this, ctx);
  } else if (get && sub == "upload") {
    lastUpload(*this, ctx);
  } else if (get && sub == "log") {
    logLines(*this, ctx);
  } else if (post && sub == "processing-delay") {
    // The current delay is the default, so a body without an integer "ms" changes nothing.
    processingDelayMs = numberField(ctx, "ms", processingDelayMs);
    ctx.reply(json::object());
  } else if (post && sub == "finish-processing") {
    finishAllProcessing();
    ctx.reply(json::object());
  } else if (post && sub == "revoke-tokens") {
    // Removes only the token rows; the /token route then answers 404 for the old ones.
    db.exec("DELETE FROM tokens");
    ctx.reply(json::object());
  } else if (post && sub == "token") {
    tokenOwner(*this, ctx);
  } else {
    ctx.fail(404, "Not found.");
  }
}

}  // namespace quorvanta::service
