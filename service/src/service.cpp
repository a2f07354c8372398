// The service object: start/stop, the database schema, the route table and the in-process
// inspection and scripting API.
#include <sys/socket.h>

#include <algorithm>
#include <deque>
#include <iostream>

#include "impl.h"

namespace quorvanta::service {

namespace {
// Most connections the service serves at once; more wait for one of them to end.
constexpr std::size_t kMaxWorkers = 256;
// How long a connection may wait for the next request, and for the rest of one it has begun.
constexpr time_t kKeepAliveSeconds = 2;
constexpr time_t kReadTimeoutSeconds = 10;

// The workers that serve connections. A connection holds its worker for as long as it stays
// open, idle or not, so the pool adds a worker whenever a connection arrives and every worker
// is taken (up to kMaxWorkers): connections left idle do not keep other requests waiting.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  // Destroying a thread that is still joinable ends the process, so the workers are joined here as
  // well. After an earlier shutdown() this does nothing more, since joined threads are no longer
  // joinable.
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> job) override {
    std::lock_guard lock(mu_);
    jobs_.push_back(std::move(job));
    // The new job is already counted. With two workers waiting, one queued job gives 1 > 2, so a
    // waiter is woken; a third job queued before either wakes gives 3 > 2 and adds a worker. A
    // woken worker counts as waiting until it has the lock again, and its job stays queued until
    // then, so the two numbers remain comparable. At kMaxWorkers the job waits for a worker to
    // come free.
    if (jobs_.size() > waiting_ && workers_.size() < kMaxWorkers)
      workers_.emplace_back([this] { work(); });
    else
      cv_.notify_one();
  }

  // Finishes the connections already taken, then ends the workers (after the last enqueue).
  void shutdown() override {
    {
      // Set under the lock so that a worker cannot test the condition, miss the change and then
      // sleep through the notification.
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    // The lock is released by now because the workers need it to finish; holding it while joining
    // would deadlock.
    for (auto& t : workers_)
      if (t.joinable()) t.join();
  }

 private:
  void work() {
    std::unique_lock lock(mu_);
    for (;;) {
      ++waiting_;
      cv_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      --waiting_;
      // An empty queue after the wait means the pool is stopping. While jobs remain, a stopping
      // worker keeps taking them, so queued connections are still served.
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // A job serves a whole connection, so the lock is given up meanwhile; otherwise connections
      // would run one at a time and enqueue() would block.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t waiting_ = 0;  // workers waiting for a job
  bool stopping_ = false;
};

// Returns the first match. A missing header and an empty one both give "", which is why
// hasHeader() counts matches instead of testing this result.
std::string headerIn(const HeaderList& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (equalsIgnoreCase(k, name)) return v;
  return {};
}
}  // namespace

// ---- public record helpers -------------------------------------------------------------
std::string LoggedRequest::header(std::string_view name) const { return headerIn(headers, name); }
bool LoggedRequest::hasHeader(std::string_view name) const { return headerCount(name) > 0; }
std::size_t LoggedRequest::headerCount(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& h : headers)
    if (equalsIgnoreCase(h.first, name)) ++n;
  return n;
}
std::string UploadPart::header(std::string_view name) const { return headerIn(headers, name); }

// A missing or unparsed body and JSON of another kind, such as an array, get the same 400. The
// pointer refers to the context's own body, so it is valid only while that body is kept.
const json* Ctx::object() {
  if (!jbody || !jbody->is_object()) {
    fail(400, "The request body must be a JSON object.");
    return nullptr;
  }
  return &*jbody;
}

// ---- Service --------------------------------------------------------------------------
Service::Service(ServiceOptions options) : d(std::make_unique<Impl>(std::move(options))) {
  // Copied into a separate value that setProcessingDelay() can change later and that uploads read
  // when they store a meeting.
  d->processingDelayMs = d->opts.processingDelay.count();
}

Service::~Service() { stop(); }

int Service::start(int port) {
  // A second call while running changes nothing and returns the port in use, even if another one
  // was asked for.
  if (running()) return d->boundPort;
  if (d->opts.dataDir.empty()) throw std::runtime_error("no data folder given");
  std::error_code ec;
  // Uploads cut off by an earlier end of the service leave their parts here.
  std::filesystem::remove_all(d->tmpDir(), ec);
  // The temporary folder was just removed and is made again here, since uploads create their work
  // folders in it. The error code is overwritten by each creation, so a failed clean-up alone does
  // not stop the start.
  for (const auto& dir : {d->dataDir(), d->audioDir(), d->logoDir(), d->tmpDir()}) {
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  }
  // Comes after the folders, because the database file lies in the data folder.
  d->openDatabase();
  // The table outlives stop(), so a restart must not build it again or the routes would be added
  // twice.
  if (d->routes.empty()) d->buildRoutes();

  // An earlier stop() leaves this true, so it is reset before anything is served.
  d->stopping = false;
  d->server = std::make_unique<httplib::Server>();
  auto& svr = *d->server;
  svr.new_task_queue = [] { return new ConnectionPool; };
  // An idle connection still holds one of the limited workers, so it is let go soon.
  svr.set_keep_alive_timeout(kKeepAliveSeconds);
  svr.set_read_timeout(kReadTimeoutSeconds);
  svr.set_write_timeout(30);
  // Lifts the library's own size limit, past which it would refuse a body before the handler could
  // read it.
  svr.set_payload_max_length(std::numeric_limits<std::size_t>::max());
  // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a
  // second service share (and silently split) a port that is already taken.
  svr.set_socket_options([](socket_t sock) {
    // Lets a restarted service bind its port while connections of the previous run are still in
    // TIME_WAIT.
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // The handlers keep this plain pointer. It stays valid because stop(), which the destructor
  // calls too, joins the server thread before the Impl is destroyed.
  Impl* impl = d.get();
  svr.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    // Let multipart bodies arrive as raw bytes: hide their Content-Type from the library's
    // own (buffering) multipart reader; the request object is the library's mutable one.
    auto& r = const_cast<httplib::Request&>(req);
    r.headers.erase(kHiddenContentType);  // only ever set here, never taken from a client
    auto ct = r.get_header_value("Content-Type");
    // A prefix test in lower case, since media types ignore case. The original text is what gets
    // stored, because the boundary in it is case-sensitive: "Multipart/Form-Data; boundary=AbC"
    // must keep "AbC".
    if (lowerAscii(ct).rfind("multipart/", 0) == 0) {
      r.headers.erase("Content-Type");
      r.headers.emplace(kHiddenContentType, ct);
    }
    // Unhandled passes the request on to the catch-all handlers below.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto plain = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res, nullptr); };
  auto withBody = [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    impl->handle(req, res, &reader);
  };
  // The library only separates the methods; paths are matched against the service's own route
  // table. Methods registered with a content reader have their body handed over as it arrives
  // instead of being buffered first, which lets uploads stream to disk.
  svr.Get(".*", plain);
  svr.Post(".*", withBody);
  svr.Put(".*", withBody);
  svr.Patch(".*", withBody);
  svr.Delete(".*", withBody);
  svr.Options(".*", plain);

  int bound = port;
  if (port == 0) {
    bound = svr.bind_to_any_port("127.0.0.1");
    if (bound <= 0) throw std::runtime_error("cannot bind a free port on 127.0.0.1");
  } else if (!svr.bind_to_port("127.0.0.1", port)) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  d->boundPort = bound;
  // Binding has already happened on the caller's thread, so a port that is taken is thrown from
  // start() and not lost in this one.
  d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  // Waits for the accept loop for at most about one second (500 times 2 ms), then goes on either
  // way.
  for (int i = 0; i < 500 && !svr.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  d->logLine("listening on http://127.0.0.1:" + std::to_string(bound) + " with data in " + d->opts.dataDir.string());
  return bound;
}

void Service::stop() {
  // Makes a repeated stop harmless, including the one from the destructor.
  if (!d->server) return;
  {
    // Changed under the mutex so that a thread about to wait on the condition variable cannot miss
    // it. Waiters are woken before the server is stopped, because the join below lasts until the
    // running connections have ended.
    std::lock_guard lock(d->mu);
    d->stopping = true;
  }
  d->cv.notify_all();
  d->server->stop();
  if (d->thread.joinable()) d->thread.join();
  // The thread uses the server object and running handlers use the database, so both are let go
  // only after the join.
  d->server.reset();
  d->boundPort = 0;
  d->db.close();
}

// A start() that failed to bind leaves a server object but no port, which counts as not running.
// stop() looks at the server alone, so it still cleans up after such a start.
bool Service::running() const { return d->server && d->boundPort != 0; }
int Service::port() const { return d->boundPort; }
std::string Service::adminSecret() const { return d->adminSecret; }
std::string Service::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d->boundPort); }

// The address is trimmed and lowercased first, so only a row stored in that form is found. The
// expiry time is not looked at.
std::optional<std::string> Service::lastOtpCode(const std::string& email) const {
  auto row = d->db.queryOne("SELECT code FROM otp_codes WHERE email = ?1", {lowerAscii(trimmed(email))});
  if (!row) return std::nullopt;
  return row->text(0);
}

std::vector<LoggedRequest> Service::requests() const {
  // The log is copied under the lock, so the caller can go through it while new requests are being
  // logged.
  std::lock_guard lock(d->mu);
  return d->log;
}

std::optional<LoggedRequest> Service::lastRequest(std::string_view method, std::string_view path) const {
  std::lock_guard lock(d->mu);
  // Walks from the newest entry back, so the latest match wins; the path "*" accepts any path.
  for (auto it = d->log.rbegin(); it != d->log.rend(); ++it) {
    if (methodMatches(method, it->method) && (path == "*" || pathMatches(path, it->path))) return *it;
  }
  return std::nullopt;
}

void Service::clearRequests() { d->clearLog(); }

std::optional<UploadRecord> Service::lastUpload() const {
  std::lock_guard lock(d->mu);
  return d->upload;
}

std::vector<std::string> Service::logLines() const {
  std::lock_guard lock(d->mu);
  return {d->lines.begin(), d->lines.end()};
}

void Service::forceResponse(std::string method, std::string path, int status, std::string body, int times,
                            std::string contentType) {
  forceResponseWithHeaders(std::move(method), std::move(path), status, std::move(body), {}, times,
                           std::move(contentType));
}

void Service::forceResponseWithHeaders(std::string method, std::string path, int status, std::string body,
                                       HeaderList headers, int times, std::string contentType) {
  Rule r(Rule::Kind::Force, std::move(method), std::move(path), times);
  r.status = status;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  r.headers = std::move(headers);
  // The rule is complete before the lock is taken, so the mutex is held only for the append.
  std::lock_guard lock(d->mu);
  d->rules.push_back(std::move(r));
}

void Service::delay(std::string method, std::string path, std::chrono::milliseconds delay, int times) {
  Rule r(Rule::Kind::Delay, std::move(method), std::move(path), times);
  r.delay = delay;
  std::lock_guard lock(d->mu);
  d->rules.push_back(std::move(r));
}

void Service::drop(std::string method, std::string path, int times) {
  Rule r(Rule::Kind::Drop, std::move(method), std::move(path), times);
  std::lock_guard lock(d->mu);
  d->rules.push_back(std::move(r));
}

void Service::clearScripts() {
  std::lock_guard lock(d->mu);
  d->rules.clear();
}

// Applies to later uploads only. The delay is added to ready_at when a meeting is inserted: at
// time 1000 with a delay of 500 it stores 1500, and changing the delay afterwards leaves that row
// as it is.
void Service::setProcessingDelay(std::chrono::milliseconds delay) { d->processingDelayMs = delay.count(); }

void Service::finishProcessing() { d->finishAllProcessing(); }

// A token is valid only while its row exists, so every user's tokens fail from the next lookup on.
void Service::revokeAllTokens() { d->db.exec("DELETE FROM tokens"); }

bool Service::tokenValid(const std::string& token) const { return userIdForToken(token).has_value(); }

std::optional<std::string> Service::userIdForToken(const std::string& token) const {
  // The table holds hashes, so the given token is hashed before the lookup and cannot be read back
  // from the database.
  auto row = d->db.queryOne("SELECT user_id FROM tokens WHERE token_hash = ?1", {sha256Hex(token)});
  if (!row) return std::nullopt;
  return row->text(0);
}

// ---- Impl: set-up ------------------------------------------------------------------------
void ServiceCore::logLine(std::string line) {
  if (opts.logToStdout) { std::cout << "[quorvanta-service] " << line << std::endl; }
  // Taken after printing, so a slow console does not hold up other threads; lines logged at the
  // same moment may therefore be kept in another order than they were printed.
  std::lock_guard lock(mu);
  lines.push_back(std::move(line));
  while (lines.size() > 2000) lines.pop_front();
}

void ServiceCore::openDatabase() {
  db.open(opts.dataDir / "service.sqlite3");
  // Run at every start, where IF NOT EXISTS skips what is already there. Editing a table's text
  // here therefore does not change an existing database; that takes a separate step, like the one
  // for shares below. An index must come after its table.
  static const char* schema[] = {
      "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT UNIQUE, "
      "auth_provider TEXT, profile TEXT NOT NULL DEFAULT '{}', created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS devices (device_id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
      "platform TEXT, created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS tokens (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
      "device_id TEXT, created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS otp_codes (email TEXT PRIMARY KEY, code TEXT NOT NULL, "
      "expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0)",
      "CREATE TABLE IF NOT EXISTS otp_requests (email TEXT NOT NULL, at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS client_events (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "user_id TEXT, kind TEXT NOT NULL, message TEXT NOT NULL, context TEXT NOT NULL, "
      "created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS meetings (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
      "status TEXT NOT NULL, ready_at INTEGER NOT NULL DEFAULT 0, doc TEXT NOT NULL, "
      "created_at INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS meetings_user ON meetings(user_id, created_at)",
      "CREATE TABLE IF NOT EXISTS folders (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
      "name TEXT NOT NULL, created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS people (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
      "name TEXT NOT NULL, email TEXT, created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS participants (meeting_id TEXT NOT NULL, person_id TEXT NOT NULL, "
      "speaker_label TEXT, PRIMARY KEY (meeting_id, person_id))",
      "CREATE TABLE IF NOT EXISTS teams (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
      "join_code TEXT UNIQUE NOT NULL, owner_id TEXT NOT NULL, created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS team_members (team_id TEXT NOT NULL, user_id TEXT NOT NULL, "
      "role TEXT NOT NULL, joined_at INTEGER NOT NULL, PRIMARY KEY (team_id, user_id))",
      "CREATE TABLE IF NOT EXISTS team_meetings (team_id TEXT NOT NULL, meeting_id TEXT NOT NULL, "
      "shared_by TEXT NOT NULL, shared_at INTEGER NOT NULL, PRIMARY KEY (team_id, meeting_id))",
      "CREATE TABLE IF NOT EXISTS shares (token_hash TEXT PRIMARY KEY, "
      "meeting_id TEXT NOT NULL, user_id TEXT NOT NULL, redact INTEGER NOT NULL, "
      "expires_at INTEGER, created_at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS self_pins (user_id TEXT NOT NULL, meeting_id TEXT NOT NULL, "
      "list TEXT NOT NULL, idx INTEGER NOT NULL, text TEXT NOT NULL, created_at INTEGER NOT NULL, "
      "PRIMARY KEY (user_id, meeting_id, list, idx))",
      "CREATE TABLE IF NOT EXISTS exports (user_id TEXT PRIMARY KEY, at INTEGER NOT NULL)",
      "CREATE TABLE IF NOT EXISTS campaign_taps (user_id TEXT NOT NULL, campaign TEXT NOT NULL, "
      "at INTEGER NOT NULL)",
  };
  for (const char* sql : schema) db.exec(sql);
  // Share links are known by their hashes only; earlier databases kept the token as well.
  for (const auto& column : db.query("PRAGMA table_info(shares)"))
    if (column.text(1) == "token") db.exec("ALTER TABLE shares DROP COLUMN token");
}

void ServiceCore::addRoute(std::string method, std::string pattern, Auth auth, Handler h) {
  // The pattern is compiled once, at registration, so a malformed one throws while the service
  // starts and not during a request.
  routes.push_back(Route{std::move(method), std::regex(pattern), auth, std::move(h)});
}

void ServiceCore::buildRoutes() {
  // All of these functions share one signature, which the braced list needs to deduce its type.
  // Their order here is the order of the route table.
  for (auto add : {addAccountRoutes, addCatalogRoutes, addMeetingRoutes, addMinutesRoutes, addQuestionRoutes,
                   addParticipantRoutes, addTaskRoutes, addShareRoutes, addExportRoutes, addAudioRoutes,
                   addFolderRoutes, addPeopleRoutes, addTeamRoutes, addSelfRoutes, addSearchRoutes, addBrandRoutes})
    add(*this);
}

}  // namespace quorvanta::service
