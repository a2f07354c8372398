// Internals of the local service shared by its source files.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "db.h"
#include "quorvanta_service/service.h"

namespace quorvanta::service {

using json = nlohmann::ordered_json;

// ---- small helpers (util.cpp) ----------------------------------------------------------
std::string randomToken(std::size_t bytes = 32);                        // url-safe, secure random
std::string randomId(std::string_view prefix, std::size_t chars = 16);  // base36
std::string randomDigits(std::size_t n);
std::string sha256Hex(std::string_view data);
std::string lowerAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);  // ASCII letters
std::string trimmed(std::string_view s);
std::string percentDecode(std::string_view s);
std::int64_t nowMs();
std::string isoUtc(std::int64_t ms);  // 2026-01-02T03:04:05.000Z
std::string dayUtc(std::int64_t ms);  // 2026-01-02
std::optional<std::int64_t> parseIsoMs(std::string_view text);
bool pathMatches(std::string_view pattern, std::string_view path);
bool methodMatches(std::string_view pattern, std::string_view method);
std::map<std::string, std::string> parseQuery(std::string_view query);
bool validEmail(std::string_view email);
bool validUtf8(std::string_view text);
// At most `maxChars` characters of a UTF-8 text, never cut inside one (a byte that is no part of a
// character counts as one).
std::string cutText(std::string_view text, std::size_t maxChars);
// The text with each byte that is no part of a UTF-8 character replaced by U+FFFD: a record stored
// with a broken text still reads, and its answer can be written.
std::string validText(std::string_view text);

// ---- reading JSON values ---------------------------------------------------------------------
// The app sends null for "none" (an unassigned owner, an empty due text), and records keep what
// it sent: a null value reads as a missing one, in request bodies and stored records alike.

// The value of `key`, or nullptr when `object` is not an object or the key is missing or null.
inline const json* presentValue(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}
// The value of `key` as T, or `fallback` when it is missing or null. A value of another type
// throws json::type_error (a request value of the wrong type).
template <class T>
T valueOr(const json& object, const char* key, T fallback) {
  const json* v = presentValue(object, key);
  return v ? v->get<T>() : std::move(fallback);
}
inline std::string valueOr(const json& object, const char* key, const char* fallback) {
  return valueOr(object, key, std::string(fallback));
}

// Header under which the original Content-Type of a multipart request is kept while the body is
// read as raw bytes (the service parses multipart bodies itself, streaming).
inline constexpr const char* kHiddenContentType = "X-Quorvanta-Original-Content-Type";

// ---- request context ------------------------------------------------------------------
struct FileAnswer {
  std::filesystem::path path;
  std::string contentType;
  std::string disposition;  // full Content-Disposition value, or empty
  bool ranges = false;      // honour Range requests
};

struct Ctx {
  const httplib::Request* req = nullptr;
  std::string method;
  std::string path;                          // undecoded path
  std::map<std::string, std::string> query;  // decoded values
  std::vector<std::string> params;           // decoded path captures
  std::string reqContentType;                // the request's Content-Type
  std::string body;
  std::optional<json> jbody;  // the body as JSON when it parsed
  std::string userId;         // set on authenticated routes
  std::string tokenHash;

  int status = 200;
  std::string out;
  std::string contentType = "application/json";
  HeaderList headers;
  std::optional<FileAnswer> file;

  void reply(const json& j, int st = 200) {
    status = st;
    out = j.dump();
    contentType = "application/json";
  }
  void fail(int st, std::string_view message) { reply(json{{"error", std::string(message)}}, st); }
  // An answer without an "error" text, so that the client shows its own wording.
  void failCode(int st, std::string_view code) { reply(json{{"error_code", std::string(code)}}, st); }
  void bytes(std::string data, std::string type, std::string disposition = {}) {
    status = 200;
    out = std::move(data);
    contentType = std::move(type);
    if (!disposition.empty()) headers.emplace_back("Content-Disposition", disposition);
  }
  // The JSON body as an object; answers 400 and returns nullptr when it is not one.
  const json* object();
  std::string param(std::size_t i) const { return i < params.size() ? params[i] : std::string(); }
};

enum class Auth { None, Bearer, BearerOrQuery };

struct ServiceCore;
struct Refusal;
// A route's handler: the service and the request it answers.
using Handler = std::function<void(ServiceCore&, Ctx&)>;

struct Route {
  std::string method;
  std::regex pattern;
  Auth auth;
  Handler handler;
};

struct Rule {
  enum class Kind { Delay, Drop, Force };
  Rule(Kind k, std::string m, std::string p, int times)
      : kind(k), method(std::move(m)), path(std::move(p)), remaining(times) {}
  Kind kind;
  std::string method;
  std::string path;
  int remaining;  // -1: unlimited
  std::chrono::milliseconds delay{0};
  int status = 0;
  std::string body;
  std::string contentType;
  HeaderList headers;
};

// The service's state and request flow; the route files add their routes to it.
struct ServiceCore {
  explicit ServiceCore(ServiceOptions o) : opts(std::move(o)) {}

  ServiceOptions opts;
  Db db;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<int> boundPort{0};
  std::atomic<bool> stopping{false};
  std::atomic<std::int64_t> processingDelayMs{1500};
  std::vector<Route> routes;
  const std::string adminSecret = randomToken(24);  // needed by the scripting routes over HTTP
  std::mutex uploadMu;  // one upload at a time decides whether its recording is a new meeting

  mutable std::mutex mu;  // guards everything below
  std::condition_variable cv;
  std::vector<Rule> rules;
  std::vector<LoggedRequest> log;
  std::vector<std::uint64_t> logSeq;  // sequence number of each log entry
  std::uint64_t nextSeq = 0;
  std::size_t logBodyBytes = 0;
  std::optional<UploadRecord> upload;
  std::deque<std::string> lines;

  // paths
  std::filesystem::path dataDir() const { return opts.dataDir; }
  std::filesystem::path audioDir() const { return opts.dataDir / "audio"; }
  std::filesystem::path logoDir() const { return opts.dataDir / "logos"; }
  std::filesystem::path tmpDir() const { return opts.dataDir / "tmp"; }

  void logLine(std::string line);
  void openDatabase();
  void buildRoutes();
  void addRoute(std::string method, std::string pattern, Auth auth, Handler h);

  // request flow (request_flow.cpp)
  void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
  bool authenticate(Ctx& ctx, Auth auth);
  std::optional<Rule> takeRule(Rule::Kind kind, std::string_view method, std::string_view path);
  std::optional<Rule> takeAnswerRule(std::string_view method, std::string_view path);
  bool answerRuleAhead(std::string_view method, std::string_view path) const;
  bool anyRuleAhead(std::string_view method, std::string_view path) const;
  void waitFor(std::chrono::milliseconds d);
  void dropConnection(const httplib::Request& req);
  std::uint64_t remember(const LoggedRequest& entry);
  void setLoggedStatus(std::uint64_t seq, int status);
  const Route* matchRoute(const Ctx& ctx, bool& pathKnown, std::vector<std::string>* params) const;
  bool admitted(Ctx& ctx);
  void route(Ctx& ctx);
  void answerUnread(Ctx& ctx, const httplib::ContentReader* reader, LoggedRequest& entry, bool logged,
                    httplib::Response& res);
  void refuse(const Ctx& ctx, const Refusal& refusal, LoggedRequest& entry, bool logged, httplib::Response& res);
  void writeAnswer(Ctx& ctx, httplib::Response& res, const httplib::Request& req);
  void clearLog();

  // the scripting routes under /__admin/ (admin.cpp)
  void adminRoute(Ctx& ctx);

  // accounts (routes_account.cpp)
  std::string issueToken(const std::string& userId, const std::string& deviceId);
  std::string createUser(const std::optional<std::string>& email, const std::optional<std::string>& provider);
  json profileOf(const std::string& userId);
  json loadProfileDoc(const std::string& userId);
  void saveProfileDoc(const std::string& userId, const json& doc);
  void deleteUserData(const std::string& userId);

  // meeting records (meeting_store.cpp), processing (processing.cpp), the upload (upload.cpp)
  void uploadMeeting(const httplib::Request& req, Ctx& ctx, const httplib::ContentReader& reader, LoggedRequest& entry,
                     bool keep);
  void finishDueMeetings();
  // Every meeting still processing is ready now.
  void finishAllProcessing();
  std::optional<json> loadMeeting(const std::string& userId, const std::string& id);
  std::optional<json> loadMeetingAnyOwner(const std::string& id, std::string* owner = nullptr);
  void saveMeeting(const std::string& id, const json& doc);
  std::vector<json> listMeetingDocs(const std::string& userId);
};

struct Service::Impl : ServiceCore {
  using ServiceCore::ServiceCore;
};

// ---- the routes, one group per domain (routes_<domain>.cpp) -----------------------------------
void addAccountRoutes(ServiceCore& s);      // registration, sign-in, sign-out, the account, client events
void addCatalogRoutes(ServiceCore& s);      // templates and the desktop version
void addMeetingRoutes(ServiceCore& s);      // the list, one meeting, its changes, deletion, retry
void addMinutesRoutes(ServiceCore& s);      // segments, minutes, term fixes
void addQuestionRoutes(ServiceCore& s);     // translation, questions, insights, follow-up, e-mail
void addParticipantRoutes(ServiceCore& s);  // a meeting's participants
void addTaskRoutes(ServiceCore& s);         // tasks across meetings and one meeting's tasks
void addShareRoutes(ServiceCore& s);        // share links, their preview and import
void addExportRoutes(ServiceCore& s);       // PDF, Word, Markdown, the zip of PDFs, the data export
void addAudioRoutes(ServiceCore& s);        // a meeting's recording
void addFolderRoutes(ServiceCore& s);
void addPeopleRoutes(ServiceCore& s);
void addTeamRoutes(ServiceCore& s);
void addSelfRoutes(ServiceCore& s);    // the self space and its pins
void addSearchRoutes(ServiceCore& s);  // search, statistics, questions across meetings, briefs
void addBrandRoutes(ServiceCore& s);   // glossary, letterhead logo, brand colours, campaign taps

}  // namespace quorvanta::service
