// The server core: start/stop, the request flow (log, scripting, routing, auth) and the
// in-process inspection and scripting API.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "impl.h"

namespace quorvanta::service {

namespace {
// Header under which the original Content-Type of a multipart request is kept while the body
// is read as raw bytes (the service parses multipart bodies itself, streaming).
constexpr const char* kHiddenContentType = "X-Quorvanta-Original-Content-Type";
constexpr std::size_t kMaxJsonBody = 16u << 20;

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string headerIn(const HeaderList& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (ieq(k, name)) return v;
  return {};
}
}  // namespace

// ---- public record helpers -------------------------------------------------------------
std::string LoggedRequest::header(std::string_view name) const { return headerIn(headers, name); }
bool LoggedRequest::hasHeader(std::string_view name) const { return headerCount(name) > 0; }
std::size_t LoggedRequest::headerCount(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& h : headers)
    if (ieq(h.first, name)) ++n;
  return n;
}
std::string UploadPart::header(std::string_view name) const { return headerIn(headers, name); }

const json* Ctx::object() {
  if (!jbody || !jbody->is_object()) {
    fail(400, "The request body must be a JSON object.");
    return nullptr;
  }
  return &*jbody;
}

// ---- Service --------------------------------------------------------------------------
Service::Service(ServiceOptions options) : d(std::make_unique<Impl>(std::move(options))) {
  d->processingDelayMs = d->opts.processingDelay.count();
}

Service::~Service() { stop(); }

int Service::start(int port) {
  if (running()) return d->boundPort;
  if (d->opts.dataDir.empty()) throw std::runtime_error("no data folder given");
  std::error_code ec;
  for (const auto& dir : {d->dataDir(), d->audioDir(), d->logoDir(), d->tmpDir()}) {
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  }
  d->openDatabase();
  if (d->routes.empty()) d->buildRoutes();

  d->stopping = false;
  d->server = std::make_unique<httplib::Server>();
  auto& svr = *d->server;
  svr.new_task_queue = [] { return new httplib::ThreadPool(32); };
  svr.set_keep_alive_timeout(2);
  svr.set_read_timeout(30);
  svr.set_write_timeout(30);
  svr.set_payload_max_length(std::numeric_limits<std::size_t>::max());
  // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a
  // second service share (and silently split) a port that is already taken.
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  Impl* impl = d.get();
  svr.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    // Let multipart bodies arrive as raw bytes: hide their Content-Type from the library's
    // own (buffering) multipart reader; the request object is the library's mutable one.
    auto& r = const_cast<httplib::Request&>(req);
    r.headers.erase(kHiddenContentType);  // only ever set here, never taken from a client
    auto ct = r.get_header_value("Content-Type");
    if (lowerAscii(ct).rfind("multipart/", 0) == 0) {
      r.headers.erase("Content-Type");
      r.headers.emplace(kHiddenContentType, ct);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto plain = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res, nullptr); };
  auto withBody = [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    impl->handle(req, res, &reader);
  };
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
  d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  for (int i = 0; i < 500 && !svr.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  d->logLine("listening on http://127.0.0.1:" + std::to_string(bound) + " with data in " + d->opts.dataDir.string());
  return bound;
}

void Service::stop() {
  if (!d->server) return;
  {
    std::lock_guard lock(d->mu);
    d->stopping = true;
  }
  d->cv.notify_all();
  d->server->stop();
  if (d->thread.joinable()) d->thread.join();
  d->server.reset();
  d->boundPort = 0;
  d->db.close();
}

bool Service::running() const { return d->server && d->boundPort != 0; }
int Service::port() const { return d->boundPort; }
std::string Service::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d->boundPort); }

std::optional<std::string> Service::lastOtpCode(const std::string& email) const {
  auto row = d->db.queryOne("SELECT code FROM otp_codes WHERE email = ?1", {lowerAscii(trimmed(email))});
  if (!row) return std::nullopt;
  return row->text(0);
}

std::vector<LoggedRequest> Service::requests() const {
  std::lock_guard lock(d->mu);
  return d->log;
}

std::optional<LoggedRequest> Service::lastRequest(std::string_view method, std::string_view path) const {
  std::lock_guard lock(d->mu);
  for (auto it = d->log.rbegin(); it != d->log.rend(); ++it) {
    if (methodMatches(method, it->method) && (path == "*" || pathMatches(path, it->path))) return *it;
  }
  return std::nullopt;
}

void Service::clearRequests() {
  std::lock_guard lock(d->mu);
  d->log.clear();
  d->logSeq.clear();
  d->logBodyBytes = 0;
}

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

void Service::setProcessingDelay(std::chrono::milliseconds delay) { d->processingDelayMs = delay.count(); }

void Service::revokeAllTokens() { d->db.exec("DELETE FROM tokens"); }

bool Service::tokenValid(const std::string& token) const { return userIdForToken(token).has_value(); }

std::optional<std::string> Service::userIdForToken(const std::string& token) const {
  auto row = d->db.queryOne("SELECT user_id FROM tokens WHERE token_hash = ?1", {sha256Hex(token)});
  if (!row) return std::nullopt;
  return row->text(0);
}

// ---- Impl: set-up ------------------------------------------------------------------------
void Service::Impl::logLine(std::string line) {
  if (opts.logToStdout) { std::cout << "[quorvanta-service] " << line << std::endl; }
  std::lock_guard lock(mu);
  lines.push_back(std::move(line));
  while (lines.size() > 2000) lines.pop_front();
}

void Service::Impl::openDatabase() {
  db.open(opts.dataDir / "service.sqlite3");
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
      "CREATE TABLE IF NOT EXISTS shares (token_hash TEXT PRIMARY KEY, token TEXT NOT NULL, "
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
}

void Service::Impl::addRoute(std::string method, std::string pattern, Auth auth, std::function<void(Ctx&)> h) {
  routes.push_back(Route{std::move(method), std::regex(pattern), auth, std::move(h)});
}

void Service::Impl::buildRoutes() {
  addAccountRoutes();
  addMeetingRoutes();
  addOtherRoutes();
}

// ---- Impl: request flow ------------------------------------------------------------------
std::optional<Rule> Service::Impl::takeRule(Rule::Kind kind, std::string_view method, std::string_view path) {
  std::lock_guard lock(mu);
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (it->kind != kind || it->remaining == 0) continue;
    if (!methodMatches(it->method, method) || !pathMatches(it->path, path)) continue;
    Rule r = *it;
    if (it->remaining > 0 && --it->remaining == 0) rules.erase(it);
    return r;
  }
  return std::nullopt;
}

std::optional<Rule> Service::Impl::takeAnswerRule(std::string_view method, std::string_view path) {
  std::lock_guard lock(mu);
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (it->kind == Rule::Kind::Delay || it->remaining == 0) continue;
    if (!methodMatches(it->method, method) || !pathMatches(it->path, path)) continue;
    Rule r = *it;
    if (it->remaining > 0 && --it->remaining == 0) rules.erase(it);
    return r;
  }
  return std::nullopt;
}

void Service::Impl::waitFor(std::chrono::milliseconds dur) {
  std::unique_lock lock(mu);
  cv.wait_for(lock, dur, [this] { return stopping.load(); });
}

void Service::Impl::dropConnection(const httplib::Request& req) {
  // Find this connection's socket (local port = ours, peer port = the client's) and shut it
  // down, so the client sees the connection close without any answer.
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    int fd = std::atoi(e->d_name);
    if (fd <= 2) continue;
    sockaddr_in local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
    if (local.sin_family != AF_INET || ntohs(local.sin_port) != boundPort) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
    if (ntohs(peer.sin_port) != req.remote_port) continue;
    ::shutdown(fd, SHUT_RDWR);
    break;
  }
  closedir(dir);
}

bool Service::Impl::authenticate(Ctx& ctx, Auth auth) {
  if (auth == Auth::None) return true;
  std::string token;
  auto header = ctx.req->get_header_value("Authorization");
  if (header.size() > 7 && ieq(std::string_view(header).substr(0, 7), "Bearer ")) token = trimmed(header.substr(7));
  if (token.empty() && auth == Auth::BearerOrQuery) {
    auto it = ctx.query.find("token");
    if (it != ctx.query.end()) token = it->second;
  }
  if (!token.empty()) {
    auto hash = sha256Hex(token);
    auto row = db.queryOne("SELECT user_id FROM tokens WHERE token_hash = ?1", {hash});
    if (row) {
      ctx.userId = row->text(0);
      ctx.tokenHash = hash;
      return true;
    }
  }
  ctx.failCode(401, "unauthorized");
  return false;
}

void Service::Impl::handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
  Ctx ctx;
  ctx.req = &req;
  ctx.method = req.method;
  const std::string& target = req.target;
  auto qpos = target.find('?');
  ctx.path = target.substr(0, qpos);
  std::string rawQuery = qpos == std::string::npos ? std::string() : target.substr(qpos + 1);
  ctx.query = parseQuery(rawQuery);

  // The request's own Content-Type, also when the pre-routing handler hid it (it is put back
  // once the body has been read).
  auto& mreq = const_cast<httplib::Request&>(req);
  const bool hidden = mreq.has_header(kHiddenContentType);
  ctx.reqContentType = hidden ? mreq.get_header_value(kHiddenContentType) : mreq.get_header_value("Content-Type");
  auto restoreContentType = [&] {
    if (mreq.has_header(kHiddenContentType)) {
      mreq.headers.erase(kHiddenContentType);
      mreq.headers.emplace("Content-Type", ctx.reqContentType);
    }
  };

  LoggedRequest entry;
  entry.method = req.method;
  entry.target = target;
  entry.path = ctx.path;
  entry.query = rawQuery;
  for (const auto& [k, v] : req.headers) {
    // The library adds these for its own bookkeeping; they were not sent.
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
    if (k == kHiddenContentType)
      entry.headers.emplace_back("Content-Type", v);
    else
      entry.headers.emplace_back(k, v);
  }
  std::stable_sort(entry.headers.begin(), entry.headers.end(),
                   [](const auto& a, const auto& b) { return lowerAscii(a.first) < lowerAscii(b.first); });

  const bool admin = opts.adminRoutes && ctx.path.rfind("/__admin/", 0) == 0;
  const bool isUpload = req.method == "POST" && ctx.path == "/api/meetings";
  bool tooLarge = false;

  if (reader && !isUpload) {
    (*reader)([&](const char* data, std::size_t n) {
      entry.bodySize += n;
      if (ctx.body.size() + n > kMaxJsonBody) {
        tooLarge = true;
      } else {
        ctx.body.append(data, n);
      }
      return true;
    });
    entry.body = ctx.body.substr(0, LoggedRequest::kMaxLoggedBody);
    restoreContentType();
  }

  if (admin) {
    try {
      if (!ctx.body.empty()) ctx.jbody = json::parse(ctx.body, nullptr, false);
      if (ctx.jbody && ctx.jbody->is_discarded()) ctx.jbody.reset();
      adminRoute(ctx);
    } catch (const std::exception& e) { ctx.fail(500, e.what()); }
    writeAnswer(ctx, res, req);
    return;
  }

  // Uploads are read (and parsed, streaming to disk) before anything else happens.
  finishDueMeetings();
  bool authed = false;
  if (isUpload && reader) {
    authed = authenticate(ctx, Auth::Bearer);
    // A scripted answer stands for a service that did not take the recording: parse it
    // (for lastUpload()) but keep no meeting.
    bool scripted = false;
    {
      std::lock_guard lock(mu);
      for (const auto& r : rules)
        scripted |= r.kind != Rule::Kind::Delay && r.remaining != 0 && methodMatches(r.method, req.method) &&
                    pathMatches(r.path, ctx.path);
    }
    uploadMeeting(req, ctx, *reader, entry, !scripted);
    restoreContentType();
  }

  std::uint64_t seq;
  {
    std::lock_guard lock(mu);
    seq = nextSeq++;
    logBodyBytes += entry.body.size();
    log.push_back(entry);
    logSeq.push_back(seq);
    // Bounded: by count and by the bytes of the bodies kept.
    std::size_t drop = 0;
    while (drop + 1 < log.size() && (log.size() - drop > opts.maxLoggedRequests || logBodyBytes > (64u << 20))) {
      logBodyBytes -= log[drop].body.size();
      ++drop;
    }
    if (drop) {
      log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(drop));
      logSeq.erase(logSeq.begin(), logSeq.begin() + static_cast<std::ptrdiff_t>(drop));
    }
  }
  auto finish = [&](int status) {
    std::lock_guard lock(mu);
    for (std::size_t i = logSeq.size(); i-- > 0;) {
      if (logSeq[i] == seq) {
        log[i].status = status;
        break;
      }
      if (logSeq[i] < seq) break;
    }
  };

  if (auto r = takeRule(Rule::Kind::Delay, req.method, ctx.path)) waitFor(r->delay);
  if (auto r = takeAnswerRule(req.method, ctx.path)) {
    if (r->kind == Rule::Kind::Drop) {
      logLine(req.method + " " + ctx.path + " dropped (scripted)");
      finish(0);
      dropConnection(req);
      res.status = 500;
      return;
    }
    ctx.status = r->status;
    ctx.out = r->body;
    ctx.contentType = r->contentType;
    ctx.headers = r->headers;
    ctx.file.reset();
    logLine(req.method + " " + ctx.path + " " + std::to_string(r->status) + " (scripted)");
    finish(r->status);
    writeAnswer(ctx, res, req);
    return;
  }

  if (isUpload) {
    // uploadMeeting already produced the answer (or the 401).
    (void)authed;
  } else if (tooLarge) {
    ctx.fail(413, "The request body is too large.");
  } else {
    if (!ctx.body.empty()) {
      auto j = json::parse(ctx.body, nullptr, false);
      if (!j.is_discarded()) ctx.jbody = std::move(j);
    }
    const Route* match = nullptr;
    bool pathKnown = false;
    std::smatch m;
    for (const auto& route : routes) {
      if (!std::regex_match(ctx.path, m, route.pattern)) continue;
      pathKnown = true;
      if (route.method != req.method) continue;
      match = &route;
      for (std::size_t i = 1; i < m.size(); ++i) ctx.params.push_back(percentDecode(m[i].str()));
      break;
    }
    if (!match) {
      if (pathKnown)
        ctx.fail(405, "Method not allowed.");
      else
        ctx.fail(404, "Not found.");
    } else if (authenticate(ctx, match->auth)) {
      try {
        // One handler at a time: reads and writes of a record stay consistent.
        std::lock_guard lock(db.mutex());
        match->handler(ctx);
      } catch (const nlohmann::json::type_error&) {
        // A body value of the wrong kind (a number where a text belongs, ...).
        ctx.headers.clear();
        ctx.file.reset();
        ctx.fail(400, "A value in the request has the wrong type.");
      } catch (const std::exception& e) {
        logLine(std::string("error in ") + req.method + " " + ctx.path + ": " + e.what());
        ctx.headers.clear();
        ctx.file.reset();
        ctx.fail(500, "Something went wrong on the service.");
      }
    }
  }
  logLine(req.method + " " + ctx.path + " " + std::to_string(ctx.status));
  finish(ctx.status);
  writeAnswer(ctx, res, req);
}

void Service::Impl::writeAnswer(Ctx& ctx, httplib::Response& res, const httplib::Request& req) {
  for (const auto& [k, v] : ctx.headers) res.set_header(k, v);
  if (ctx.file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(ctx.file->path, ec);
    if (ec) {
      res.status = 404;
      res.set_content(R"({"error":"File not found."})", "application/json");
      return;
    }
    if (!ctx.file->disposition.empty()) res.set_header("Content-Disposition", ctx.file->disposition);
    if (ctx.file->ranges) {
      res.set_header("Accept-Ranges", "bytes");
      if (req.ranges.size() == 1) {
        auto [first, last] = req.ranges.front();
        bool ok;
        if (first < 0)
          ok = last > 0;  // suffix range
        else
          ok = static_cast<std::uint64_t>(first) < size && (last < 0 || last >= first);
        if (!ok || size == 0) {
          auto& mr = const_cast<httplib::Request&>(req);
          mr.ranges.clear();
          res.status = 416;
          res.set_header("Content-Range", "bytes */" + std::to_string(size));
          res.set_content("", "text/plain");
          return;
        }
        if (last >= 0 && static_cast<std::uint64_t>(last) >= size) {
          const_cast<httplib::Request&>(req).ranges.front().second = static_cast<ssize_t>(size - 1);
        }
        if (first < 0 && static_cast<std::uint64_t>(last) > size) {
          const_cast<httplib::Request&>(req).ranges.front().second = static_cast<ssize_t>(size);
        }
      }
    } else {
      const_cast<httplib::Request&>(req).ranges.clear();
    }
    auto path = ctx.file->path;
    // Status left unset: the library answers 200, or 206 for a range request.
    res.set_content_provider(static_cast<std::size_t>(size), ctx.file->contentType,
                             [path](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::FILE* f = std::fopen(path.c_str(), "rb");
                               if (!f) return false;
                               std::fseek(f, static_cast<long>(offset), SEEK_SET);
                               std::vector<char> buf(64 * 1024);
                               std::size_t left = length;
                               while (left > 0) {
                                 std::size_t n = std::fread(buf.data(), 1, std::min(left, buf.size()), f);
                                 if (n == 0) break;
                                 if (!sink.write(buf.data(), n)) break;
                                 left -= n;
                               }
                               std::fclose(f);
                               return left == 0;
                             });
    return;
  }
  const_cast<httplib::Request&>(req).ranges.clear();
  res.status = ctx.status;
  res.set_content(ctx.out, ctx.contentType);
}

void Service::Impl::adminRoute(Ctx& ctx) {
  const std::string sub = ctx.path.substr(std::string("/__admin/").size());
  auto str = [&](const char* k, std::string def = {}) {
    if (ctx.jbody && ctx.jbody->contains(k) && (*ctx.jbody)[k].is_string()) return (*ctx.jbody)[k].get<std::string>();
    return def;
  };
  auto num = [&](const char* k, std::int64_t def) {
    if (ctx.jbody && ctx.jbody->contains(k) && (*ctx.jbody)[k].is_number_integer())
      return (*ctx.jbody)[k].get<std::int64_t>();
    return def;
  };
  if (ctx.method == "POST" && (sub == "force" || sub == "delay" || sub == "drop")) {
    Rule r(sub == "force"   ? Rule::Kind::Force
           : sub == "delay" ? Rule::Kind::Delay
                            : Rule::Kind::Drop,
           str("method", "*"), str("path", "*"), static_cast<int>(num("times", -1)));
    r.status = static_cast<int>(num("status", 500));
    r.body = str("body");
    r.contentType = str("content_type", "application/json");
    r.delay = std::chrono::milliseconds(num("ms", 0));
    std::lock_guard lock(mu);
    rules.push_back(std::move(r));
    ctx.reply(json::object());
  } else if (ctx.method == "POST" && sub == "clear") {
    std::lock_guard lock(mu);
    rules.clear();
    ctx.reply(json::object());
  } else if (ctx.method == "GET" && sub == "requests") {
    json list = json::array();
    std::lock_guard lock(mu);
    for (const auto& e : log) {
      json h = json::array();
      for (const auto& [k, v] : e.headers) h.push_back(json::array({k, v}));
      list.push_back({{"method", e.method},
                      {"target", e.target},
                      {"headers", h},
                      {"body", e.body},
                      {"body_size", e.bodySize},
                      {"status", e.status}});
    }
    ctx.reply(json{{"requests", list}});
  } else if (ctx.method == "DELETE" && sub == "requests") {
    std::lock_guard lock(mu);
    log.clear();
    logSeq.clear();
    logBodyBytes = 0;
    ctx.reply(json::object());
  } else if (ctx.method == "GET" && sub == "otp") {
    auto it = ctx.query.find("email");
    auto row = db.queryOne("SELECT code FROM otp_codes WHERE email = ?1",
                           {lowerAscii(trimmed(it == ctx.query.end() ? "" : it->second))});
    if (!row)
      ctx.fail(404, "No code for that address.");
    else
      ctx.reply(json{{"code", row->text(0)}});
  } else {
    ctx.fail(404, "Not found.");
  }
}

}  // namespace quorvanta::service
