// The request flow: every request is logged, then scripting rules apply, then the route answers.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "impl.h"
#include "request_guard.h"

namespace quorvanta::service {

namespace {
constexpr std::size_t kMaxJsonBody = 16u << 20;
constexpr std::size_t kMaxLoggedBodyBytes = 64u << 20;
// A body up to this size is still read (and dropped) when its request is refused before the
// body: the connection then stays in step for the client's next request.
constexpr std::size_t kShortBody = 64u << 10;

// How many body bytes a request announces: 0 for none; SIZE_MAX for a body sent in chunks or
// a Content-Length that is not a number.
std::size_t announcedBodySize(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding")) return SIZE_MAX;
  if (!req.has_header("Content-Length")) return 0;
  const std::string value = trimmed(req.get_header_value("Content-Length"));
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  return ec == std::errc() && end == value.data() + value.size() ? n : SIZE_MAX;
}

// The request as it will be logged: the library's own bookkeeping headers left out, the hidden
// Content-Type under its real name, headers sorted by name.
LoggedRequest loggedEntry(const httplib::Request& req, const Ctx& ctx, const std::string& rawQuery) {
  LoggedRequest entry;
  entry.method = req.method;
  entry.target = req.target;
  entry.path = ctx.path;
  entry.query = rawQuery;
  for (const auto& [k, v] : req.headers) {
    if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
    entry.headers.emplace_back(k == kHiddenContentType ? std::string("Content-Type") : k, v);
  }
  std::stable_sort(entry.headers.begin(), entry.headers.end(),
                   [](const auto& a, const auto& b) { return lowerAscii(a.first) < lowerAscii(b.first); });
  return entry;
}

// Puts back the Content-Type that the pre-routing handler hid, once the body has been read.
void restoreContentType(const httplib::Request& req, const std::string& contentType) {
  auto& mreq = const_cast<httplib::Request&>(req);
  if (mreq.has_header(kHiddenContentType)) {
    mreq.headers.erase(kHiddenContentType);
    mreq.headers.emplace("Content-Type", contentType);
  }
}

// Reads a (non-upload) body into the context, up to kMaxJsonBody; refuses one that is larger
// or shorter than its Content-Length.
std::optional<Refusal> readBody(const httplib::ContentReader& reader, Ctx& ctx, LoggedRequest& entry) {
  bool tooLarge = false;
  const bool complete = reader([&](const char* data, std::size_t n) {
    entry.bodySize += n;
    if (ctx.body.size() + n > kMaxJsonBody)
      tooLarge = true;
    else
      ctx.body.append(data, n);
    return true;
  });
  entry.body = ctx.body.substr(0, LoggedRequest::kMaxLoggedBody);
  if (!complete) return Refusal{400, "The request body was cut off."};
  if (tooLarge) return Refusal{413, "The request body is too large."};
  return std::nullopt;
}

// The routes that take multipart/form-data uploads.
bool takesMultipart(const Ctx& ctx) {
  return ctx.method == "POST" && (ctx.path == "/api/meetings" || ctx.path == "/api/me/brand-logo");
}

// The service log shows request paths without the tokens of share links.
std::string pathForLog(const std::string& path) {
  const std::string prefix = "/api/shares/";
  if (path.rfind(prefix, 0) != 0) return path;
  const auto end = path.find('/', prefix.size());
  return prefix + "\u2026" + (end == std::string::npos ? std::string() : path.substr(end));
}

void parseJsonBody(Ctx& ctx) {
  if (ctx.body.empty()) return;
  auto j = json::parse(ctx.body, nullptr, false);
  if (!j.is_discarded()) ctx.jbody = std::move(j);
}

// Serves a file, honouring one Range when the answer allows ranges.
void answerFile(const FileAnswer& file, httplib::Response& res, const httplib::Request& req) {
  auto& mreq = const_cast<httplib::Request&>(req);
  std::error_code ec;
  auto size = std::filesystem::file_size(file.path, ec);
  if (ec) {
    res.status = 404;
    res.set_content(R"({"error":"File not found."})", "application/json");
    return;
  }
  if (!file.disposition.empty()) res.set_header("Content-Disposition", file.disposition);
  if (file.ranges) {
    res.set_header("Accept-Ranges", "bytes");
    // Several ranges are answered with the whole file: never more bytes than the file has.
    if (req.ranges.size() > 1) mreq.ranges.clear();
    if (req.ranges.size() == 1) {
      auto [first, last] = req.ranges.front();
      bool ok;
      if (first < 0)
        ok = last > 0;  // suffix range
      else
        ok = static_cast<std::uint64_t>(first) < size && (last < 0 || last >= first);
      if (!ok || size == 0) {
        mreq.ranges.clear();
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content("", "text/plain");
        return;
      }
      if (last >= 0 && static_cast<std::uint64_t>(last) >= size)
        mreq.ranges.front().second = static_cast<ssize_t>(size - 1);
      if (first < 0 && static_cast<std::uint64_t>(last) > size) mreq.ranges.front().second = static_cast<ssize_t>(size);
    }
  } else {
    mreq.ranges.clear();
  }
  auto path = file.path;
  // Status left unset: the library answers 200, or 206 for a range request.
  res.set_content_provider(static_cast<std::size_t>(size), file.contentType,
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
}
}  // namespace

std::optional<Rule> ServiceCore::takeRule(Rule::Kind kind, std::string_view method, std::string_view path) {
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

std::optional<Rule> ServiceCore::takeAnswerRule(std::string_view method, std::string_view path) {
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

bool ServiceCore::anyRuleAhead(std::string_view method, std::string_view path) const {
  std::lock_guard lock(mu);
  return std::any_of(rules.begin(), rules.end(), [&](const Rule& r) {
    return r.remaining != 0 && methodMatches(r.method, method) && pathMatches(r.path, path);
  });
}

bool ServiceCore::answerRuleAhead(std::string_view method, std::string_view path) const {
  std::lock_guard lock(mu);
  return std::any_of(rules.begin(), rules.end(), [&](const Rule& r) {
    return r.kind != Rule::Kind::Delay && r.remaining != 0 && methodMatches(r.method, method) &&
           pathMatches(r.path, path);
  });
}

void ServiceCore::waitFor(std::chrono::milliseconds dur) {
  std::unique_lock lock(mu);
  cv.wait_for(lock, dur, [this] { return stopping.load(); });
}

void ServiceCore::dropConnection(const httplib::Request& req) {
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

bool ServiceCore::authenticate(Ctx& ctx, Auth auth) {
  if (auth == Auth::None) return true;
  std::string token;
  auto header = ctx.req->get_header_value("Authorization");
  if (header.size() > 7 && equalsIgnoreCase(std::string_view(header).substr(0, 7), "Bearer "))
    token = trimmed(header.substr(7));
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

std::uint64_t ServiceCore::remember(const LoggedRequest& entry) {
  std::lock_guard lock(mu);
  const std::uint64_t seq = nextSeq++;
  logBodyBytes += entry.body.size();
  log.push_back(entry);
  logSeq.push_back(seq);
  // Bounded: by count and by the bytes of the bodies kept.
  std::size_t drop = 0;
  while (drop + 1 < log.size() && (log.size() - drop > opts.maxLoggedRequests || logBodyBytes > kMaxLoggedBodyBytes)) {
    logBodyBytes -= log[drop].body.size();
    ++drop;
  }
  if (drop) {
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(drop));
    logSeq.erase(logSeq.begin(), logSeq.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return seq;
}

void ServiceCore::setLoggedStatus(std::uint64_t seq, int status) {
  std::lock_guard lock(mu);
  for (std::size_t i = logSeq.size(); i-- > 0;) {
    if (logSeq[i] == seq) {
      log[i].status = status;
      return;
    }
    if (logSeq[i] < seq) return;
  }
}

void ServiceCore::clearLog() {
  std::lock_guard lock(mu);
  log.clear();
  logSeq.clear();
  logBodyBytes = 0;
}

// The route for the request's method and path, with its captures in `params` when given;
// `pathKnown` tells whether some route has the path (for 405 rather than 404).
const Route* ServiceCore::matchRoute(const Ctx& ctx, bool& pathKnown, std::vector<std::string>* params) const {
  pathKnown = false;
  std::smatch m;
  for (const auto& r : routes) {
    if (!std::regex_match(ctx.path, m, r.pattern)) continue;
    pathKnown = true;
    if (r.method != ctx.method) continue;
    if (params)
      for (std::size_t i = 1; i < m.size(); ++i) params->push_back(percentDecode(m[i].str()));
    return &r;
  }
  return nullptr;
}

// Whether a route takes the request from this caller; otherwise the context holds the answer
// (404, 405 or 401).
bool ServiceCore::admitted(Ctx& ctx) {
  bool pathKnown = false;
  const Route* match = matchRoute(ctx, pathKnown, nullptr);
  if (!match) {
    ctx.fail(pathKnown ? 405 : 404, pathKnown ? "Method not allowed." : "Not found.");
    return false;
  }
  return authenticate(ctx, match->auth);
}

void ServiceCore::route(Ctx& ctx) {
  parseJsonBody(ctx);
  bool pathKnown = false;
  const Route* match = matchRoute(ctx, pathKnown, &ctx.params);
  if (!match) return ctx.fail(pathKnown ? 405 : 404, pathKnown ? "Method not allowed." : "Not found.");
  if (!authenticate(ctx, match->auth)) return;
  try {
    // One handler at a time: reads and writes of a record stay consistent.
    std::lock_guard lock(db.mutex());
    match->handler(*this, ctx);
  } catch (const nlohmann::json::type_error&) {
    // A body value of the wrong kind (a number where a text belongs, ...).
    ctx.headers.clear();
    ctx.file.reset();
    ctx.fail(400, "A value in the request has the wrong type.");
  } catch (const std::exception& e) {
    logLine(std::string("error in ") + ctx.method + " " + pathForLog(ctx.path) + ": " + e.what());
    ctx.headers.clear();
    ctx.file.reset();
    ctx.fail(500, "Something went wrong on the service.");
  }
}

// Answers a request that is refused before any route sees it.
void ServiceCore::refuse(const Ctx& ctx, const Refusal& refusal, LoggedRequest& entry, bool logged,
                         httplib::Response& res) {
  const_cast<httplib::Request*>(ctx.req)->ranges.clear();
  if (logged) setLoggedStatus(remember(entry), refusal.status);
  logLine(ctx.method + " " + pathForLog(ctx.path) + " " + std::to_string(refusal.status) + " (refused)");
  res.status = refusal.status;
  res.set_content(json{{"error", refusal.message}}.dump(), "application/json");
}

// Answers, with the context's answer, a request whose body has not been read. A short body
// announced with its length is read (for the log) and dropped; a longer one, one in chunks and
// any body on a method that takes none are never read: the connection ends with the answer, as
// the library would otherwise take the body's bytes for the next request.
void ServiceCore::answerUnread(Ctx& ctx, const httplib::ContentReader* reader, LoggedRequest& entry, bool logged,
                               httplib::Response& res) {
  const httplib::Request& req = *ctx.req;
  bool endConnection = false;
  if (const std::size_t announced = announcedBodySize(req); announced > 0) {
    if (reader && announced <= kShortBody)
      readBody(*reader, ctx, entry);
    else
      endConnection = true;
  }
  restoreContentType(req, ctx.reqContentType);
  ctx.headers.clear();
  ctx.file.reset();
  if (logged) setLoggedStatus(remember(entry), ctx.status);
  logLine(ctx.method + " " + pathForLog(ctx.path) + " " + std::to_string(ctx.status) + " (refused)");
  writeAnswer(ctx, res, req);
  if (!endConnection) return;
  if (req.method == "HEAD") return dropConnection(req);  // no answer body whose end could close it
  // The answer goes out through a provider that reports a failure once it has written it all:
  // the library then closes the connection instead of reading on.
  auto& mreq = const_cast<httplib::Request&>(req);
  mreq.headers.erase("Connection");
  mreq.headers.emplace("Connection", "close");  // and says so in the answer's headers
  auto body = std::make_shared<const std::string>(std::move(res.body));
  const std::string type = res.get_header_value("Content-Type");
  res.body.clear();
  res.headers.erase("Content-Type");
  res.set_content_provider(body->size(), type, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    sink.write(body->data() + offset, length);
    return false;
  });
}

void ServiceCore::handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
  Ctx ctx;
  ctx.req = &req;
  ctx.method = req.method;
  const auto qpos = req.target.find('?');
  ctx.path = req.target.substr(0, qpos);
  const std::string rawQuery = qpos == std::string::npos ? std::string() : req.target.substr(qpos + 1);
  ctx.query = parseQuery(rawQuery);
  // The request's own Content-Type, also when the pre-routing handler hid it.
  ctx.reqContentType = req.has_header(kHiddenContentType) ? req.get_header_value(kHiddenContentType)
                                                          : req.get_header_value("Content-Type");

  LoggedRequest entry = loggedEntry(req, ctx, rawQuery);
  const bool admin = opts.adminRoutes && ctx.path.rfind("/__admin/", 0) == 0;
  const bool isUpload = req.method == "POST" && ctx.path == "/api/meetings";
  auto refusal = foreignRequest(req, boundPort);
  if (!refusal && admin && !adminSecretMatches(req, adminSecret))
    refusal = Refusal{403, "The scripting routes need the service's admin secret."};
  if (!refusal && !reader && announcedBodySize(req) > 0)
    refusal = Refusal{400, "A " + req.method + " request takes no body."};
  if (refusal) {
    ctx.fail(refusal->status, refusal->message);
    return answerUnread(ctx, reader, entry, !admin, res);
  }
  // Whether the route exists and takes this caller is settled before a body is read, unless a
  // scripted rule stands for the route.
  if (reader && !admin && !anyRuleAhead(req.method, ctx.path) &&
      !(isUpload ? authenticate(ctx, Auth::Bearer) : admitted(ctx)))
    return answerUnread(ctx, reader, entry, true, res);
  if (reader && !isUpload) {
    refusal = readBody(*reader, ctx, entry);
    restoreContentType(req, ctx.reqContentType);
    if (!refusal) refusal = unacceptableBody(ctx.reqContentType, ctx.body, takesMultipart(ctx));
    if (refusal) return refuse(ctx, *refusal, entry, !admin, res);
  }

  if (admin) {
    try {
      parseJsonBody(ctx);
      adminRoute(ctx);
    } catch (const std::exception& e) { ctx.fail(500, e.what()); }
    writeAnswer(ctx, res, req);
    return;
  }

  // Uploads are read (and parsed, streaming to disk) before anything else happens.
  finishDueMeetings();
  if (isUpload && reader) {
    authenticate(ctx, Auth::Bearer);
    // A scripted answer stands for a service that did not take the recording: parse it
    // (for lastUpload()) but keep no meeting.
    uploadMeeting(req, ctx, *reader, entry, !answerRuleAhead(req.method, ctx.path));
    restoreContentType(req, ctx.reqContentType);
  }

  const std::uint64_t seq = remember(entry);
  const std::string logPath = pathForLog(ctx.path);
  if (auto r = takeRule(Rule::Kind::Delay, req.method, ctx.path)) waitFor(r->delay);
  if (auto r = takeAnswerRule(req.method, ctx.path)) {
    if (r->kind == Rule::Kind::Drop) {
      logLine(req.method + " " + logPath + " dropped (scripted)");
      setLoggedStatus(seq, 0);
      dropConnection(req);
      res.status = 500;
      return;
    }
    ctx.status = r->status;
    ctx.out = r->body;
    ctx.contentType = r->contentType;
    ctx.headers = r->headers;
    ctx.file.reset();
    logLine(req.method + " " + logPath + " " + std::to_string(r->status) + " (scripted)");
    setLoggedStatus(seq, r->status);
    writeAnswer(ctx, res, req);
    return;
  }

  if (!isUpload) route(ctx);  // an upload has its answer (or the 401) already
  writeAnswer(ctx, res, req);
  // A file's status is left to the library when it serves it: 206 for the one range kept.
  int status = ctx.status;
  if (ctx.file) status = res.status != -1 ? res.status : req.ranges.size() == 1 ? 206 : 200;
  logLine(req.method + " " + logPath + " " + std::to_string(status));
  setLoggedStatus(seq, status);
}

void ServiceCore::writeAnswer(Ctx& ctx, httplib::Response& res, const httplib::Request& req) {
  for (const auto& [k, v] : ctx.headers) res.set_header(k, v);
  if (ctx.file) return answerFile(*ctx.file, res, req);
  const_cast<httplib::Request&>(req).ranges.clear();
  res.status = ctx.status;
  res.set_content(ctx.out, ctx.contentType);
}

}  // namespace quorvanta::service
