// Hostile requests: each is refused (or answered safely) and the service keeps answering.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

#include "service_fixture.h"

using namespace qvtest;

namespace {

// Fixture for requests a normal client would not send. It speaks to the service in three ways:
// plain sockets for malformed or unfinished HTTP, the HTTP client for well-formed requests with
// bad content, and SQLite for what has been stored. `token_` belongs to a signed-in owner, so a
// refusal can be traced to the one thing a case gets wrong.
class HostileTest : public ServiceTest {
 protected:
  // The cases on /__admin paths need these routes switched on.
  void configure(svc::ServiceOptions& o) override { o.adminRoutes = true; }
  void SetUp() override {
    // The base setup must come first, because signing in needs its service.
    ServiceTest::SetUp();
    token_ = signIn("owner@example.com");
  }

  // A connection to the service (-1 when it cannot be made).
  int connectRaw() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is asked for at each call, so a connection made after a restart goes to the port in
    // use then. Port and address both go into the structure in network byte order.
    addr.sin_port = htons(static_cast<std::uint16_t>(service_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Sends raw bytes and returns the answer's status (0: none). With `cutOff` the connection is
  // closed shortly after sending, without waiting for an answer.
  int raw(const std::string& bytes, bool cutOff = false) const {
    // Without `cutOff` the read below lasts until the service closes, so such a request should
    // carry "Connection: close" or be one the service hangs up on.
    const int fd = connectRaw();
    if (fd < 0) return 0;
    ::send(fd, bytes.data(), bytes.size(), 0);
    std::string answer;
    if (cutOff) {
      // Gives the service time to take in the bytes before it sees the connection end.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } else {
      char buf[4096];
      for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // "HTTP/1.1 " has nine characters, so the three at position 9 are the status: "HTTP/1.1 421
    // ..." gives 421.
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
  }

  // The status the service logged for the last request to a path, once it has one.
  int loggedStatus(const std::string& method, const std::string& path) const {
    // Waits up to 200 * 10 ms, about 2 s. A request cut off by raw() has no client left to see its
    // answer, so the log is where the status can be read; 0 there means it is not answered yet.
    for (int i = 0; i < 200; ++i) {
      auto r = service_->lastRequest(method, path);
      if (r && r->status != 0) return r->status;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  // The Host value the service accepts as its own, for requests that should fail for some other
  // reason or succeed.
  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(service_->port()) + "\r\n"; }

  // Posts a recording as a multipart form with the owner's token. The title field is left out
  // altogether when `title` is empty.
  Answer upload(const std::string& audio, const std::string& filename = "a.wav", const std::string& title = "") const {
    // The counter gives each upload in a test its own client_upload_id ("a.wav1", "a.wav2"), so
    // two uploads under one file name are not sent with the same id.
    httplib::MultipartFormDataItems items = {{"client_upload_id", filename + std::to_string(++uploads_), "", ""},
                                             {"audio", audio, filename, "application/octet-stream"}};
    if (!title.empty()) items.push_back({"title", title, "", ""});
    return from(client().Post("/api/meetings", {{"Authorization", "Bearer " + token_}}, items));
  }

  // Uploads a small recording and polls until it is processed, for at most 200 * 25 ms, about 5 s.
  // The id is returned even when that time runs out, so the caller's own checks are what then
  // fails.
  std::string readyMeeting(const std::string& title = "Weekly sync") const {
    const std::string id = upload(wavFile(std::string(2000, 'a')), "r.wav", title).j().value("id", "");
    for (int i = 0; i < 200 && call("GET", "/api/meetings/" + id, token_).j().value("status", "") != "ready"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return id;
  }

  // Taken before and after a refused upload, it shows that no meeting was left behind. Cases share
  // one service, so the absolute number means little.
  std::size_t meetingCount() const { return call("GET", "/api/meetings", token_).j()["meetings"].size(); }

  // Every value stored in the shares table, as text.
  std::string sharesTable() const {
    sqlite3* db = nullptr;
    // Opened read-only, so the look at the database cannot change it or create it.
    sqlite3_open_v2((dir_ / "service.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string all;
    sqlite3_exec(
        db, "SELECT * FROM shares",
        [](void* out, int n, char** values, char**) {
          // SQLite passes NULL columns as null pointers, which count as empty text here. Values
          // are joined without separators, which is enough to search for a token.
          for (int i = 0; i < n; ++i) *static_cast<std::string*>(out) += values[i] ? values[i] : "";
          return 0;
        },
        &all, nullptr);
    sqlite3_close(db);
    return all;
  }

  std::string token_;
  // Mutable so that the const upload() can count.
  mutable int uploads_ = 0;
};

// Resident memory of this process, which holds the service, in KiB.
long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Reads one answer from a connection (its head, and its body when it gives a Content-Length),
// until it has arrived, the connection ends or nothing comes for 10 s; returns its status
// (0: none). `answer` is what has arrived of it already.
int answerStatus(int fd, std::string answer = {}) {
  // Without a limit, recv would wait forever on a connection that is kept open and silent.
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // Tells from the bytes alone whether the answer is whole, so a connection that stays open can be
  // used for a further request instead of being read to its end.
  auto complete = [&answer] {
    const auto headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    const auto at = answer.find("Content-Length: ");
    // The name and its colon and blank are 16 characters. The comparison with headEnd also covers
    // the case of no such header, since npos is never below it, and keeps text in the body from
    // being taken for one.
    const std::size_t length = at < headEnd ? std::stoul(answer.substr(at + 16)) : 0;
    // The 4 is the blank line: a head of 100 bytes with a Content-Length of 12 is complete at 116.
    return answer.size() >= headEnd + 4 + length;
  };
  char buf[4096];
  while (!complete()) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // A timeout gives -1 and a closed connection 0; both end the reading, and the status is taken
    // from whatever has arrived.
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

// What streamBody saw. `sent` staying below the body's size shows that the service ended the
// connection early, and `growthKb` whether it kept what it did take.
struct Streamed {
  int status = 0;        // of the answer (0: none)
  // Counts what the socket accepted, including bytes still in system buffers, so it can be above
  // zero even when the service reads none of the body.
  std::size_t sent = 0;  // body bytes the connection took
  long growthKb = 0;     // growth of resident memory while the body went out
};

// Sends a request's head, then streams a body of `size` bytes in 1 MiB pieces while taking in
// the answer, until the whole body is sent or the service has ended the connection.
Streamed streamBody(int fd, const std::string& head, std::size_t size) {
  Streamed out;
  // Measured before anything is sent. The 1 MiB piece is allocated afterwards, so it may show up
  // in the growth.
  const long before = residentKb();
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  // One piece is sent again and again, so the test itself does not hold the whole body, which
  // would hide what the service does.
  const std::string piece(1u << 20, ' ');
  std::string answer;
  char buf[4096];
  bool open = true;
  while (open && out.sent < size) {
    // Watches both directions, because the answer may come while the body is still going out; a
    // plain blocking send could get stuck without reading it.
    pollfd p{fd, POLLIN | POLLOUT, 0};
    // Ends on an error or after 10 s in which the connection neither takes nor gives anything.
    if (::poll(&p, 1, 10000) <= 0) break;
    // Reading goes first, so an early answer is picked up before more of the body is pushed out.
    if (p.revents & POLLIN) {
      // EAGAIN just means nothing is ready after all and the loop polls again; 0 or another error
      // means the connection is over.
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0)
        answer.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EAGAIN)
        open = false;
    } else if (p.revents & POLLOUT) {
      // The last piece may be shorter. MSG_NOSIGNAL turns a write to a closed connection into an
      // error; otherwise SIGPIPE would end the test process together with the service inside it.
      const ssize_t n = ::send(fd, piece.data(), std::min(piece.size(), size - out.sent), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0)
        out.sent += static_cast<std::size_t>(n);
      else if (errno != EAGAIN)
        open = false;
    } else {
      // Neither readable nor writable leaves just a hang-up or error event, so there is no point
      // in going on.
      open = false;
    }
  }
  out.growthKb = residentKb() - before;
  // Passes on the bytes already received, so an answer that came during sending is not lost and
  // one that came in part is completed.
  out.status = answerStatus(fd, answer);
  return out;
}

// One row of the table below. `run` makes the requests, checks details of its own on the way and
// returns the status compared with `status`.
struct Hostile {
  const char* name;
  int status;  // what the decisive request is answered with
  std::function<int()> run;
};

}  // namespace

TEST_F(HostileTest, HostileRequestsAreRefusedAndTheServiceKeepsAnswering) {
  // The rows run in order against the same service and the same user, so meetings made by earlier
  // rows are still there for later ones.
  const std::vector<Hostile> cases = {
      {"JSON nested 80000 levels deep", 400,
       [this] {
         // The brackets balance, so this is well-formed JSON of 160,000 bytes whose trouble is its
         // depth.
         const std::string deep = std::string(80000, '[') + std::string(80000, ']');
         return from(client().Post("/api/folders", {{"Authorization", "Bearer " + token_}}, deep, "application/json"))
             .status;
       }},
      {"JSON nested 65 levels deep in the admin routes", 400,
       [this] {
         // Sent with the right admin secret, so the answer is about the body and not the 403 of
         // the rows further down.
         const std::string deep = std::string(65, '[') + std::string(65, ']');
         return from(client().Post("/__admin/force", {{"X-Admin-Secret", service_->adminSecret()}}, deep,
                                   "application/json"))
             .status;
       }},
      {"data export without indentation", 200,
       [this] {
         // Gives the export a meeting to contain.
         readyMeeting();
         auto a = from(client().Get("/api/export?token=" + token_));
         // A line break, two blanks and a quote are how the first key of indented JSON would
         // begin.
         EXPECT_EQ(a.body.find("\n  \""), std::string::npos) << "indented JSON";
         EXPECT_NE(a.body.find("\"email\":\"owner@example.com\""), std::string::npos);
         return a.status;
       }},
      {"many ranges answered with the whole file once", 200,
       [this] {
         const std::string audio = wavFile(std::string(3000, 'w'));
         const std::string id = upload(audio).j().value("id", "");
         // Together with the loop this makes 501 overlapping ranges. Answering each would multiply
         // the output, so the expected answer is a plain 200 with the file once, not a 206.
         std::string ranges = "bytes=0-1";
         for (int i = 0; i < 500; ++i) ranges += ",0-1";
         auto a = from(client().Get("/api/meetings/" + id + "/audio?token=" + token_, {{"Range", ranges}}));
         EXPECT_EQ(a.body, audio);
         EXPECT_EQ(a.header("Content-Type"), "audio/wav");
         return a.status;
       }},
      {"share token neither stored nor logged", 200,
       [this] {
         const std::string id = readyMeeting();
         const std::string token =
             call("POST", "/api/meetings/" + id + "/share-link", token_, json::object()).j().value("token", "");
         EXPECT_FALSE(token.empty());
         // The token is used in a path before the log is searched, so the search covers the
         // request most likely to write it there.
         const int status = call("GET", "/api/shares/" + token).status;
         EXPECT_EQ(sharesTable().find(token), std::string::npos);
         for (const auto& line : service_->logLines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
         return status;
       }},
      {"upload shorter than its Content-Length", 400,
       [this] {
         // The form itself is complete, closing boundary included; only the announced length is
         // 1000 bytes too long, so the service is still waiting for more when the connection ends.
         const std::string body = "--b\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"a.wav\"\r\n\r\n" +
                                  wavFile(std::string(500, 'x')) + "\r\n--b--\r\n";
         const std::size_t before = meetingCount();
         // Removes earlier uploads to the same path, whose status loggedStatus could otherwise
         // return.
         service_->clearRequests();
         raw("POST /api/meetings HTTP/1.1\r\n" + host() + "Authorization: Bearer " + token_ +
                 "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                 std::to_string(body.size() + 1000) + "\r\n\r\n" + body,
             true);
         const int status = loggedStatus("POST", "/api/meetings");
         EXPECT_EQ(meetingCount(), before);
         return status;
       }},
      {"a script as the recording", 400,
       [this] {
         const std::size_t before = meetingCount();
         // The name says .wav but the content does not, so the content has to decide.
         const int status = upload("#!/bin/sh\necho owned\n", "a.wav").status;
         EXPECT_EQ(meetingCount(), before);
         return status;
       }},
      {"a program as the recording", 400,
       [this] { return upload(std::string("MZ\x90\0\x03\0\0\0\x04\0\0\0", 12) + "PE", "a.m4a").status; }},
      {"audio under a hostile name is stored under the service's own", 200,
       [this] {
         // The length 16 is given because the bytes contain zeros, at which a plain literal would
         // end. The literal is split after \x20 because the f of "ftyp" would otherwise be read as
         // a further hex digit.
         const std::string m4a = std::string(
                                     "\0\0\0\x20"
                                     "ftypM4A \0\0\0\0",
                                     16) +
                                 std::string(100, 'm');
         const std::string id = upload(m4a, "../../evil.php").j().value("id", "");
         // The path is made of the meeting's id, a number and an extension that fits the content;
         // nothing of "../../evil.php" is in it.
         EXPECT_TRUE(std::filesystem::exists(dir_ / "audio" / id / "1.m4a"));
         auto a = from(client().Get("/api/meetings/" + id + "/audio?token=" + token_));
         EXPECT_EQ(a.header("Content-Type"), "audio/mp4");
         EXPECT_EQ(a.header("X-Content-Type-Options"), "nosniff");
         return a.status;
       }},
      {"the anonymous token ends with the e-mail sign-in", 401,
       [this] {
         // The device's token has to work for the sign-in itself, so the case runs the full
         // exchange before it tries the token again.
         const std::string anon = registerDevice("dev-hostile-000000000001");
         call("POST", "/api/auth/otp/request", anon, json{{"email", "b@example.com"}});
         const std::string code = service_->lastOtpCode("b@example.com").value_or("");
         // Checked on its own: if the sign-in failed, the final 401 would not show that the
         // sign-in ended the token.
         EXPECT_EQ(call("POST", "/api/auth/otp/verify", anon, json{{"email", "b@example.com"}, {"code", code}}).status,
                   200);
         return call("GET", "/api/me", anon).status;
       }},
      {"rebinding: Host evil.example", 421,
       [this] { return raw("GET /api/templates HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n"); }},
      {"rebinding: Host evil.example with our port", 421,
       [this] {
         // Port and token are right here, so the host name alone must lead to the refusal.
         return raw("GET /api/me HTTP/1.1\r\nHost: evil.example:" + std::to_string(service_->port()) +
                    "\r\nAuthorization: Bearer " + token_ + "\r\nConnection: close\r\n\r\n");
       }},
      {"a foreign Origin", 403,
       [this] {
         // The token is valid and the body is fine; the Origin header is what differs from an
         // accepted call.
         return call("POST", "/api/folders", token_, json{{"name", "x"}}, {{"Origin", "https://evil.example"}}).status;
       }},
      {"a form post to a JSON route", 415,
       [this] {
         // A web page can post this content type to another site without a preflight request, and
         // the same goes for text/plain in the next case.
         return from(client().Post("/api/register", "device_id=dev0000000000abcdefghi",
                                   "application/x-www-form-urlencoded"))
             .status;
       }},
      {"a text/plain body to a JSON route", 415,
       [this] {
         // The body is valid JSON and the token is good, so the declared type alone decides.
         return from(client().Post("/api/folders", {{"Authorization", "Bearer " + token_}}, R"({"name":"x"})",
                                   "text/plain"))
             .status;
       }},
      {"admin routes without the secret", 403,
       [this] { return from(client().Post("/__admin/clear", "{}", "application/json")).status; }},
      {"admin routes with a wrong secret", 403,
       [this] {
         return from(client().Get("/__admin/requests", {{"X-Admin-Secret", "guess"}})).status;
       }},
      {"a pin past the list's end", 404,
       [this] {
         const std::string id = readyMeeting();
         // Index 0 must succeed first. It proves that the list has an entry and the request is
         // well formed, so the two 404s below come from the index.
         EXPECT_EQ(call("POST", "/api/self/pin", token_,
                        json{{"meeting_id", id}, {"list", "key_points"}, {"idx", 0}, {"on", true}})
                       .status,
                   200);
         EXPECT_EQ(call("POST", "/api/self/pin", token_,
                        json{{"meeting_id", id}, {"list", "key_points"}, {"idx", -1}, {"on", true}})
                       .status,
                   404);
         return call("POST", "/api/self/pin", token_,
                     json{{"meeting_id", id}, {"list", "key_points"}, {"idx", 100000}, {"on", true}})
             .status;
       }},
      {"the same meeting named many times in a zip of PDFs", 200,
       [this] {
         // The id is named 301 times in all, and the archive should still hold it once.
         const std::string id = readyMeeting();
         std::string ids = id;
         for (int i = 0; i < 300; ++i) ids += "," + id;
         auto a = from(client().Get("/api/export/pdfs?ids=" + ids + "&token=" + token_));
         std::size_t entries = 0;
         // These four bytes open an entry in a ZIP's central directory, which has one for each
         // file, so counting them counts the files.
         for (auto at = a.body.find("PK\x01\x02"); at != std::string::npos; at = a.body.find("PK\x01\x02", at + 4))
           ++entries;
         EXPECT_EQ(entries, 1u);
         return a.status;
       }},
      {"file names keep letters of any script and lose what is unsafe", 200,
       [this] {
         // The title mixes accented letters with a line break, a quote, path characters and
         // U+202E, which reverses the direction of the text shown. A line break or quote let
         // through could end the header or the quoted name early.
         const std::string id = readyMeeting("\xC3\xA9t\xC3\xA9 r\xC3\xA9union\r\n\"/..\\\xE2\x80\xAE");
         auto a = from(client().Get("/api/meetings/" + id + "/pdf?token=" + token_));
         // (the test client shows header values percent-decoded)
         EXPECT_EQ(a.header("Content-Disposition"),
                   "attachment; filename=\"\xC3\xA9t\xC3\xA9-r\xC3\xA9union-minutes.pdf\"; "
                   "filename*=UTF-8''\xC3\xA9t\xC3\xA9-r\xC3\xA9union-minutes.pdf");
         return a.status;
       }},
  };
  for (const auto& c : cases) {
    // Adds the row's name to each failure message, including those raised inside `run`.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.status);
    // Asked after each row, so a failure points at the request that stopped the service.
    EXPECT_EQ(call("GET", "/api/templates").status, 200) << "the service still answers";
  }
}

// A body the service will not use is refused before it is read: on a method that takes none,
// addressed to another host, or without a valid token. The connection ends with the answer
// rather than taking in 200 MB, and the service holds none of it in memory.
TEST_F(HostileTest, BodiesAreRefusedBeforeTheyAreRead) {
  // 200 * 1,048,576 = 209,715,200 bytes, far more than socket buffers would normally swallow, so a
  // body left unread shows up as an unfinished send.
  const std::size_t size = 200u << 20;
  const std::string length = "Content-Length: " + std::to_string(size) + "\r\n";
  // Each head is complete, blank line included, so the service can decide before the first byte of
  // the body.
  const struct {
    const char* name;
    std::string head;
    int status;
  } cases[] = {
      {"a GET with a body", "GET /api/templates HTTP/1.1\r\n" + host() + length + "\r\n", 400},
      {"an OPTIONS with a body in chunks",
       "OPTIONS /api/me HTTP/1.1\r\n" + host() + "Transfer-Encoding: chunked\r\n\r\n", 400},
      {"a JSON body with an unknown token",
       "POST /api/folders HTTP/1.1\r\n" + host() +
           "Authorization: Bearer unknown\r\nContent-Type: application/json\r\n" + length + "\r\n",
       401},
      {"an upload without a token",
       "POST /api/meetings HTTP/1.1\r\n" + host() + "Content-Type: multipart/form-data; boundary=b\r\n" + length +
           "\r\n",
       401},
      {"a JSON body for another host",
       "POST /api/folders HTTP/1.1\r\nHost: evil.example\r\nAuthorization: Bearer " + token_ +
           "\r\nContent-Type: application/json\r\n" + length + "\r\n",
       421},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new connection for each case, because the service is expected to end it with its answer.
    const int fd = connectRaw();
    ASSERT_GE(fd, 0);
    const Streamed got = streamBody(fd, c.head, size);
    ::close(fd);
    EXPECT_EQ(got.status, c.status);
    EXPECT_LT(got.sent, size) << "the service took in the whole body";
    // The limit is 64 MiB in KiB. It lies far below the 200 MB body and leaves room for the test's
    // own buffers and other activity in the process.
    EXPECT_LT(got.growthKb, 64 * 1024) << "the service held the body in memory";
    EXPECT_EQ(call("GET", "/api/templates").status, 200) << "the service still answers";
  }

  // A short body refused in the same way is read and dropped: the connection serves the next
  // request, as a client that repeats its request after a new sign-in expects.
  const int fd = connectRaw();
  ASSERT_GE(fd, 0);
  // The body {"name":"x"} is exactly the 12 bytes announced, so the next request starts right
  // behind it.
  const std::string refused = "POST /api/folders HTTP/1.1\r\n" + host() +
                              "Authorization: Bearer unknown\r\nContent-Type: application/json\r\n"
                              "Content-Length: 12\r\n\r\n{\"name\":\"x\"}";
  ::send(fd, refused.data(), refused.size(), MSG_NOSIGNAL);
  // answerStatus stops at the end of this answer and leaves the connection open for the second
  // request.
  EXPECT_EQ(answerStatus(fd), 401);
  const std::string next = "GET /api/templates HTTP/1.1\r\n" + host() + "Connection: close\r\n\r\n";
  ::send(fd, next.data(), next.size(), MSG_NOSIGNAL);
  // Had the 12 bytes been left unread, they would be taken for the start of this request and it
  // would fail.
  EXPECT_EQ(answerStatus(fd), 200);
  ::close(fd);
}

// Connections that began a request and then went quiet, more of them than the service used to
// have workers, do not hold up a request made meanwhile: it is answered while they are all still
// open, and each of them is answered once it ends its request.
TEST_F(HostileTest, IdleConnectionsDoNotHoldUpOtherRequests) {
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    const int fd = connectRaw();
    ASSERT_GE(fd, 0);
    // The head stops before its blank line, so the service cannot treat the request as complete.
    const std::string begun = "GET /api/templates HTTP/1.1\r\n" + host();
    ::send(fd, begun.data(), begun.size(), MSG_NOSIGNAL);
    idle.push_back(fd);
  }
  // Goes out while all 40 connections are open and unfinished.
  EXPECT_EQ(call("GET", "/api/templates").status, 200);
  // Supplies the last header and the blank line each of the requests lacked.
  const std::string end = "Connection: close\r\n\r\n";
  for (const int fd : idle) {
    ::send(fd, end.data(), end.size(), MSG_NOSIGNAL);
    EXPECT_EQ(answerStatus(fd), 200) << "the idle connection was cut off";
    ::close(fd);
  }
}

TEST_F(HostileTest, PartialUploadsAreClearedAtStart) {
  const auto part = dir_ / "tmp" / "up_left" / "1.part";
  // The file is put in place while the service is stopped, so its removal can be put down to the
  // start.
  service_->stop();
  std::filesystem::create_directories(part.parent_path());
  std::ofstream(part) << "half a recording";
  ASSERT_GT(service_->start(), 0);
  EXPECT_FALSE(std::filesystem::exists(part));
  // The folder itself has to remain; just its left-over content goes.
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "tmp"));
}

TEST_F(HostileTest, EarlierShareLinksKeepWorkingWithoutTheirStoredTokens) {
  // A database of an earlier version kept each share's token beside its hash.
  const std::string id = readyMeeting();
  // A link made in the normal way, whose stored row is then changed to the older form.
  const std::string token =
      call("POST", "/api/meetings/" + id + "/share-link", token_, json::object()).j().value("token", "");
  // Stopped first, so the table is not altered under a running service.
  service_->stop();
  sqlite3* db = nullptr;
  sqlite3_open((dir_ / "service.sqlite3").c_str(), &db);
  // Brings back the column and fills it with the readable token.
  const std::string sql =
      "ALTER TABLE shares ADD COLUMN token TEXT NOT NULL DEFAULT ''; UPDATE shares SET token = '" + token + "';";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_GT(service_->start(), 0);
  // sharesTable reads each column there is, so the check holds whether the column is emptied or
  // removed.
  EXPECT_EQ(sharesTable().find(token), std::string::npos);
  // The link has to resolve without the stored token.
  EXPECT_EQ(call("GET", "/api/shares/" + token).status, 200);
}

TEST_F(HostileTest, NamesAndTitlesAreCutBetweenCharactersAndABrokenNameStillLists) {
  const std::string id = readyMeeting();
  const std::string m = "/api/meetings/" + id;
  // Two-byte letters make a limit counted in bytes give a different result from one counted in
  // characters.
  const auto letters = [](int n) {  // Arabic letters, two bytes each
    std::string out;
    for (int i = 0; i < n; ++i) out += "\u0628";
    return out;
  };
  // Gathers the names from either list. /api/people has them directly on its entries, while a
  // meeting's participants carry them one level down, under "person".
  const auto names = [&](const std::string& path, bool participants) {
    const Answer a = call("GET", path, token_);
    EXPECT_EQ(a.status, 200) << path << ": " << a.body;
    std::vector<std::string> out;
    for (const auto& e : a.j().value(participants ? "participants" : "people", json::array()))
      out.push_back((participants ? e["person"] : e).value("name", ""));
    return out;
  };
  const auto has = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };

  // 121 bytes but 61 characters: kept whole. 151 characters: cut to 100, between two letters.
  ASSERT_EQ(call("PATCH", m, token_, json{{"speaker_names", {{"Speaker 1", "a" + letters(60)}}}}).status, 200);
  // 1 + 150 letters go in; the 100 characters kept are "b" and 99 letters, as checked below.
  ASSERT_EQ(call("PATCH", m, token_, json{{"speaker_names", {{"Speaker 2", "b" + letters(150)}}}}).status, 200);
  ASSERT_EQ(call("PATCH", m, token_, json{{"title", letters(400)}}).status, 200);
  EXPECT_TRUE(has(names("/api/people", false), "a" + letters(60)));
  EXPECT_TRUE(has(names("/api/people", false), "b" + letters(99)));
  EXPECT_TRUE(has(names(m + "/participants", true), "a" + letters(60)));
  // Titles have a limit of their own: 400 letters are cut to 300.
  EXPECT_EQ(call("GET", m, token_).j().value("title", ""), letters(300));

  // A request refused for one of its values stores none of the others.
  for (const json& refused : {json{{"speaker_names", {{"Speaker 3", "Zed"}}}, {"bookmarked", "yes"}},
                              json{{"speaker_names", {{"Speaker 3", "Zed"}, {"Speaker 4", 5}}}},
                              json{{"speaker_names", {{"Speaker 3", "Zed"}}}, {"title", "  "}}})
    EXPECT_EQ(call("PATCH", m, token_, refused).status, 400) << refused.dump();
  // Each refused request also held a valid name for Speaker 3, so finding "Zed" in the list or on
  // the meeting would mean that part of a request was stored.
  EXPECT_FALSE(has(names("/api/people", false), "Zed"));
  EXPECT_FALSE(call("GET", m, token_).j()["speaker_names"].contains("Speaker 3"));

  // A name an earlier version stored cut inside a character: the lists still answer, with everyone.
  service_->stop();
  sqlite3* db = nullptr;
  sqlite3_open((dir_ / "service.sqlite3").c_str(), &db);
  // X'61D8' is the letter a and the first byte of a two-byte letter; the cast stores these bytes
  // as text unchanged. Taking user_id from the meeting gives the new person to the signed-in
  // owner, so the lists below include it.
  std::string sql =
      "INSERT INTO people (id, user_id, name, email, created_at) SELECT 'p_broken', user_id, CAST(X'61D8' AS TEXT), "
      "NULL, 0 FROM meetings WHERE id = '@';"
      "INSERT INTO participants (meeting_id, person_id, speaker_label) VALUES ('@', 'p_broken', 'Speaker 9');";
  // Puts the meeting's id in place of each '@'. The loop ends because the id contains no '@' of
  // its own.
  for (std::size_t at; (at = sql.find('@')) != std::string::npos;) sql.replace(at, 1, id);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_GT(service_->start(), 0);
  for (const auto& [path, participants] : {std::pair{std::string("/api/people"), false}, {m + "/participants", true}}) {
    const auto listed = names(path, participants);
    // The lone byte must come out as U+FFFD, since JSON text has to be valid Unicode.
    EXPECT_TRUE(has(listed, "a\uFFFD")) << path;
    // The person stored earlier is still listed, so one broken name does not cost the others.
    EXPECT_TRUE(has(listed, "a" + letters(60))) << path;
  }
  // The page of the person with the broken name has to answer as well, not just the lists.
  EXPECT_EQ(call("GET", "/api/people/p_broken/overview", token_).status, 200);
}
