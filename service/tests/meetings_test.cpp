// Meetings over real HTTP against the in-process service: the upload and its processing, the
// audio with ranges, the files, share links, people, teams and a table over the other routes.
#include <zlib.h>

#include <latch>
#include <regex>
#include <set>
#include <thread>

#include "service_fixture.h"
#include "test_time.h"

using namespace qvtest;

namespace {

// Fixture for the tests below. GoogleTest builds a new object for each test, so each one gets its
// own sign-in and cannot rely on meetings that another test made. The helpers build on each other:
// upload() sends the form, uploadSimple() fills it in and returns the id, and readyMeeting() also
// waits for processing to end.
class MeetingsTest : public ServiceTest {
 protected:
  // The base class is set up first because signIn() depends on it. Tests that need a second
  // account call registerDevice() and pass that token explicitly instead of token_.
  void SetUp() override {
    ServiceTest::SetUp();
    token_ = signIn("owner@example.com");
  }

  // Uploads a recording; returns the answer.
  Answer upload(const httplib::MultipartFormDataItems& items, const std::string& token) const {
    // A new client for each upload means that threads calling this at the same time, as the copies
    // test does, share no connection.
    auto c = client();
    httplib::Headers h;
    // An empty token leaves the Authorization header out altogether, which is how UploadRefusals
    // tests a request without credentials as distinct from one with a bad token.
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return from(c.Post("/api/meetings", h, items));
  }

  // The client upload id is made from the title, and the service answers a repeated id with the
  // existing meeting. Two meetings in one test therefore need different titles. The default of 120
  // seconds is what later shows up as duration_sec 120 and as 2 total minutes in the stats.
  std::string uploadSimple(const std::string& title = "Weekly sync", int seconds = 120) const {
    auto a = upload({{"client_upload_id", title + ".wav", "", ""},
                     {"duration_sec", std::to_string(seconds), "", ""},
                     {"title", title, "", ""},
                     {"audio", wavFile(std::string(4000, 'a')), title + ".wav", "application/octet-stream"}},
                    token_);
    // GoogleTest's ASSERT macros only work in functions returning void, so this one records the
    // failure and carries on. The caller may then get an empty id.
    EXPECT_EQ(a.status, 200) << a.body;
    return a.j().value("id", "");
  }

  // Polls every 25 ms until the status is something other than "processing". That includes a
  // failed meeting and an error answer without a status field, so a caller that needs "ready" has
  // to check the returned status itself. On timeout the test is marked failed and a null json is
  // returned.
  json waitReady(const std::string& id, const std::string& token) const {
    // The steady clock keeps the wait correct if the system time is changed, and scaled() adjusts
    // the base of 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qvtest::scaled(10000));
    while (std::chrono::steady_clock::now() < deadline) {
      auto m = call("GET", "/api/meetings/" + id, token).j();
      if (m.value("status", "") != "processing") return m;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "meeting " << id << " never became ready";
    return {};
  }

  // Drops the meeting that waitReady() returns, so tests read it again when they need its fields,
  // which also shows them its current state.
  std::string readyMeeting(const std::string& title = "Weekly sync") const {
    auto id = uploadSimple(title);
    waitReady(id, token_);
    return id;
  }

  std::string token_;
};

// Reads four bytes, lowest first: 10 27 00 00 in hex gives 10000. Each char goes through unsigned
// char first, because where char is signed a byte of 0x80 or more would otherwise be sign-extended
// and set the higher bits. The caller must make sure that at + 3 is inside the string.
std::uint32_t le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
// The shift binds tighter than the bitwise or, so this is low + (high << 8), computed as int and
// then narrowed. The bytes 2C 01 in hex give 300.
std::uint16_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

// The entries of a zip archive of stored entries, checked against their CRCs and the
// central directory.
std::map<std::string, std::string> unzipStored(const std::string& zip) {
  // Keyed by entry name, so two entries of the same name collapse into one. The PDF export test
  // relies on this: a result of size 2 proves that the names differ.
  std::map<std::string, std::string> out;
  // The end record sits at the tail of the archive, so the search runs backwards; a forward search
  // could hit the same four bytes inside the data of an entry. The explicit length keeps the
  // signature at exactly four bytes.
  const auto eocd = zip.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(eocd, std::string::npos);
  // The EXPECT above does not stop the function, and without this return the reads below would use
  // npos as an offset.
  if (eocd == std::string::npos) return out;
  // In the end record, offset 10 holds the total number of entries and offset 16 the position of
  // the central directory.
  const std::size_t count = le16(zip, eocd + 10);
  std::size_t cd = le32(zip, eocd + 16);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(zip.compare(cd, 4, std::string("PK\x01\x02", 4)), 0);
    // A central directory record has 46 fixed bytes followed by name, extra field and comment. All
    // three lengths are needed to step to the next record, even though only the name is used.
    const std::size_t nameLen = le16(zip, cd + 28), extra = le16(zip, cd + 30), comment = le16(zip, cd + 32);
    // Offset 42 of the record points at the entry's local header, which has its own signature and
    // lengths.
    const std::size_t local = le32(zip, cd + 42);
    const std::string name = zip.substr(cd + 46, nameLen);
    EXPECT_EQ(zip.compare(local, 4, std::string("PK\x03\x04", 4)), 0);
    // This is the compressed size, which equals the real size only because the entries are stored.
    // A compressed entry would fail the CRC check below, since the CRC covers the uncompressed
    // data.
    const std::size_t size = le32(zip, local + 18);
    // The data follows the 30 fixed bytes of the local header, its name and its extra field. With
    // the header at 0, a name of 4 letters and no extra field, the data starts at 34. The lengths
    // are read from the local header because its extra field may differ from the one in the
    // central directory.
    const std::size_t dataAt = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
    std::string data = zip.substr(dataAt, size);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())),
              le32(zip, local + 14))
        << name;
    out[name] = data;
    cd += 46 + nameLen + extra + comment;
  }
  return out;
}

// A PDF whose cross-reference table points at every object it lists.
void expectValidPdf(const std::string& pdf) {
  // A failed ASSERT leaves only this helper, not the test that called it. It still marks the test
  // as failed, and the caller goes on with its next check. rfind with position 0 is a "starts
  // with" test.
  ASSERT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  ASSERT_NE(pdf.find("%%EOF"), std::string::npos);
  // The last startxref is the one that counts in a PDF. The keyword and its newline are 10
  // characters, so the decimal offset of the table starts at sx + 10.
  auto sx = pdf.rfind("startxref\n");
  ASSERT_NE(sx, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(sx + 10));
  ASSERT_EQ(pdf.compare(xref, 4, "xref"), 0);
  std::smatch m;
  // The match object keeps iterators into the searched string, so the string needs a name and must
  // live as long as m is read.
  std::string tail = pdf.substr(xref);
  ASSERT_TRUE(std::regex_search(tail, m, std::regex("xref\n0 (\\d+)\n")));
  // The count includes object 0, the head of the free list, so a table of "0 6" describes the
  // objects 1 to 5.
  const int n = std::stoi(m[1]);
  // Table entries are exactly 20 bytes each, line end included. For the heading "xref\n0 6\n",
  // which is 9 bytes, object 1 has its entry at xref + 9 + 20. This relies on the match starting
  // at the beginning of tail.
  std::size_t at = xref + m.length(0) + 20;  // skip the free entry
  for (int i = 1; i < n; ++i, at += 20) {
    // The first 10 characters of an entry are the byte offset of the object, padded with zeros. At
    // that offset the text must be "<i> 0 obj"; the 6 added to the length of the number covers " 0
    // obj".
    const std::size_t off = std::stoul(pdf.substr(at, 10));
    EXPECT_EQ(pdf.compare(off, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0) << "object " << i;
  }
  EXPECT_NE(pdf.find("/Type /Catalog"), std::string::npos);
}

}  // namespace

TEST_F(MeetingsTest, UploadIsParsedAndTurnsReadyWithMinutesAndTranscript) {
  // The name holds characters of two and three bytes in UTF-8. Comparing it with both the parsed
  // part and the finished meeting shows that the bytes survive the whole way.
  const std::string title = "Caf\xC3\xA9 \xE2\x80\x94 plan";
  std::string a1(70000, '\0'), a2 = wavFile("second part"), a3 = wavFile("third");
  // Since 7 and 256 share no factor, the pattern runs through all 256 byte values, among them
  // zero, CR and LF. A parser that treats audio as text or splits it at line ends would change the
  // size checked below.
  for (std::size_t i = 0; i < a1.size(); ++i) a1[i] = static_cast<char>(i * 7);
  a1 = wavFile(a1);
  // Processing is held until the test has seen it run.
  service_->setProcessingDelay(std::chrono::minutes(10));
  auto a = upload({{"client_upload_id", "1700000000000.wav", "", ""},
                   {"duration_sec", "300", "", ""},
                   {"started_at", "2026-03-07T09:15:00.000Z", "", ""},
                   {"title", title, "", "text/plain; charset=utf-8"},
                   {"consent_noted", "true", "", ""},
                   {"output_language", "German", "", ""},
                   {"tier", "now", "", ""},
                   {"marks", "[12,90]", "", ""},
                   {"audio", a1, "1700000000000.wav", "application/octet-stream"},
                   {"audio", a2, "1700000000000-p2.wav", "application/octet-stream"},
                   {"audio", a3, "1700000000000-p3.wav", "application/octet-stream"}},
                  token_);
  ASSERT_EQ(a.status, 200) << a.body;
  const std::string id = a.j()["id"];

  auto up = service_->lastUpload();
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(up->meetingId, id);
  ASSERT_TRUE(up->contentLength.has_value());
  // The declared length and the bytes received have to agree, so the service read the body to its
  // end.
  EXPECT_EQ(*up->contentLength, up->bytesReceived);
  // Eight form fields and three audio parts. Parts keep the order in which they were sent, which
  // is why index 3 is the title and index 8 the first audio part.
  ASSERT_EQ(up->parts.size(), 11u);
  EXPECT_EQ(up->parts[3].name, "title");
  EXPECT_EQ(up->parts[3].value, title);
  EXPECT_EQ(up->parts[3].header("Content-Type"), "text/plain; charset=utf-8");
  std::vector<std::string> files;
  // Only file parts carry a filename, so this picks out the audio parts and shows their order as
  // well as their names.
  for (const auto& p : up->parts)
    if (p.filename) files.push_back(*p.filename);
  EXPECT_EQ(files, (std::vector<std::string>{"1700000000000.wav", "1700000000000-p2.wav", "1700000000000-p3.wav"}));
  EXPECT_EQ(up->parts[8].size, a1.size());

  // This must come before finishProcessing(): the meeting has to be visible as processing, with an
  // estimate of the time left, both on its own and in the list.
  auto processing = call("GET", "/api/meetings/" + id, token_).j();
  EXPECT_EQ(processing["status"], "processing");
  EXPECT_TRUE(processing["eta_seconds"].is_number());
  auto list = call("GET", "/api/meetings", token_).j();
  ASSERT_EQ(list["meetings"].size(), 1u);
  EXPECT_EQ(list["meetings"][0]["status"], "processing");
  EXPECT_TRUE(list["tips"].is_array());

  // Ends the delay of ten minutes set above; otherwise waitReady() would give up long before the
  // meeting was done.
  service_->finishProcessing();
  auto m = waitReady(id, token_);
  EXPECT_EQ(m["status"], "ready");
  EXPECT_EQ(m["title"], title);
  EXPECT_EQ(m["duration_sec"], 300);
  EXPECT_EQ(m["started_at"], "2026-03-07T09:15:00.000Z");
  EXPECT_EQ(m["has_audio"], true);
  EXPECT_EQ(m["marks"], json::array({12, 90}));
  for (const auto& [k, v] : m.items()) EXPECT_NE(k[0], '_') << "internal key " << k << " leaked";
  const auto& sj = m["summary_json"];
  EXPECT_FALSE(sj["summary"].get<std::string>().empty());
  for (const char* k : {"key_points", "decisions", "follow_ups", "notes"}) EXPECT_FALSE(sj[k].empty()) << k;
  EXPECT_EQ(sj["language"], "German");
  // At least one action item has to carry a real owner together with both forms of the due date,
  // the text and the calendar date. The other items may lack them, so the results are joined with
  // "or" instead of being checked one by one.
  bool ownerAndDue = false;
  for (const auto& item : sj["action_items"])
    ownerAndDue |=
        item.contains("owner") && item["owner"] != "Unassigned" && item.contains("due") && item.contains("due_date");
  EXPECT_TRUE(ownerAndDue);
  // The set removes repeats, so the check below counts distinct speakers however many segments
  // each of them has.
  std::set<std::string> speakers;
  for (const auto& s : m["transcript_json"]["segments"]) {
    speakers.insert(s["speaker"].get<std::string>());
    EXPECT_LE(s["start"].get<double>(), s["end"].get<double>());
  }
  EXPECT_EQ(speakers.size(), 2u);

  auto ratio = call("GET", "/api/meetings/" + id + "/insights", token_).j()["talk_ratio"];
  ASSERT_EQ(ratio.size(), 2u);
  // The shares and seconds may be rounded, hence the tolerances. The seconds add up to the 300
  // that was sent as duration_sec with the upload.
  EXPECT_NEAR(ratio[0]["share"].get<double>() + ratio[1]["share"].get<double>(), 1.0, 0.01);
  EXPECT_NEAR(ratio[0]["seconds"].get<double>() + ratio[1]["seconds"].get<double>(), 300, 1);

  // The same recording sent again (its answer was lost) is the same meeting.
  auto again = upload({{"client_upload_id", "1700000000000.wav", "", ""},
                       {"audio", a1, "1700000000000.wav", "application/octet-stream"}},
                      token_);
  EXPECT_EQ(again.j()["id"], id);
  EXPECT_EQ(call("GET", "/api/meetings", token_).j()["meetings"].size(), 1u);
}

// Copies of one upload sent at the same moment (a retry racing the first try whose answer was
// slow) make one meeting, whatever the timing; the copies that lost keep nothing of their audio.
TEST_F(MeetingsTest, CopiesOfOneUploadSentAtOnceMakeOneMeeting) {
  constexpr int kRounds = 10;
  constexpr int kCopies = 4;
  for (int round = 0; round < kRounds; ++round) {
    // Name and audio change with the round, so each round is a new recording: round 3 sends a name
    // ending in 3 with audio made of the letter d. With a fixed name, later rounds would just find
    // the meeting of the first.
    const std::string name = "17000000000" + std::to_string(round) + ".wav";
    const httplib::MultipartFormDataItems items{
        {"client_upload_id", name, "", ""},
        {"audio", wavFile(std::string(20000, static_cast<char>('a' + round))), name, "application/octet-stream"}};
    // Sized before the threads start, so that each thread writes to its own element and no lock is
    // needed. The answers are read only after all threads are joined.
    std::vector<Answer> answers(kCopies);
    // Holds every sender until all four have arrived, so that the uploads overlap as closely as
    // possible. A latch can be used only once, so each round makes its own.
    std::latch ready(kCopies);
    std::vector<std::thread> senders;
    // The index is captured by value because the loop variable changes while the threads are
    // already running. The rest is captured by reference and outlives the threads, which are
    // joined within the round.
    for (int i = 0; i < kCopies; ++i)
      senders.emplace_back([&, i] {
        ready.arrive_and_wait();
        answers[i] = upload(items, token_);
      });
    for (auto& sender : senders) sender.join();
    std::set<std::string> ids;
    for (const Answer& a : answers) {
      EXPECT_EQ(a.status, 200) << a.body;
      // An answer without an id adds an empty string, so one failed copy among good ones makes the
      // set larger than 1.
      ids.insert(a.j().value("id", ""));
    }
    EXPECT_EQ(ids.size(), 1u) << "round " << round << ": one meeting for one recording";
  }
  EXPECT_EQ(call("GET", "/api/meetings", token_).j()["meetings"].size(), std::size_t{kRounds});
  // Audio is kept in one folder per meeting, so a folder left behind by a losing copy would push
  // the count above the ten meetings.
  std::size_t folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "audio")) folders += entry.is_directory();
  EXPECT_EQ(folders, std::size_t{kRounds}) << "no audio of a copy that lost is kept";
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp")) << "nor any of its parts";
}

TEST_F(MeetingsTest, UploadRefusals) {
  // The first two refusals concern the token, the next two a form without usable audio: one has no
  // audio part at all, the other has one with zero bytes.
  EXPECT_EQ(upload({{"audio", "x", "a.wav", "application/octet-stream"}}, "").status, 401);
  EXPECT_EQ(upload({{"audio", "x", "a.wav", "application/octet-stream"}}, "bogus").status, 401);
  EXPECT_EQ(upload({{"title", "no audio", "", ""}}, token_).status, 400);
  EXPECT_EQ(upload({{"audio", "", "a.wav", "application/octet-stream"}}, token_).status, 400);
  auto c = client();
  httplib::Headers h = {{"Authorization", "Bearer " + token_}};
  // The body is JSON and not a multipart form, so it is refused with 400 even though the token is
  // valid.
  EXPECT_EQ(from(c.Post("/api/meetings", h, "{}", "application/json")).status, 400);
  // A body that stops before its closing boundary.
  EXPECT_EQ(from(c.Post("/api/meetings", h,
                        "--b\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"a\"\r\n\r\nabc",
                        "multipart/form-data; boundary=b"))
                .status,
            400);
  // Checked after all six refusals, so a meeting left behind by any one of them would show here.
  EXPECT_TRUE(call("GET", "/api/meetings", token_).j()["meetings"].empty());

  // A scripted failure keeps no meeting, but the upload is still parsed for inspection.
  service_->forceResponse("POST", "/api/meetings", 413, R"({"error":"Too large"})", 1);
  auto forced =
      upload({{"client_upload_id", "f.wav", "", ""}, {"audio", "abc", "f.wav", "application/octet-stream"}}, token_);
  EXPECT_EQ(forced.status, 413);
  ASSERT_TRUE(service_->lastUpload().has_value());
  EXPECT_EQ(service_->lastUpload()->parts.size(), 2u);
  // The upload record exists and has both parts, but its meeting id stays empty because the forced
  // answer took the place of creating a meeting.
  EXPECT_TRUE(service_->lastUpload()->meetingId.empty());
  EXPECT_TRUE(call("GET", "/api/meetings", token_).j()["meetings"].empty());
}

// A long recording sends one audio part per segment: every part is kept, in order; an upload of
// more parts than the service takes is refused as too large, and nothing of it is kept.
TEST_F(MeetingsTest, EveryAudioPartOfAnUploadIsKeptOrTheWholeUploadIsRefused) {
  // Builds an upload of the given number of audio parts plus the id field. The first part has the
  // plain name and later ones a suffix counted from 2, so partsOf(3) sends the plain name, -p2 and
  // -p3.
  const auto partsOf = [](int count) {
    httplib::MultipartFormDataItems items{{"client_upload_id", "1700000000000.wav", "", ""}};
    for (int i = 1; i <= count; ++i) {
      const std::string name = i == 1 ? "1700000000000.wav" : "1700000000000-p" + std::to_string(i) + ".wav";
      items.push_back({"audio", wavFile("part " + std::to_string(i)), name, "application/octet-stream"});
    }
    return items;
  };
  const Answer kept = upload(partsOf(100), token_);
  ASSERT_EQ(kept.status, 200) << kept.body;
  const std::string id = kept.j().value("id", "");
  std::size_t stored = 0;
  // The folder is named after the meeting id and holds one file per audio part, so 100 parts must
  // give 100 files.
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "audio" / id)) stored += entry.is_regular_file();
  EXPECT_EQ(stored, 100u) << "no part is dropped";
  auto up = service_->lastUpload();
  ASSERT_TRUE(up.has_value());
  // Form fields have no filename and are skipped. Each file part has to report where it was
  // stored.
  for (const auto& part : up->parts)
    if (part.filename) EXPECT_FALSE(part.storedAt.empty()) << *part.filename << " was not kept";

  // The earlier upload has already made a meeting, so the refusal is measured against this count
  // and not against an empty list. Both uploads use the same client upload id, but the status 413
  // shows that the second was not simply answered with the first meeting.
  const auto before = call("GET", "/api/meetings", token_).j()["meetings"].size();
  const Answer refused = upload(partsOf(4097), token_);
  EXPECT_EQ(refused.status, 413) << refused.body;
  EXPECT_FALSE(refused.j().value("error", "").empty()) << "the refusal says why";
  EXPECT_EQ(call("GET", "/api/meetings", token_).j()["meetings"].size(), before) << "nothing of it is kept";
}

TEST_F(MeetingsTest, AWavWithoutSamplesIsRefusedAndKeepsNoMeeting) {
  // A header that announces zero bytes of data. It is refused when nothing follows it, yet
  // accepted when samples do, so the service must look at what the file really holds and not only
  // at the announced size.
  const std::string header = wavHeader(0);
  const std::string frames(2000, 'a');
  // A frame is two bytes here, so one byte is refused and two are enough. The last case inserts a
  // LIST chunk at offset 36, just before the data chunk: four bytes of size saying 5, five bytes
  // of content and one pad byte, ten in all. RIFF chunks are padded to an even length, so a reader
  // that forgets the pad byte would look for the data chunk one byte too early.
  const struct {
    const char* what;
    std::string wav;
    int status;
  } cases[] = {
      {"the first 20 bytes of a header", header.substr(0, 20), 400},
      {"a whole header, no data", header, 400},
      {"a header that announces samples the file lacks", wavHeader(32000), 400},
      {"half a frame", wavHeader(1) + "a", 400},
      {"one frame", wavHeader(2) + "ab", 200},
      {"samples after the size a stopped writer leaves", header + frames, 200},
      {"samples after another chunk of odd size",
       header.substr(0, 36) + "LIST" + std::string("\5\0\0\0abcde\0", 10) + header.substr(36) + frames, 200},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::size_t before = call("GET", "/api/meetings", token_).j()["meetings"].size();
    // A name of its own for each case matters because it is also the client upload id. With a
    // repeated id, an accepted case could be answered with an earlier meeting and the count would
    // not grow.
    const std::string name = std::to_string(++n) + ".wav";
    const Answer a = upload({{"client_upload_id", name, "", ""}, {"audio", c.wav, name, "audio/wav"}}, token_);
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
    // The comparison yields 1 for an accepted file and 0 for a refused one, so the list must grow
    // by one or stay as it was.
    EXPECT_EQ(call("GET", "/api/meetings", token_).j()["meetings"].size(), before + (c.status == 200)) << c.what;
  }
}

TEST_F(MeetingsTest, AudioIsServedWithRanges) {
  std::string audio(5000, '\0');
  // The pattern repeats only every 251 bytes, so a slice that starts a few bytes off does not
  // match by accident.
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i % 251);
  audio = wavFile(audio);
  auto id =
      upload({{"client_upload_id", "r.wav", "", ""}, {"audio", audio, "r.wav", "application/octet-stream"}}, token_)
          .j()["id"]
          .get<std::string>();
  const std::string path = "/api/meetings/" + id + "/audio";
  auto c = client();
  struct Case {
    std::string range;
    int status;
    std::string body;
    std::string contentRange;
  };
  const std::vector<Case> cases = {
      {"", 200, audio, ""},
      {"bytes=10-19", 206, audio.substr(10, 10), "bytes 10-19/5000"},
      {"bytes=4990-", 206, audio.substr(4990), "bytes 4990-4999/5000"},
      {"bytes=-5", 206, audio.substr(4995), "bytes 4995-4999/5000"},
      {"bytes=4995-9999", 206, audio.substr(4995), "bytes 4995-4999/5000"},
      {"bytes=5000-5010", 416, "", "bytes */5000"},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.range);
    httplib::Headers h;
    // The first case sends no Range header and expects the whole file with status 200 and no
    // Content-Range.
    if (!cs.range.empty()) h.emplace("Range", cs.range);
    // The token travels in the query here and no Authorization header is sent. The check after the
    // loop covers the header form.
    auto a = from(c.Get(path + "?token=" + token_, h));
    EXPECT_EQ(a.status, cs.status);
    EXPECT_EQ(a.body, cs.body);
    EXPECT_EQ(a.header("Content-Range"), cs.contentRange);
  }
  EXPECT_EQ(call("GET", path, token_).status, 200) << "the bearer header works as well";
  EXPECT_EQ(from(c.Get(path + "?token=nope")).status, 401);
  // Removes only the audio. Afterwards the audio route answers 404, while the meeting itself stays
  // and reports has_audio as false.
  ASSERT_EQ(call("DELETE", path, token_).status, 200);
  EXPECT_EQ(from(c.Get(path + "?token=" + token_)).status, 404);
  EXPECT_EQ(call("GET", "/api/meetings/" + id, token_).j()["has_audio"], false);
}

TEST_F(MeetingsTest, FilesAreRealDocumentsWithTheirNames) {
  auto processingId = uploadSimple("Still working");
  // There is deliberately no wait before this request: a document asked for while the meeting is
  // still processing is refused with 409.
  EXPECT_EQ(from(client().Get("/api/meetings/" + processingId + "/pdf?token=" + token_)).status, 409);
  // The title has a colon, an ampersand and blanks, which test two conversions. In the file name
  // each run of such characters becomes one hyphen, giving "Q3-Budget-Plan", and in the XML of the
  // docx the ampersand becomes &amp;.
  auto id = readyMeeting("Q3: Budget & Plan");
  auto c = client();
  const std::string q = "?token=" + token_;

  // %2C is an encoded comma, so two sections are requested. The language is given in lower case
  // and still comes out as "[German]". That marker can be searched for only while the PDF holds
  // its text uncompressed.
  auto pdf = from(c.Get("/api/meetings/" + id + "/pdf" + q + "&lang=german&sections=summary%2Caction_items"));
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.header("Content-Type"), "application/pdf");
  EXPECT_EQ(pdf.header("Content-Disposition"), "attachment; filename=\"Q3-Budget-Plan-minutes.pdf\"");
  expectValidPdf(pdf.body);
  EXPECT_NE(pdf.body.find("[German]"), std::string::npos);

  auto docx = from(c.Get("/api/meetings/" + id + "/docx" + q));
  ASSERT_EQ(docx.status, 200);
  // unzipStored() checks signatures and CRCs while reading. The three names below are the parts
  // that a minimal Word document is made of.
  auto entries = unzipStored(docx.body);
  ASSERT_TRUE(entries.count("[Content_Types].xml"));
  ASSERT_TRUE(entries.count("_rels/.rels"));
  ASSERT_TRUE(entries.count("word/document.xml"));
  EXPECT_NE(entries["word/document.xml"].find("Q3: Budget &amp; Plan"), std::string::npos);

  // The sections parameter limits the content and also changes the file name, which ends in
  // -transcript.md instead of naming the minutes.
  auto md = from(c.Get("/api/meetings/" + id + "/md" + q + "&sections=transcript"));
  ASSERT_EQ(md.status, 200);
  EXPECT_NE(md.body.find("## Transcript"), std::string::npos);
  EXPECT_EQ(md.body.find("## Summary"), std::string::npos);
  EXPECT_NE(md.header("Content-Disposition").find("-transcript.md"), std::string::npos);

  // The number in the path is the index of the action item in the meeting, counted from 0. An
  // index past the end gives 404.
  auto ics = from(c.Get("/api/meetings/" + id + "/tasks/0/ics" + q));
  ASSERT_EQ(ics.status, 200);
  EXPECT_EQ(ics.body.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(ics.body.find("SUMMARY:Send the release notes to the team"), std::string::npos);
  EXPECT_NE(ics.body.find("DTSTART;VALUE=DATE:"), std::string::npos);
  EXPECT_EQ(from(c.Get("/api/meetings/" + id + "/tasks/99/ics" + q)).status, 404);

  // Another meeting of the same title (the blank makes it another recording, not a repeated upload).
  auto id2 = readyMeeting("Q3: Budget & Plan ");
  // Unknown ids are skipped as long as at least one is found, so three ids give an archive of two.
  // If none is found, the answer is 404 with a JSON error and no empty archive.
  auto zip = from(c.Get("/api/export/pdfs?ids=" + id + "," + id2 + ",missing&token=" + token_));
  ASSERT_EQ(zip.status, 200);
  std::smatch m;
  const std::string cd = zip.header("Content-Disposition");
  ASSERT_TRUE(std::regex_search(cd, m, std::regex("filename=\"([^\"]+\\.zip)\"")));
  auto pdfs = unzipStored(zip.body);
  ASSERT_EQ(pdfs.size(), 2u) << "two PDFs under distinct names";
  for (const auto& [name, data] : pdfs) expectValidPdf(data);
  auto none = from(c.Get("/api/export/pdfs?ids=missing&token=" + token_));
  EXPECT_EQ(none.status, 404);
  EXPECT_FALSE(none.j().value("error", "").empty());

  // This export has a limit on its rate, and the second call below is refused with 429. The two
  // PDF exports above do not count towards it, since this first call still succeeds.
  auto exp = from(c.Get("/api/export?token=" + token_));
  ASSERT_EQ(exp.status, 200);
  EXPECT_NE(exp.header("Content-Disposition").find("quorvanta-export-"), std::string::npos);
  auto files = unzipStored(exp.body);
  EXPECT_TRUE(files.count("account.json"));
  EXPECT_TRUE(files.count("meetings/" + id + ".json"));
  EXPECT_EQ(json::parse(files["account.json"])["email"], "owner@example.com");
  EXPECT_EQ(from(c.Get("/api/export?token=" + token_)).status, 429) << "one export a minute";
}

TEST_F(MeetingsTest, ShareLinkPreviewAndImportIntoAnotherAccount) {
  auto id = readyMeeting("Shared plan");
  auto link =
      call("POST", "/api/meetings/" + id + "/share-link", token_, json{{"redact", false}, {"expires_in_days", 7}}).j();
  ASSERT_TRUE(link["url"].is_string());
  ASSERT_TRUE(link["expires_at"].is_string());
  const std::string url = link["url"];
  // The share token is whatever follows the last slash of the link, and it goes into the
  // /api/shares routes.
  const std::string shareToken = url.substr(url.rfind('/') + 1);
  // A null lifetime means that the link does not expire, and expires_at is then null too. A
  // negative number of days is refused.
  auto forever =
      call("POST", "/api/meetings/" + id + "/share-link", token_, json{{"redact", true}, {"expires_in_days", nullptr}})
          .j();
  EXPECT_TRUE(forever["expires_at"].is_null());
  EXPECT_EQ(
      call("POST", "/api/meetings/" + id + "/share-link", token_, json{{"redact", false}, {"expires_in_days", -1}})
          .status,
      400);

  // No token is passed, so the preview works for someone without an account. Importing, further
  // down, is done with one.
  auto preview = call("GET", "/api/shares/" + shareToken);
  ASSERT_EQ(preview.status, 200);
  EXPECT_EQ(preview.j()["title"], "Shared plan");
  EXPECT_EQ(preview.j()["duration_sec"], 120);
  EXPECT_EQ(call("GET", "/api/shares/unknown").status, 404);
  EXPECT_EQ(url.rfind("quorvanta://share/", 0), 0u);
  // The owner already has the meeting, so importing it is a conflict and makes no second copy.
  auto own = call("POST", "/api/shares/" + shareToken + "/import", token_);
  EXPECT_EQ(own.status, 409);
  EXPECT_NE(own.j().value("error", "").find("your own"), std::string::npos);

  const std::string other = registerDevice("otherdevice000000000");
  auto imported = call("POST", "/api/shares/" + shareToken + "/import", other);
  ASSERT_EQ(imported.status, 200);
  // The import creates a separate meeting with its own id. It has the title but no audio, and
  // shared_from marks where it came from.
  const std::string copy = imported.j()["id"];
  EXPECT_NE(copy, id);
  auto m = call("GET", "/api/meetings/" + copy, other).j();
  EXPECT_EQ(m["title"], "Shared plan");
  EXPECT_FALSE(m["shared_from"].is_null());
  EXPECT_EQ(m["has_audio"], false);
  EXPECT_EQ(call("GET", "/api/meetings/" + id, other).status, 404) << "the original stays the owner's";
}

TEST_F(MeetingsTest, PeopleConflictAndMerge) {
  auto id = readyMeeting();
  // Naming the speakers is what creates the people: there is no separate call to add Ana and Ben.
  ASSERT_EQ(call("PATCH", "/api/meetings/" + id, token_,
                 json{{"speaker_names", {{"Speaker 1", "Ana"}, {"Speaker 2", "Ben"}}}})
                .status,
            200);
  auto people = call("GET", "/api/people", token_).j()["people"];
  ASSERT_EQ(people.size(), 2u);
  std::string ana, ben;
  // The conditional yields a reference to one of the two strings, so one statement stores each id
  // under the right name whatever order the list has.
  for (const auto& p : people) (p["name"] == "Ana" ? ana : ben) = p["id"];
  EXPECT_EQ(people[0]["meet_count"], 1);
  // The search ignores case: "an" finds Ana but not Ben.
  EXPECT_EQ(call("GET", "/api/people?q=an", token_).j()["people"].size(), 1u);

  ASSERT_EQ(call("PATCH", "/api/people/" + ana, token_, json{{"email", "ana@example.com"}}).status, 200);
  // Addresses are compared without regard to case, so this one collides with Ana's. conflict_id
  // names the person who holds it, and the merge below joins the two.
  auto conflict = call("PATCH", "/api/people/" + ben, token_, json{{"email", "ANA@example.com"}});
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.j()["conflict_id"], ana);
  EXPECT_EQ(call("PATCH", "/api/people/" + ben, token_, json{{"email", "not an address"}}).status, 400);

  auto overview = call("GET", "/api/people/" + ana + "/overview", token_).j();
  EXPECT_EQ(overview["person"]["email"], "ana@example.com");
  EXPECT_EQ(overview["meetings"].size(), 1u);
  EXPECT_EQ(overview["open_tasks"].size(), 1u) << "Speaker 1 owns one task";

  // Merging moves Ben into Ana and removes Ben. Both speakers of the meeting then point at the
  // same person, so the participants shrink from two to one.
  ASSERT_EQ(call("POST", "/api/people/" + ben + "/merge", token_, json{{"into", ana}}).status, 200);
  EXPECT_EQ(call("GET", "/api/people", token_).j()["people"].size(), 1u);
  EXPECT_EQ(call("GET", "/api/people/" + ben + "/overview", token_).status, 404);
  auto parts = call("GET", "/api/meetings/" + id + "/participants", token_).j()["participants"];
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]["person"]["id"], ana);
  // A null address removes it, and the field then disappears from the person instead of being
  // returned as null.
  EXPECT_EQ(call("PATCH", "/api/people/" + ana, token_, json{{"email", nullptr}}).status, 200);
  EXPECT_FALSE(call("GET", "/api/people", token_).j()["people"][0].contains("email"));
}

// A speaker renamed again takes the earlier name out of People when it was only that speaker; a
// person another meeting names, or one given an e-mail address, stays.
TEST_F(MeetingsTest, ASpeakerRenamedAgainLeavesNoPersonWithoutMeetings) {
  // Both meetings are made before any speaker is named. A meeting processed after a naming can
  // have its speakers labelled by voice match, as a later test shows, and that would disturb the
  // counts below.
  const std::string first = readyMeeting("Kick-off");
  const std::string second = readyMeeting("Review");
  const auto rename = [&](const std::string& id, const json& names) {
    ASSERT_EQ(call("PATCH", "/api/meetings/" + id, token_, json{{"speaker_names", names}}).status, 200);
  };
  const auto people = [&] {
    std::map<std::string, int> out;  // name → meetings
    // The list is copied into a variable first. Looping directly over a member of the temporary
    // answer would leave the loop with a reference into an object that may already be destroyed.
    const json list = call("GET", "/api/people", token_).j()["people"];
    for (const auto& p : list) out[p["name"]] = p["meet_count"];
    return out;
  };
  rename(first, {{"Speaker 1", "Anna"}, {"Speaker 2", "Ben"}});
  // Only the label that is sent changes, so Speaker 2 stays Ben. Anna was named nowhere else and
  // disappears from the list.
  rename(first, {{"Speaker 1", "Anne"}});
  EXPECT_EQ(people(), (std::map<std::string, int>{{"Anne", 1}, {"Ben", 1}}));
  // Ben loses his only mention and goes. Anne is dropped from Speaker 1 but named as Speaker 2 in
  // the same request, so she has to survive; removing old names before applying the new ones would
  // lose her.
  rename(first, {{"Speaker 1", "Hanna"}, {"Speaker 2", "Anne"}});  // a name moved to the other speaker
  EXPECT_EQ(people(), (std::map<std::string, int>{{"Anne", 1}, {"Hanna", 1}}));

  rename(second, {{"Speaker 1", "Hanna"}});
  // A lambda called on the spot, so that the id found in the loop can be stored in a const.
  const std::string anne = [&] {
    const json list = call("GET", "/api/people", token_).j()["people"];
    for (const auto& p : list)
      if (p["name"] == "Anne") return p["id"].get<std::string>();
    return std::string();
  }();
  ASSERT_EQ(call("PATCH", "/api/people/" + anne, token_, json{{"email", "anne@example.com"}}).status, 200);
  // A null takes the name off Speaker 2. Anne is then left with 0 meetings but stays because of
  // her address, and Hanna keeps the 1 from the second meeting.
  rename(first, {{"Speaker 1", "Ida"}, {"Speaker 2", nullptr}});
  EXPECT_EQ(people(), (std::map<std::string, int>{{"Anne", 0}, {"Hanna", 1}, {"Ida", 1}}))
      << "Hanna is named in the second meeting; Anne has an address";
}

// A folder's name holds up to 60 characters in any script.
TEST_F(MeetingsTest, FolderNamesHoldSixtyCharactersInAnyScript) {
  std::string arabic60;
  // The name comes to 60 characters but 120 bytes, so a limit counted in bytes would refuse it.
  for (int i = 0; i < 60; ++i) arabic60 += "\u0645";  // two bytes each
  const struct {
    std::string name;
    int status;
  } cases[] = {{std::string(60, 'a'), 200}, {std::string(61, 'b'), 400}, {arabic60, 200}, {arabic60 + "x", 400}};
  // One folder is kept for the whole loop to try the same names through renaming, so that both
  // routes are held to the same limit.
  const std::string kept =
      call("POST", "/api/folders", token_, json{{"name", "Kept"}}).j()["folder"].value("id", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer created = call("POST", "/api/folders", token_, json{{"name", c.name}});
    EXPECT_EQ(created.status, c.status) << created.body;
    if (c.status == 200) EXPECT_EQ(created.j()["folder"]["name"], c.name);
    // The folder just created already has this name, and the rename is still expected to succeed.
    // Unlike creating a folder, renaming is not refused for a duplicate name.
    EXPECT_EQ(call("PATCH", "/api/folders/" + kept, token_, json{{"name", c.name}}).status,
              c.status == 200 ? 200 : 400);
  }
}

TEST_F(MeetingsTest, TeamsWithJoinCodes) {
  auto id = readyMeeting("Team sync");
  auto team = call("POST", "/api/teams", token_, json{{"name", "Design"}});
  ASSERT_EQ(team.status, 200);
  const std::string teamId = team.j()["id"], code = team.j()["join_code"];
  EXPECT_EQ(code.size(), 8u);
  // Adding the meeting to the team is what lets members read it and its tasks. Its owner does this
  // explicitly.
  ASSERT_EQ(call("POST", "/api/teams/" + teamId + "/meetings", token_, json{{"meeting_id", id}}).status, 200);

  const std::string member = registerDevice("memberdevice00000000");
  EXPECT_EQ(call("GET", "/api/teams/" + teamId, member).status, 404) << "not a member yet";
  EXPECT_EQ(call("POST", "/api/teams/join", member, json{{"code", "WRONG123"}}).status, 404);
  // The code is sent the way a person might type it, in two groups of four with a hyphen and
  // blanks around it, and has to match all the same.
  auto joined =
      call("POST", "/api/teams/join", member, json{{"code", " " + code.substr(0, 4) + "-" + code.substr(4) + " "}});
  ASSERT_EQ(joined.status, 200);
  EXPECT_EQ(joined.j()["id"], teamId);

  auto detail = call("GET", "/api/teams/" + teamId, member).j();
  EXPECT_EQ(detail["is_owner"], false);
  // The owner counts as a member, so one person joining makes two.
  EXPECT_EQ(detail["members"].size(), 2u);
  ASSERT_EQ(detail["meetings"].size(), 1u);
  EXPECT_EQ(detail["meetings"][0]["meeting_id"], id);
  auto tasks = call("GET", "/api/teams/" + teamId + "/tasks", member).j()["tasks"];
  // The three action items generated for the one shared meeting.
  EXPECT_EQ(tasks.size(), 3u);
  auto tm = call("GET", "/api/teams/" + teamId + "/meetings/" + id, member).j();
  EXPECT_EQ(tm["title"], "Team sync");
  EXPECT_TRUE(tm["transcript_json"]["segments"].is_array());
  auto list = call("GET", "/api/teams", member).j()["teams"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["member_count"], 2);
  EXPECT_EQ(list[0]["meeting_count"], 1);
  EXPECT_EQ(list[0]["role"], "member");

  // A member who may see the team but not change it gets 403, whereas someone outside the team got
  // 404 above.
  EXPECT_EQ(call("DELETE", "/api/teams/" + teamId, member).status, 403);
  EXPECT_EQ(call("DELETE", "/api/teams/" + teamId + "/meetings/" + id, member).status, 403);
  EXPECT_EQ(call("POST", "/api/teams/" + teamId + "/leave", member).status, 200);
  EXPECT_TRUE(call("GET", "/api/teams", member).j()["teams"].empty());
  // The owner cannot leave the team and has to delete it instead, so this is a conflict and not a
  // lack of rights.
  EXPECT_EQ(call("POST", "/api/teams/" + teamId + "/leave", token_).status, 409);
  EXPECT_EQ(call("DELETE", "/api/teams/" + teamId, token_).status, 200);
}

// The remaining routes: each answers with the fields its readers take.
TEST_F(MeetingsTest, RouteTable) {
  const std::string id = readyMeeting("Roadmap review");
  const std::string M = "/api/meetings/" + id;
  auto folder = call("POST", "/api/folders", token_, json{{"name", "Clients"}}).j()["folder"];
  const std::string F = folder.value("id", "");
  ASSERT_FALSE(F.empty());

  struct Case {
    std::string method, path;
    json body;
    int status;
    std::vector<std::string> keys;
  };
  // The rows run from top to bottom against one meeting and one folder, so their order matters.
  // Creating "clients" gives 409 only while the folder is still called "Clients", and a later row
  // renames it to "Customers". The checks after the loop also read what these rows wrote, so a row
  // that is added or moved can change their results.
  const std::vector<Case> cases = {
      {"PATCH", M, {{"speaker_names", {{"Speaker 1", "Ana"}}}, {"bookmarked", true}}, 200, {}},
      {"PATCH", M, {{"folder_id", F}}, 200, {}},
      {"PATCH", M, {{"folder_id", "nope"}}, 404, {"error"}},
      {"PATCH", M, {{"folder_suggested", nullptr}}, 200, {}},
      {"GET", "/api/meetings", nullptr, 200, {"meetings", "tips"}},
      {"GET", M, nullptr, 200, {"id", "status", "summary_json", "transcript_json", "speaker_names"}},
      {"GET", "/api/meetings/unknown", nullptr, 404, {"error"}},
      {"POST", M + "/translate", {{"language", "Spanish"}}, 200, {"summary_json", "segment_texts"}},
      {"POST", M + "/translate", json::object(), 400, {"error"}},
      {"POST", M + "/vibe", json::object(), 200, {"vibe"}},
      {"POST", M + "/ask", {{"question", "When do we ship the beta?"}}, 200, {"answer", "citations"}},
      {"POST", M + "/followup", nullptr, 200, {"subject", "body"}},
      {"POST", M + "/email", json::object(), 409, {"error"}},
      {"PATCH", M + "/segments/0", {{"text", "Thanks for joining, everyone."}, {"speaker", "Speaker 2"}}, 200, {}},
      {"PATCH", M + "/segments/99", {{"text", "x"}}, 404, {"error"}},
      {"PATCH", M + "/minutes", {{"summary", "Edited summary."}}, 200, {"summary_json"}},
      {"PATCH", M + "/minutes/items", {{"kind", "key_points"}, {"idx", 0}, {"text", "Edited point"}}, 200, {}},
      {"PATCH", M + "/minutes/items", {{"kind", "decisions"}, {"idx", 1}, {"delete", true}}, 200, {}},
      {"PATCH", M + "/minutes/items", {{"kind", "bogus"}, {"idx", 0}}, 400, {"error"}},
      {"POST", M + "/fix-term/suggest", {{"term", "onbording"}}, 200, {"variants"}},
      {"POST", M + "/replace-term", {{"from", "beta"}, {"to", "Beta"}}, 200, {"replaced", "suggestions"}},
      {"POST", M + "/participants", {{"name", "Cleo"}}, 200, {}},
      {"GET", M + "/participants", nullptr, 200, {"participants"}},
      {"DELETE", M + "/participants/nobody", nullptr, 404, {"error"}},
      {"PATCH", M + "/tasks/0", {{"due_date", "2026-05-01"}}, 200, {}},
      {"PATCH", M + "/tasks/0", {{"due_date", "soon"}}, 400, {"error"}},
      {"POST", M + "/tasks/1/done", {{"done", true}}, 200, {}},
      {"GET", "/api/tasks", nullptr, 200, {"tasks"}},
      {"GET", "/api/self", nullptr, 200, {"processing", "todos", "reminders", "ideas", "decisions", "talks"}},
      {"POST",
       "/api/self/pin",
       {{"meeting_id", id}, {"list", "key_points"}, {"idx", 0}, {"text", "x"}, {"on", true}},
       200,
       {}},
      {"GET", "/api/folders", nullptr, 200, {"folders"}},
      {"POST", "/api/folders", {{"name", "clients"}}, 409, {"error"}},
      {"POST", "/api/folders", {{"name", 5}}, 400, {"error"}},
      {"PATCH", "/api/folders/" + F, {{"name", "Customers"}}, 200, {}},
      {"GET", "/api/search?q=release%20notes", nullptr, 200, {"results"}},
      {"GET",
       "/api/stats",
       nullptr,
       200,
       {"meetings", "total_minutes", "days_active", "minutes_this_month", "avg_minutes", "first_meeting",
        "streak_weeks", "self_days", "self_streak_weeks"}},
      {"POST", "/api/ask", {{"question", "What about the pricing page?"}}, 200, {"answer", "sources"}},
      {"POST", "/api/prep", {{"titles", {"Roadmap review", "Unknown"}}}, 200, {"briefs"}},
      {"PUT", "/api/me/glossary", {{"terms", {"Quorvanta", " quorvanta ", "x", "Kubernetes"}}}, 200, {"glossary"}},
      {"POST", "/api/me/brand-site", {{"url", "https://example.com"}}, 200, {"colors"}},
      {"POST", "/api/me/brand-site", {{"url", "not a url"}}, 400, {"error"}},
      {"DELETE", "/api/me/brand-logo", nullptr, 200, {}},
      {"POST", "/api/campaign-tap", {{"campaign", "spring"}}, 200, {}},
      {"POST", M + "/retry", nullptr, 409, {"error"}},
  };
  // Each row checks the status, that the answer is a JSON object, and that the listed fields are
  // present. The values are left to the checks after the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body.dump());
    auto a = call(c.method, c.path, token_, c.body);
    EXPECT_EQ(a.status, c.status) << a.body;
    auto j = a.j();
    ASSERT_TRUE(j.is_object()) << a.body;
    for (const auto& k : c.keys) EXPECT_TRUE(j.contains(k)) << "missing " << k << " in " << a.body;
    // The same request without a token comes second and must change nothing. It expects 401 even
    // for rows that normally give 400, 404 or 409, so the token is checked before anything else.
    EXPECT_EQ(call(c.method, c.path, "", c.body).status, 401) << "needs a token";
  }

  // What the table changed, read back.
  auto m = waitReady(id, token_);
  EXPECT_EQ(m["bookmarked"], true);
  EXPECT_EQ(m["folder_id"], F);
  EXPECT_EQ(m["speaker_names"]["Speaker 1"], "Ana");
  EXPECT_EQ(call("GET", "/api/folders", token_).j()["folders"][0]["name"], "Customers");
  auto glossary = call("GET", "/api/me", token_).j()["glossary"];
  // Four terms were sent and two remain: " quorvanta " is trimmed and then matches the first term
  // without regard to case, so the first spelling is kept, and the one-letter "x" is dropped.
  EXPECT_EQ(glossary, json::array({"Quorvanta", "Kubernetes"}));
  auto results = call("GET", "/api/search?q=release%20notes", token_).j()["results"];
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0]["id"], id);
  auto tasks = call("GET", "/api/tasks", token_).j()["tasks"];
  ASSERT_EQ(tasks.size(), 3u);
  // The first item belongs to Speaker 1, whom a row named Ana, so the name replaces the label.
  // Speaker 2 has no name, so the owner of the second item still counts as generic.
  EXPECT_EQ(tasks[0]["owner"], "Ana");
  EXPECT_EQ(tasks[0]["owner_generic"], false);
  EXPECT_EQ(tasks[1]["owner_generic"], true);
  EXPECT_EQ(tasks[1]["done"], true);
  auto stats = call("GET", "/api/stats", token_).j();
  EXPECT_EQ(stats["meetings"], 1);
  // The one meeting lasts 120 seconds, which makes 2 minutes.
  EXPECT_EQ(stats["total_minutes"], 2);
  auto briefs = call("POST", "/api/prep", token_, json{{"titles", {"Roadmap review"}}}).j()["briefs"];
  // Three action items less the one that a row marked as done.
  EXPECT_EQ(briefs["Roadmap review"]["open"], 2);

  // Deleting a folder does not delete its meetings; their folder_id just becomes null. The folder
  // goes first here so that the meeting is still there to show it.
  ASSERT_EQ(call("DELETE", "/api/folders/" + F, token_).status, 200);
  EXPECT_TRUE(call("GET", M, token_).j()["folder_id"].is_null());
  ASSERT_EQ(call("DELETE", M, token_).status, 200);
  EXPECT_EQ(call("GET", M, token_).status, 404);
}

// Each save the minutes editor can make (an owner or a due text of null for none, an item done,
// blank lines, items reworded, removed and added), then every read and export of the action
// items: each answers, and an item keeps its due date while its due text stays.
TEST_F(MeetingsTest, EditedMinutesKeepEveryReaderOfTheActionItemsAnswering) {
  const std::string title = "Launch review";
  const std::string id = readyMeeting(title);
  const std::string M = "/api/meetings/" + id;
  ASSERT_EQ(call("PATCH", M, token_, json{{"speaker_names", {{"Speaker 1", "Ana"}}}}).status, 200);
  // Only Speaker 1 has been named, so the list holds one person and index 0 is Ana.
  const std::string ana = call("GET", "/api/people", token_).j()["people"][0].value("id", "");
  const std::string team = call("POST", "/api/teams", token_, json{{"name", "Launch"}}).j().value("id", "");
  ASSERT_EQ(call("POST", "/api/teams/" + team + "/meetings", token_, json{{"meeting_id", id}}).status, 200);

  // The generated items: "Thursday" and "Wednesday" with their dates, the third unassigned.
  const json generated = call("GET", M, token_).j()["summary_json"]["action_items"];
  ASSERT_EQ(generated.size(), 3u);
  // The dates are read from the generated items and not written down, so the test does not depend
  // on the day it runs.
  const std::string thursday = generated[0].value("due_date", ""), wednesday = generated[1].value("due_date", "");
  ASSERT_FALSE(thursday.empty());
  ASSERT_FALSE(wednesday.empty());
  const std::string notes = generated[0]["task"], review = generated[1]["task"], inbox = generated[2]["task"];

  // Builds an item the way the editor sends it: owner and due are present even when null, while
  // done is left out unless it is true. No due_date is sent, so the service has to work out which
  // date to keep.
  auto item = [](const std::string& task, const json& owner, const json& due, bool done = false) {
    json a = {{"task", task}, {"owner", owner}, {"due", due}};
    if (done) a["done"] = true;
    return a;
  };
  struct Save {
    std::string name;
    json summary, keyPoints, actionItems;
    std::vector<std::string> dueDates;  // per item after the save, "" for none
  };
  // The saves build on each other. In the third, the release notes item has moved from first to
  // last place and lost its owner but keeps "Thursday", so it keeps its date. The review item
  // changes from "Wednesday" to "Friday" and loses its date. An index alone is therefore not
  // enough to match an item with its earlier date.
  const std::vector<Save> saves = {
      {"the minutes saved as they were",
       "The team reviewed the launch plan.",
       {"The beta build is ready."},
       {item(notes, "Speaker 1", "Thursday"), item(review, "Speaker 2", "Wednesday"), item(inbox, nullptr, nullptr)},
       {thursday, wednesday, ""}},
      {"a task reworded and its owner set, one done, blank lines",
       "First line.\n\n\nLast line.\n",
       {"  Indented point", "Two\n\nparagraphs"},
       {item("Send the release notes to everyone", "Ana", "Thursday"), item(review, "Speaker 2", "Wednesday", true),
        item(inbox + "\n", nullptr, nullptr)},
       {thursday, wednesday, ""}},
      {"a due text changed, one removed, one added without owner or due",
       "",
       json::array(),
       {item(review, "Speaker 2", "Friday", true), item("Book the launch room", nullptr, nullptr),
        item("Send the release notes to everyone", nullptr, "Thursday")},
       {"", "", thursday}},
  };
  const std::string auth = "token=" + token_;
  // Every route that reads action items is asked again after each save. After the third save, item
  // 0 has no due date, and its calendar file must still be answered with 200.
  const std::vector<std::pair<std::string, std::string>> reads = {
      {"GET", M + "/pdf?" + auth},
      {"GET", M + "/docx?" + auth},
      {"GET", M + "/md?sections=action_items&" + auth},
      {"GET", M + "/docx?lang=German&" + auth},
      {"GET", "/api/export/pdfs?ids=" + id + "&" + auth},
      {"GET", "/api/tasks"},
      {"GET", M + "/tasks/0/ics?" + auth},
      {"GET", "/api/people/" + ana + "/overview"},
      {"GET", "/api/teams/" + team + "/tasks"},
      {"GET", "/api/meetings"},
      {"GET", "/api/search?q=launch"},
      {"POST", "/api/prep"},
      {"POST", M + "/followup"},
      {"POST", M + "/translate"},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    const json body = {{"summary", save.summary},
                       {"key_points", save.keyPoints},
                       {"decisions", json::array()},
                       {"action_items", save.actionItems}};
    auto saved = call("PATCH", M + "/minutes", token_, body);
    ASSERT_EQ(saved.status, 200) << saved.body;
    for (const auto& [method, target] : reads) {
      // Two of the POST routes need a body, with the titles or the language. The others are sent
      // null.
      const json readBody = target == "/api/prep"        ? json{{"titles", {title}}}
                            : target == M + "/translate" ? json{{"language", "German"}}
                                                         : json(nullptr);
      auto a = method == "GET" ? from(client().Get(target, {{"Authorization", "Bearer " + token_}}))
                               : call(method, target, token_, readBody);
      EXPECT_EQ(a.status, 200) << method << " " << target << ": " << a.body.substr(0, 200);
    }
    const json tasks = call("GET", "/api/tasks", token_).j()["tasks"];
    // All tasks come from this one meeting, in the order they were saved and with done items
    // included, so they can be compared with the expected dates by index.
    ASSERT_EQ(tasks.size(), save.dueDates.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      // A missing field reads as an empty string here, but one that is present and null would make
      // value() throw. An item without a date must therefore leave due_date out.
      EXPECT_EQ(tasks[i].value("due_date", ""), save.dueDates[i]) << tasks[i].dump();
      // A due text or owner saved as null must not reach readers as null: due is left out and the
      // owner becomes a string.
      EXPECT_FALSE(tasks[i].contains("due") && tasks[i]["due"].is_null()) << tasks[i].dump();
      EXPECT_TRUE(tasks[i]["owner"].is_string()) << tasks[i].dump();
    }
  }
  // The exports name an unassigned item as such.
  const std::string md = from(client().Get(M + "/md?sections=action_items&" + auth)).body;
  EXPECT_NE(md.find("Book the launch room \u2014 Unassigned"), std::string::npos) << md;
}

TEST_F(MeetingsTest, BrandLogoUpload) {
  auto c = client();
  httplib::Headers h = {{"Authorization", "Bearer " + token_}};
  auto ok = from(c.Post("/api/me/brand-logo", h,
                        httplib::MultipartFormDataItems{{"logo", "\x89PNG....", "logo.png", "image/png"}}));
  EXPECT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(call("GET", "/api/me", token_).j()["brand_logo"], true);
  // A part of the right name with an image type that is not accepted gives 415, while a form
  // without a part called "logo" gives 400.
  auto wrongType = from(
      c.Post("/api/me/brand-logo", h, httplib::MultipartFormDataItems{{"logo", "GIF89a", "logo.gif", "image/gif"}}));
  EXPECT_EQ(wrongType.status, 415);
  auto missing =
      from(c.Post("/api/me/brand-logo", h, httplib::MultipartFormDataItems{{"other", "x", "x.png", "image/png"}}));
  EXPECT_EQ(missing.status, 400);
  ASSERT_EQ(call("DELETE", "/api/me/brand-logo", token_).status, 200);
  EXPECT_EQ(call("GET", "/api/me", token_).j()["brand_logo"], false);
}

TEST_F(MeetingsTest, SelfNotesFillTheSelfSpaceNotTheMeetingList) {
  // The template field alone makes this a self note; the rest is an ordinary upload.
  auto a = upload({{"client_upload_id", "self.wav", "", ""},
                   {"template", "self", "", ""},
                   {"audio", wavFile("voice"), "self.wav", "application/octet-stream"}},
                  token_);
  ASSERT_EQ(a.status, 200);
  // Read straight after the upload, while the note is still being processed. Once waitReady()
  // returns, the count must be back at 0.
  EXPECT_EQ(call("GET", "/api/self", token_).j()["processing"], 1);
  waitReady(a.j()["id"], token_);
  auto self = call("GET", "/api/self", token_).j();
  EXPECT_EQ(self["processing"], 0);
  ASSERT_EQ(self["todos"].size(), 1u);
  EXPECT_EQ(self["todos"][0]["meeting_id"], a.j()["id"]);
  EXPECT_EQ(self["talks"].size(), 1u);
  EXPECT_FALSE(self["ideas"].empty());
  EXPECT_TRUE(call("GET", "/api/meetings", token_).j()["meetings"].empty());
}

TEST_F(MeetingsTest, AnotherAccountCannotReachAMeeting) {
  auto id = readyMeeting();
  const std::string other = registerDevice("strangerdevice000000");
  // Each answer is 404 and not 403, the same as for an id that does not exist, so a stranger
  // cannot tell that the meeting is there.
  for (const auto& [method, tail] : std::vector<std::pair<std::string, std::string>>{{"GET", ""},
                                                                                     {"PATCH", ""},
                                                                                     {"DELETE", ""},
                                                                                     {"GET", "/participants"},
                                                                                     {"POST", "/share-link"},
                                                                                     {"GET", "/audio"}}) {
    SCOPED_TRACE(method + tail);
    // GET and DELETE are sent with a null body, the others with an empty object.
    json body = method == "GET" || method == "DELETE" ? json(nullptr) : json::object();
    EXPECT_EQ(call(method, "/api/meetings/" + id + tail, other, body).status, 404);
  }
  EXPECT_EQ(from(client().Get("/api/meetings/" + id + "/pdf?token=" + other)).status, 404);
  // The loop also tried a PATCH and a DELETE, so this shows that the meeting is still there for
  // its owner.
  EXPECT_EQ(call("GET", "/api/meetings/" + id, token_).status, 200);
}

TEST_F(MeetingsTest, FolderMentionedInTheTitleIsSuggested) {
  // The folder has to exist before the upload for its name to be found in the title. Case is
  // ignored: "Acme" matches "ACME kick-off".
  const std::string folder = call("POST", "/api/folders", token_, json{{"name", "Acme"}}).j()["folder"]["id"];
  const std::string id = readyMeeting("ACME kick-off");
  auto item = call("GET", "/api/meetings", token_).j()["meetings"][0];
  EXPECT_EQ(item["folder_suggested"], folder);
  // The folder is only suggested and the meeting is not filed in it. The default makes a missing
  // field count the same as a null one. Sending null for folder_suggested then dismisses the
  // suggestion.
  EXPECT_TRUE(item.value("folder_id", json()).is_null());
  ASSERT_EQ(call("PATCH", "/api/meetings/" + id, token_, json{{"folder_suggested", nullptr}}).status, 200);
  EXPECT_TRUE(call("GET", "/api/meetings", token_).j()["meetings"][0]["folder_suggested"].is_null());
}

TEST_F(MeetingsTest, VoiceMatchNamesTheNextMeetingsSpeakers) {
  // The order matters: the first meeting must have its names before the second is processed, since
  // those names are what the voices are matched against.
  const std::string first = readyMeeting("One");
  ASSERT_EQ(call("PATCH", "/api/meetings/" + first, token_,
                 json{{"speaker_names", {{"Speaker 1", "Ana"}, {"Speaker 2", "Ben"}}}})
                .status,
            200);
  const std::string second = readyMeeting("Two");
  auto m = call("GET", "/api/meetings/" + second, token_).j();
  // The two voices are treated differently. Speaker 1 is named at once and listed in auto_labels
  // as not yet confirmed, while Speaker 2 only gets a suggestion and stays unnamed until someone
  // accepts it.
  EXPECT_EQ(m["speaker_names"], json({{"Speaker 1", "Ana"}}));
  EXPECT_EQ(m["auto_labels"], json::array({"Speaker 1"}));
  EXPECT_EQ(m["voice_suggestions"], json({{"Speaker 2", "Ben"}}));
  // Sending the label with the name it has confirms the match; naming the other takes the suggestion away.
  ASSERT_EQ(call("PATCH", "/api/meetings/" + second, token_, json{{"speaker_names", {{"Speaker 1", "Ana"}}}}).status,
            200);
  ASSERT_EQ(call("PATCH", "/api/meetings/" + second, token_, json{{"speaker_names", {{"Speaker 2", "Ben"}}}}).status,
            200);
  m = call("GET", "/api/meetings/" + second, token_).j();
  EXPECT_TRUE(m["auto_labels"].empty());
  EXPECT_TRUE(m["voice_suggestions"].empty());
  EXPECT_EQ(m["speaker_names"].size(), 2u);
  EXPECT_EQ(call("GET", "/api/meetings/" + second + "/participants", token_).j()["participants"].size(), 2u);

  // Exports in the meeting's own language are not translated.
  auto md = from(client().Get("/api/meetings/" + second + "/md?token=" + token_ + "&lang=original&sections=summary"));
  EXPECT_EQ(md.status, 200);
  // "original" is a keyword and not a language. Treating it as a language would put a marker such
  // as "[German]" into the text, here "[Original]".
  EXPECT_EQ(md.body.find("[Original]"), std::string::npos);
}
