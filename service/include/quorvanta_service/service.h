// quorvanta_service/service.h — the local Quorvanta web service, runnable in-process.
//
// `quorvanta::service::Service` is the same server that the `quorvanta-service` program runs,
// as a C++ object, so that tests can start it on a free loopback port, talk to it with a real
// HTTP client, and script and inspect it:
//
//   quorvanta::service::ServiceOptions opts;
//   opts.dataDir = tempDir;                      // SQLite database and uploads live here
//   opts.processingDelay = std::chrono::milliseconds(200);
//   quorvanta::service::Service svc(opts);
//   int port = svc.start();                      // 0 (default) = pick a free port; 127.0.0.1 only
//   ... svc.baseUrl() == "http://127.0.0.1:<port>" ...
//   svc.lastOtpCode("a@b.c");                    // the e-mail code that the service "sent"
//   svc.forceResponse("GET", "/api/me", 500, R"({"error":"boom"})", 1);   // next call only
//   svc.delay("*", "/api/meetings*", std::chrono::seconds(5));           // hang (until stop())
//   svc.drop("POST", "/api/register", 1);        // close the connection without an answer
//   svc.requests();                              // every request as received
//   svc.stop();                                  // also done by the destructor
//
// Scripting rules match a method ("*" for any) and a path without its query: an exact path, or a
// prefix when the pattern ends with "*". `times` is the number of matching requests a rule still
// applies to (-1: until clearScripts()). Every request is logged first; then the first live delay
// rule that matches is waited out (a stop() ends the wait at once), then the first live drop or
// forced-response rule (in the order they were added) decides the answer; without one the request
// is served normally. Scripting applies to every route, the unauthenticated ones included.
// A recording upload (POST /api/meetings) is read and parsed (lastUpload()) before the rules
// apply; when a drop or forced answer is ahead for it, no meeting is kept.
//
// All members are safe to call from any thread while the service runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvanta::service {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as it reached the service.
struct LoggedRequest {
  std::string method;          // "GET", "POST", ...
  std::string target;          // raw request target: path and query exactly as sent
  std::string path;            // the path part of `target`, without the query, undecoded
  std::string query;           // the query part of `target` without "?", undecoded ("" if none)
  HeaderList headers;          // every header line (name as sent, value), sorted by name
  std::string body;            // the body bytes (only the first kMaxLoggedBody bytes)
  std::uint64_t bodySize = 0;  // number of body bytes actually received
  int status = 0;              // status answered; 0 when the connection was dropped

  static constexpr std::size_t kMaxLoggedBody = 1u << 20;

  // First value of a header, compared case-insensitively; "" when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
  // Number of header lines with that name (case-insensitive).
  std::size_t headerCount(std::string_view name) const;
};

// One part of a multipart upload as the service parsed it.
struct UploadPart {
  std::string name;                     // form field name
  std::optional<std::string> filename;  // present for file parts
  HeaderList headers;                   // the part's own header lines
  std::string value;                    // text fields: the value; file parts: empty
  std::uint64_t size = 0;               // bytes of the part's content
  std::filesystem::path storedAt;       // audio parts of a stored upload: where the content is kept

  std::string header(std::string_view name) const;  // case-insensitive, "" when absent
};

// The last recording upload (POST /api/meetings) the service parsed.
struct UploadRecord {
  std::string meetingId;                       // empty when the upload was refused
  std::string contentType;                     // the request's Content-Type
  std::optional<std::uint64_t> contentLength;  // the request's Content-Length header
  std::uint64_t bytesReceived = 0;             // body bytes actually read
  std::vector<UploadPart> parts;               // in the order they arrived
};

struct ServiceOptions {
  std::filesystem::path dataDir;  // required; created when missing
  // Time from an upload until its meeting turns from "processing" to "ready".
  std::chrono::milliseconds processingDelay{1500};
  // Write log lines (start-up, requests, e-mail codes) to standard output as well.
  bool logToStdout = false;
  // Serve the scripting routes under "/__admin/" (loopback only, like everything else). Each
  // request to them must carry the header "X-Admin-Secret: <adminSecret()>".
  bool adminRoutes = false;
  // The desktop version that GET /api/desktop/latest announces, and its download address.
  std::string latestVersion = "1.3.2";
  std::string latestWindowsUrl = "https://downloads.quorvanta.example/quorvanta-setup.exe";
  // E-mail codes one address may request within ten minutes (more are answered 429).
  int codeRequestsPerTenMinutes = 5;
  // The request log keeps at most this many requests (the oldest are dropped first).
  std::size_t maxLoggedRequests = 10000;
};

class Service {
 public:
  explicit Service(ServiceOptions options);
  ~Service();  // stops the service
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the database and listens on 127.0.0.1:port (0 picks a free port). Returns the port.
  // Throws std::runtime_error when the data folder, the database or the port cannot be used.
  int start(int port = 0);
  // Stops listening, ends pending delays and waits for the server thread. Idempotent.
  void stop();
  bool running() const;
  int port() const;             // 0 while not running
  std::string baseUrl() const;  // "http://127.0.0.1:<port>"
  // The random secret the scripting routes over HTTP require (new for every Service object).
  std::string adminSecret() const;

  // ---- inspection --------------------------------------------------------------------
  // The last e-mail code issued for an address (compared case-insensitively, trimmed).
  std::optional<std::string> lastOtpCode(const std::string& email) const;
  std::vector<LoggedRequest> requests() const;
  // The last logged request matching method ("*" any) and path pattern (as the rules).
  std::optional<LoggedRequest> lastRequest(std::string_view method = "*", std::string_view path = "*") const;
  void clearRequests();
  std::optional<UploadRecord> lastUpload() const;
  std::vector<std::string> logLines() const;  // the service's log, oldest first

  // ---- scripting ---------------------------------------------------------------------
  void forceResponse(std::string method, std::string path, int status, std::string body, int times = -1,
                     std::string contentType = "application/json");
  // Forced answer with extra headers (e.g. Content-Disposition).
  void forceResponseWithHeaders(std::string method, std::string path, int status, std::string body, HeaderList headers,
                                int times = -1, std::string contentType = "application/json");
  void delay(std::string method, std::string path, std::chrono::milliseconds delay, int times = -1);
  void drop(std::string method, std::string path, int times = -1);
  void clearScripts();

  // ---- state helpers for tests -------------------------------------------------------
  void setProcessingDelay(std::chrono::milliseconds delay);
  // Lets every meeting that is still processing become ready now (for tests that hold processing
  // with a long delay, so that what they see while it runs does not depend on how fast they run).
  void finishProcessing();
  // Forget every token, so the next authenticated request gets 401 (devices and accounts stay).
  void revokeAllTokens();
  // Whether a token is currently accepted.
  bool tokenValid(const std::string& token) const;
  // The user id a token belongs to, when it is valid.
  std::optional<std::string> userIdForToken(const std::string& token) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace quorvanta::service
