// The recording upload, the logo upload and the file downloads, against the local service.

#include "tests/api/process_memory.h"
#include "tests/api/streaming_server.h"
#include "tests/support/api_fixture.h"

#include "platform/analytics.h"
#include "store/pref_keys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace apitest;
using quorvanta::service::UploadPart;

namespace {

// WriteOnly truncates, so writing a name twice replaces the file. The QFile closes as the function
// returns, which puts the bytes on disk before the path reaches an upload.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// A file that cannot be opened records a failure with its path and yields no bytes, so the
// caller's comparison fails as well instead of the test crashing.
QByteArray readFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

std::vector<std::string> namesOf(const std::vector<UploadPart>& parts) {
  std::vector<std::string> names;
  for (const auto& p : parts) names.push_back(p.name);
  return names;
}

// The first part with that name, or null. The pointer refers into the given vector, so the upload
// it came from must stay alive while it is used. With several "audio" parts only the first is
// found.
const UploadPart* field(const std::vector<UploadPart>& parts, const std::string& name) {
  for (const auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

// Records the reports of one upload. The callback holds the address of this object, so the object
// must outlive the upload and must not be moved once callback() has been called.
struct Progress {
  QList<qint64> sent;
  qint64 total = -1;
  bool monotonic = true;
  UploadProgress callback() {
    return [this](qint64 s, qint64 t) {
      // Equal neighbours pass: 100 then 100 is accepted, 100 then 90 clears the flag. Nothing sets
      // it again, so one bad step anywhere stays visible at the end.
      if (!sent.isEmpty() && s < sent.last()) monotonic = false;
      // The total may not change between reports. The starting -1 skips this check on the first
      // report, when there is nothing to compare with.
      if (total >= 0 && t != total) monotonic = false;
      sent.append(s);
      total = t;
    };
  }
};

// Gives each test its own folder of files to send and a separate one to download into. Keeping
// them apart lets a test list the download folder and see nothing but what a download left there.
// Both folders are deleted with the fixture object, after TearDown.
class Transfers : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    api().downloads().downloadFolder = _downloads.path();
  }
  void TearDown() override {
    // The setting is cleared while the folder still exists, so it does not go on naming a deleted
    // directory.
    api().downloads().downloadFolder.clear();
    ApiFixture::TearDown();
  }
  QTemporaryDir _files;
  QTemporaryDir _downloads;
};

}  // namespace

// The smallest upload: with both options and all fields absent, the form holds only the id, which
// is the file's own name, and the audio.
TEST_F(Transfers, OneFileWithoutOptionsSendsOnlyTheIdAndTheAudio) {
  registerDevice();
  const QByteArray audio = wavBytes(70000, 'a');
  const QString path = writeFile(_files, "1717171717171.wav", audio);
  Progress progress;
  const auto outcome = run(api().upload().uploadMeeting(path, progress.callback(), std::nullopt, std::nullopt));
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);
  EXPECT_FALSE(outcome.value->isEmpty());

  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->meetingId, outcome.value->toStdString());
  // The whole list is compared, so an extra field, a missing one or a changed order fails here.
  EXPECT_EQ(namesOf(upload->parts), (std::vector<std::string>{"client_upload_id", "audio"}));
  EXPECT_EQ(field(upload->parts, "client_upload_id")->value, "1717171717171.wav");
  const UploadPart* part = field(upload->parts, "audio");
  EXPECT_EQ(part->filename, std::optional<std::string>("1717171717171.wav"));
  EXPECT_EQ(part->header("content-type"), "application/octet-stream");
  EXPECT_EQ(part->size, std::uint64_t(audio.size()));
  EXPECT_EQ(upload->contentType.rfind("multipart/form-data; boundary=", 0), 0u);
  ASSERT_TRUE(upload->contentLength);
  // The announced length has to match the bytes the service counted. It covers the whole multipart
  // body, so it is larger than the 70000 bytes of audio.
  EXPECT_EQ(*upload->contentLength, upload->bytesReceived);

  // Progress per chunk, rising to exactly the request's length.
  EXPECT_TRUE(progress.monotonic);
  // Stops the test here when no report came, because last() below needs a list that is not empty.
  ASSERT_FALSE(progress.sent.isEmpty());
  // Progress is measured against the full request, boundaries and part headers included, not
  // against the size of the audio file.
  EXPECT_EQ(progress.total, qint64(*upload->contentLength));
  EXPECT_EQ(progress.sent.last(), progress.total);

  const auto request = *svc().lastRequest("POST", "/api/meetings");
  EXPECT_EQ(request.header("Authorization"), "Bearer " + api().session().token()->toStdString());
  EXPECT_FALSE(request.hasHeader("X-Timezone"));

  // The first accepted upload marks the first-recording flag.
  EXPECT_TRUE(qvtest::waitUntil([] { return prefs::analyticsFirstRecordingSent.get(); }, 2000));
}

TEST_F(Transfers, EveryFieldInOrderThenTheAudioPartsInOrder) {
  registerDevice();
  const QString main = writeFile(_files, "1000.wav", wavBytes(5000, '1'));
  const QString second = writeFile(_files, "1000-p2.wav", wavBytes(3000, '2'));
  const QString third = writeFile(_files, "1000-p3.wav", wavBytes(100, '3'));
  UploadFields fields;
  fields.extraParts = {second, third};
  fields.durationSec = 3725;
  // 09:08:07.123 at two hours ahead of UTC must be sent as 07:08:07.123Z: the offset is converted,
  // not written out, and the milliseconds are kept.
  fields.startedAt = QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7, 123), Qt::OffsetFromUTC, 2 * 3600);
  fields.parentId = "parent-1";
  // The outer spaces must be trimmed, while the inner ones and the two characters outside ASCII
  // must arrive unchanged as UTF-8.
  fields.title = QStringLiteral("  Übergabe – Plan  ");
  fields.templateName = "standup";
  fields.consentNoted = true;
  fields.teamId = "team-1";
  fields.marks = {3, 17};
  Progress progress;
  const auto outcome =
      run(api().upload().uploadMeeting(main, progress.callback(), QStringLiteral("German"), QStringLiteral("fast"), fields));
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);

  const auto upload = *svc().lastUpload();
  EXPECT_EQ(namesOf(upload.parts),
            (std::vector<std::string>{"client_upload_id", "duration_sec", "started_at", "parent_id", "title",
                                      "template", "consent_noted", "team_id", "output_language", "tier", "marks",
                                      "audio", "audio", "audio"}));
  EXPECT_EQ(field(upload.parts, "duration_sec")->value, "3725");
  EXPECT_EQ(field(upload.parts, "started_at")->value, "2024-05-06T07:08:07.123Z");
  EXPECT_EQ(field(upload.parts, "parent_id")->value, "parent-1");
  const UploadPart* title = field(upload.parts, "title");
  // The literal is split after \x9c because a hex escape takes in every hex digit that follows,
  // and the "b" of "bergabe" is one. Joined together they would form a different escape.
  EXPECT_EQ(title->value,
            "\xc3\x9c"
            "bergabe \xe2\x80\x93 Plan");
  // Only a value with characters outside ASCII carries these two part headers. The plain "standup"
  // of the template field, checked below, is sent without a content type.
  EXPECT_EQ(title->header("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(title->header("content-transfer-encoding"), "binary");
  EXPECT_EQ(field(upload.parts, "template")->header("content-type"), "");
  EXPECT_EQ(field(upload.parts, "consent_noted")->value, "true");
  EXPECT_EQ(field(upload.parts, "output_language")->value, "German");
  EXPECT_EQ(field(upload.parts, "tier")->value, "fast");
  EXPECT_EQ(field(upload.parts, "marks")->value, "[3,17]");
  std::vector<std::string> files;
  std::vector<std::uint64_t> sizes;
  // All three recordings share the name "audio", so field() would show only the first. This loop
  // collects each in the order of arrival: the main file first, then extraParts as listed.
  for (const auto& p : upload.parts) {
    if (p.name != "audio") continue;
    files.push_back(p.filename.value_or(""));
    sizes.push_back(p.size);
  }
  EXPECT_EQ(files, (std::vector<std::string>{"1000.wav", "1000-p2.wav", "1000-p3.wav"}));
  EXPECT_EQ(sizes, (std::vector<std::uint64_t>{5000, 3000, 100}));
  EXPECT_EQ(*upload.contentLength, upload.bytesReceived);
  EXPECT_EQ(progress.sent.last(), qint64(*upload.contentLength));
}

// Blank text, an empty id and a false flag are treated like fields never set: no part is sent for
// them, not even an empty one or the word "false".
TEST_F(Transfers, EmptyOrBlankFieldsAreLeftOut) {
  registerDevice();
  const QString main = writeFile(_files, "2000.wav", wavBytes(12, 'x'));
  UploadFields fields;
  fields.title = "   ";
  fields.teamId = "";
  fields.consentNoted = false;
  // The language and the tier are given here, but as null strings. That is a different input from
  // std::nullopt and must have the same result.
  const auto outcome = run(api().upload().uploadMeeting(main, {}, QString(), QString(), fields));
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);
  EXPECT_EQ(namesOf(svc().lastUpload()->parts), (std::vector<std::string>{"client_upload_id", "audio"}));
}

TEST_F(Transfers, UploadFailures) {
  registerDevice();
  const QString main = writeFile(_files, "3000.wav", wavBytes(1000, 'x'));

  // Refused with the service's text and body, or with the fallback and no body.
  svc().forceResponse("POST", "/api/meetings", 413, R"({"error":"Too large"})", 1);
  ApiException e = apiError(run(api().upload().uploadMeeting(main, {}, std::nullopt, std::nullopt)));
  // An upload error shows the service's own "error" text when there is one. The empty body of the
  // next case leaves nothing to show, so the general text takes its place.
  EXPECT_EQ(errorText(e), QStringLiteral("Too large"));
  EXPECT_EQ(e.statusCode, 413);
  ASSERT_TRUE(e.body);
  EXPECT_EQ(e.body->value("error").toString(), QStringLiteral("Too large"));
  svc().forceResponse("POST", "/api/meetings", 413, "", 1);
  e = apiError(run(api().upload().uploadMeeting(main, {}, std::nullopt, std::nullopt)));
  EXPECT_EQ(errorText(e), systemL10n()->uploadFailedTryAgain());
  EXPECT_FALSE(e.body);

  // 401: no recovery, no repetition.
  svc().clearRequests();
  svc().forceResponse("POST", "/api/meetings", 401, "{}", 1);
  e = apiError(run(api().upload().uploadMeeting(main, {}, std::nullopt, std::nullopt)));
  EXPECT_EQ(e.statusCode, 401);
  EXPECT_TRUE(logged("POST", "/api/register").empty());
  // The count is right only because the request log was cleared just before. The two refused
  // uploads above went to the same path.
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 1u);

  // A 200 that names no meeting (JSON without an id, a proxy's page, an empty or cut body) is a
  // failure: nothing shows the recording was kept, so the caller must keep its files.
  for (const char* body : {R"({"ok":true})", "<html><body>Proxy</body></html>", "", R"({"id":"m)", R"({"id":""})"}) {
    svc().forceResponse("POST", "/api/meetings", 200, body, 1);
    e = apiError(run(api().upload().uploadMeeting(main, {}, std::nullopt, std::nullopt)));
    // The error keeps the status 200, so a caller cannot take the status alone as a sign of
    // success. The body is printed to tell which of the five cases failed.
    EXPECT_EQ(e.statusCode, 200) << body;
    EXPECT_EQ(errorText(e), systemL10n()->uploadFailedTryAgain()) << body;
  }

  // A missing file fails before anything is sent.
  svc().clearRequests();
  UploadFields missing;
  // The main file exists and only the extra part is missing, so all files have to be checked
  // before the first byte goes out, not each one as its turn comes.
  missing.extraParts = {_files.filePath("nope.wav")};
  const auto noFile = run(api().upload().uploadMeeting(main, {}, std::nullopt, std::nullopt, missing));
  // This must stop the test when there is no error, since rethrowing a null exception_ptr is
  // undefined behaviour.
  ASSERT_TRUE(noFile.error);
  EXPECT_THROW(std::rethrow_exception(noFile.error), FileError);
  EXPECT_TRUE(svc().requests().empty());

  // No answer head within the limit.
  api().upload().uploadHeadTimeout = std::chrono::milliseconds(300);
  // The answer comes long after the 300 ms limit, so the failure has to come from the client's own
  // timer. No head was received, hence no status in the error.
  svc().delay("POST", "/api/meetings", std::chrono::seconds(20), 1);
  e = apiError(run(api().upload().uploadMeeting(main, {}, std::nullopt, std::nullopt)));
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  EXPECT_FALSE(e.statusCode);
}

TEST_F(Transfers, LogoUpload) {
  registerDevice();
  // The extension is in capitals on purpose: the type must still be found as image/webp, while the
  // file name is sent with its case unchanged.
  const QString logo = writeFile(_files, "Logo.WEBP", QByteArray("RIFF....WEBP"));
  svc().forceResponse("POST", "/api/me/brand-logo", 200, "{}", 1);
  ASSERT_TRUE(run(api().settings().uploadBrandLogo(logo)).ok());
  const auto request = *svc().lastRequest("POST", "/api/me/brand-logo");
  EXPECT_NE(request.body.find("content-type: image/webp"), std::string::npos);
  EXPECT_NE(request.body.find("name=\"logo\"; filename=\"Logo.WEBP\""), std::string::npos);
  EXPECT_EQ(request.header("Authorization"), "Bearer " + api().session().token()->toStdString());
  EXPECT_EQ(std::stoull(request.header("Content-Length")), request.bodySize);

  const QString gif = writeFile(_files, "logo.gif", QByteArray("GIF89a"));
  svc().forceResponse("POST", "/api/me/brand-logo", 200, "{}", 1);
  ASSERT_TRUE(run(api().settings().uploadBrandLogo(gif)).ok());
  // A GIF is announced as image/jpeg, so the content type of this request does not always tell the
  // real format of the file.
  EXPECT_NE(svc().lastRequest("POST", "/api/me/brand-logo")->body.find("content-type: image/jpeg"), std::string::npos);

  // Refused: its own text, without status or body, even for a 401 (no recovery).
  svc().forceResponse("POST", "/api/me/brand-logo", 401, R"({"error":"x"})", 1);
  ApiException e = apiError(run(api().settings().uploadBrandLogo(logo)));
  // Unlike a recording upload, a refused logo never shows the service's "error" text: "x" is
  // dropped along with the status.
  EXPECT_EQ(errorText(e), systemL10n()->couldNotUploadLogo());
  EXPECT_FALSE(e.statusCode);
  EXPECT_TRUE(logged("POST", "/api/register").empty());

  // A connection that fails, or an answer that does not come in time, is a network failure of
  // the upload (the error the screens catch), never a bare connection error.
  svc().drop("POST", "/api/me/brand-logo", -1);
  e = apiError(run(api().settings().uploadBrandLogo(logo)));
  // The drop is lifted before the next case, which needs a connection that stays open while its
  // answer is late.
  svc().clearScripts();
  EXPECT_EQ(e.kind, ErrorKind::network);
  EXPECT_EQ(e.request, Request::uploadLogo);
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  // Shortened only at the end, so that the uploads above run with the normal limit.
  api().settings().logoHeadTimeout = std::chrono::milliseconds(300);
  svc().delay("POST", "/api/me/brand-logo", std::chrono::seconds(20), 1);
  EXPECT_EQ(apiError(run(api().settings().uploadBrandLogo(logo))).kind, ErrorKind::network);
}

TEST_F(Transfers, MeetingFileDownloads) {
  registerDevice();
  const std::string token = api().session().token()->toStdString();
  // The id "m 1" contains a space to show that ids are percent-encoded when they become part of a
  // path.
  const std::string m = "/api/meetings/m%201";
  svc().forceResponse("GET", m + "/pdf", 200, "%PDF-1.4 minutes", 1, "application/pdf");
  const auto pdf = run(
      api().downloads().downloadPdf("m 1", "Q3: Plan & Budget", QStringLiteral("German (Swiss)"), QStringLiteral("summary,notes")));
  ASSERT_TRUE(pdf.ok()) << describe(pdf.error);
  // The colon and the ampersand are dropped, each run of spaces becomes one dash, and "-minutes"
  // is added before the extension.
  EXPECT_EQ(*pdf.value, _downloads.filePath("Q3-Plan-Budget-minutes.pdf"));
  EXPECT_EQ(readFile(*pdf.value), QByteArray("%PDF-1.4 minutes"));
  auto request = *svc().lastRequest("GET", m + "/pdf");
  // The token travels in the query, and the two checks below make sure that it is not sent as a
  // header too. Here the parentheses and the comma are encoded, and the optional values follow the
  // token.
  EXPECT_EQ(request.target, m + "/pdf?token=" + token + "&lang=German%20%28Swiss%29&sections=summary%2Cnotes");
  EXPECT_FALSE(request.hasHeader("Authorization"));
  EXPECT_FALSE(request.hasHeader("X-Timezone"));

  svc().forceResponse("GET", m + "/docx", 200, "PK-docx", 1);
  const auto docx = run(api().downloads().downloadDocx("m 1", "Weekly"));
  ASSERT_TRUE(docx.ok());
  EXPECT_EQ(QFileInfo(*docx.value).fileName(), QStringLiteral("Weekly-minutes.docx"));
  EXPECT_EQ(svc().lastRequest("GET", m + "/docx")->target, m + "/docx?token=" + token);

  svc().forceResponse("GET", m + "/md", 200, "# T", 1);
  const auto md = run(api().downloads().downloadMd("m 1", "\u65e5\u672c", std::nullopt, QStringLiteral("transcript")));
  ASSERT_TRUE(md.ok());
  // No character of this title may stay in a file name, so the default name takes its place. The
  // ending is "-transcript" instead of "-minutes" because only that section was asked for.
  EXPECT_EQ(QFileInfo(*md.value).fileName(), QStringLiteral("quorvanta-transcript.md"));

  svc().forceResponse("GET", m + "/tasks/2/ics", 200, "BEGIN:VCALENDAR", 1, "text/calendar");
  const auto ics = run(api().downloads().downloadTaskIcs("m 1", 2, "Send the deck to Ann"));
  ASSERT_TRUE(ics.ok());
  // A task's calendar file is named by the task's text alone, with no ending like "-minutes".
  EXPECT_EQ(QFileInfo(*ics.value).fileName(), QStringLiteral("Send-the-deck-to-Ann.ics"));
  EXPECT_EQ(svc().lastRequest("GET", m + "/tasks/2/ics")->target, m + "/tasks/2/ics?token=" + token);

  // Not ready: the operation's own text, whatever the body says.
  svc().forceResponse("GET", m + "/pdf", 409, R"({"error":"Still processing"})", 1);
  ApiException e = apiError(run(api().downloads().downloadPdf("m 1", "T")));
  EXPECT_EQ(errorText(e), systemL10n()->pdfNotReadyYet());
  EXPECT_EQ(e.statusCode, 409);
  EXPECT_FALSE(e.body);

  // The audio address.
  EXPECT_EQ(api().downloads().audioUrl("m 1"), QString::fromStdString(svc().baseUrl() + m + "/audio?token=" + token));
}

TEST_F(Transfers, DownloadRecoversOnceFromA401) {
  registerDevice();
  const std::string oldToken = api().session().token()->toStdString();
  // The two scripted answers are used up in order: the first request gets the 401, and its
  // repetition after the recovery gets the file.
  svc().forceResponse("GET", "/api/meetings/m1/pdf", 401, "{}", 1);
  svc().forceResponse("GET", "/api/meetings/m1/pdf", 200, "PDF", 1);
  const auto pdf = run(api().downloads().downloadPdf("m1", "T"));
  ASSERT_TRUE(pdf.ok()) << describe(pdf.error);
  const auto gets = logged("GET", "/api/meetings/m1/pdf");
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_EQ(gets[0].query, "token=" + oldToken);
  // The repeated request must be built anew with the token of the new registration. Sending the
  // old address again would carry the refused token.
  EXPECT_EQ(gets[1].query, "token=" + api().session().token()->toStdString());
  EXPECT_NE(oldToken, api().session().token()->toStdString());
  EXPECT_EQ(logged("POST", "/api/register").size(), 1u);

  // A second 401 after the recovery: the operation's text with status 401.
  svc().forceResponse("GET", "/api/meetings/m1/pdf", 401, "{}", 2);
  const ApiException e = apiError(run(api().downloads().downloadPdf("m1", "T")));
  EXPECT_EQ(e.statusCode, 401);
  EXPECT_EQ(errorText(e), systemL10n()->pdfNotReadyYet());
}

TEST_F(Transfers, ZipAndExport) {
  registerDevice();
  const std::string token = api().session().token()->toStdString();
  svc().forceResponseWithHeaders("GET", "/api/export/pdfs", 200, "PKzip",
                                 {{"Content-Disposition", "attachment; filename=\"three meetings.zip\""}}, 1,
                                 "application/zip");
  // The ids hold a space and a slash to show that each is encoded by itself before joining: "b/2"
  // becomes b%2F2, while the commas between the ids stay plain.
  const auto zip = run(api().downloads().downloadPdfZip({"a 1", "b/2", "c"}));
  ASSERT_TRUE(zip.ok()) << describe(zip.error);
  // The name comes from the Content-Disposition header and keeps its space. It does not go through
  // the dash rule used for meeting titles.
  EXPECT_EQ(QFileInfo(*zip.value).fileName(), QStringLiteral("three meetings.zip"));
  EXPECT_EQ(readFile(*zip.value), QByteArray("PKzip"));
  EXPECT_EQ(svc().lastRequest("GET", "/api/export/pdfs")->query, "ids=a%201,b%2F2,c&token=" + token);

  svc().forceResponse("GET", "/api/export/pdfs", 404, R"({"error":"No meetings found"})", 1);
  ApiException e = apiError(run(api().downloads().downloadPdfZip({"x"})));
  // The zip shows the service's text for a 404, where the PDF above keeps to its own text. The
  // body is left out of the error all the same.
  EXPECT_EQ(errorText(e), QStringLiteral("No meetings found"));
  EXPECT_EQ(e.statusCode, 404);
  EXPECT_FALSE(e.body);

  // The export: a hostile file name falls back to the default.
  svc().forceResponseWithHeaders("GET", "/api/export", 200, "PKexport",
                                 {{"Content-Disposition", "attachment; filename=\"../../evil.zip\""}}, 1,
                                 "application/zip");
  const auto exported = run(api().downloads().downloadExport());
  ASSERT_TRUE(exported.ok()) << describe(exported.error);
  // A name with path parts is rejected as a whole, not shortened to "evil.zip", and the file stays
  // inside the download folder.
  EXPECT_EQ(*exported.value, _downloads.filePath("quorvanta-export.zip"));
  EXPECT_EQ(svc().lastRequest("GET", "/api/export")->query, "token=" + token);

  svc().forceResponse("GET", "/api/export", 429, R"({"error":"Wait"})", 1);
  // For the export the status picks the text: 429 has its own, the 500 below gets the general one,
  // and the "Wait" of the body is not shown.
  EXPECT_EQ(errorText(apiError(run(api().downloads().downloadExport()))), systemL10n()->justExportedWait());
  svc().forceResponse("GET", "/api/export", 500, "", 1);
  EXPECT_EQ(errorText(apiError(run(api().downloads().downloadExport()))), systemL10n()->couldNotPrepareExport());

  // The whole answer must arrive within the limit.
  api().downloads().meetingFileTimeout = std::chrono::milliseconds(300);
  svc().delay("GET", "/api/meetings/m1/md", std::chrono::seconds(20), 1);
  e = apiError(run(api().downloads().downloadMd("m1", "T")));
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  EXPECT_FALSE(e.statusCode);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for the feature sits in an #if of its own because a compiler without __has_feature
// could not parse it, even behind an && in the same line.
#define QV_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QV_ADDRESS_SANITIZER
// A constant instead of a second #ifdef in the test, so the memory check is compiled in either
// build.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(Transfers, LargeDownloadGoesToDiskAsItArrives) {
  registerDevice();
  // 200 MB is 209715200 bytes, and the server stops at 104857600. Holding that half in memory
  // would add about 100 MB, twice the 48 MB allowed below.
  constexpr qint64 kSize = qint64(200) << 20;
  constexpr qint64 kHalf = kSize / 2;
  StreamingServer server;
  server.bodySize = kSize;
  server.holdAt = kHalf;
  server.contentDisposition = "attachment; filename=\"big.zip\"";
  // Switched only after registerDevice(), because the streaming server gives the same 200 answer
  // to every request and could not answer a registration.
  api().session().setBaseUrl(server.baseUrl());

  const std::optional<long> before = statusKb("VmRSS");
  // Running is used instead of run() because the memory has to be measured while the download is
  // still under way. The task starts here and goes on whenever the event loop turns.
  Running download(api().downloads().downloadExport());
  // Half of the body has arrived and the rest is held back: it is not kept in memory.
  ASSERT_TRUE(qvtest::waitUntil([&] { return server.sent() >= kHalf; }, 60000));
  // sent() counts bytes handed to the server's socket, which the client may not have read yet.
  // This pause lets it take them in before the memory is measured.
  qvtest::settle(300);
  // Under AddressSanitizer freed memory stays in its quarantine, so the resident size says nothing.
  if (const std::optional<long> during = statusKb("VmRSS"); before && during && !kAddressSanitizer)
    EXPECT_LT(*during - *before, 48 * 1024) << "kB held while half of a 200 MB answer has arrived";
  // While held, the server has nothing left to write, so no bytesWritten signal would start it
  // again. This call does.
  server.resume();
  const auto& outcome = download.wait(120000);
  ASSERT_TRUE(outcome.ok()) << describe(outcome.error);

  EXPECT_EQ(*outcome.value, _downloads.filePath("big.zip"));
  QFile file(*outcome.value);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), kSize);
  // The places are the start, a stretch across the point where the server paused, the first byte
  // after it, and the last 26 bytes. A piece lost or repeated around the pause would shift the
  // pattern.
  for (const qint64 at : {qint64(0), kHalf - 1, kHalf, kSize - 26}) {
    ASSERT_TRUE(file.seek(at));
    const QByteArray bytes = file.read(26);
    for (int i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], StreamingServer::patternAt(at + i)) << at + i;
  }
  // Only the finished file may be listed, under its final name, with no other visible file left
  // from the transfer.
  EXPECT_EQ(QDir(_downloads.path()).entryList(QDir::Files), QStringList{"big.zip"});
}

TEST_F(Transfers, DownloadCutShortLeavesNoFile) {
  registerDevice();
  StreamingServer server;
  server.bodySize = qint64(8) << 20;
  // The head promises 8 MB and the connection closes after 3 MB. The Content-Length is what shows
  // that the body is incomplete.
  server.closeAt = qint64(3) << 20;
  api().session().setBaseUrl(server.baseUrl());
  const ApiException e = apiError(run(api().downloads().downloadPdf("m1", "Weekly")));
  EXPECT_EQ(errorText(e), systemL10n()->networkError());
  // A 200 head did arrive, yet the error carries no status: a body cut short counts as a network
  // failure, not as an answer of the service.
  EXPECT_FALSE(e.statusCode);
  // Hidden files are listed too, so that a partial file under a dotted name would also be noticed.
  EXPECT_TRUE(QDir(_downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ApiNames, ExportFileName) {
  struct Case {
    std::optional<QByteArray> header;
    QString expected;
  };
  const QString dflt = QStringLiteral("quorvanta-export.zip");
  // Quotes and outer spaces are removed, and an unquoted name ends at the semicolon. A slash, a
  // backslash, a colon, a control character, or a name that is empty or only dots makes the whole
  // name unusable, and the default replaces it.
  const Case cases[] = {
      {QByteArray("attachment; filename=\"minutes.zip\""), "minutes.zip"},
      {QByteArray("attachment; filename=export.zip; size=3"), "export.zip"},
      {QByteArray("attachment; filename=\" spaced.zip \""), "spaced.zip"},
      {QByteArray("attachment; filename=\"a/b.zip\""), dflt},
      {QByteArray("attachment; filename=\"a\\\\b.zip\""), dflt},
      {QByteArray("attachment; filename=\"C:evil.zip\""), dflt},
      {QByteArray("attachment; filename=\"..\""), dflt},
      {QByteArray("attachment; filename=\".\""), dflt},
      {QByteArray("attachment; filename=\"a\x01.zip\""), dflt},
      {QByteArray("attachment; filename=\"\""), dflt},
      {QByteArray("attachment"), dflt},
      {std::nullopt, dflt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exportFileName(c.header), c.expected) << (c.header ? c.header->constData() : "none");
  // 304 characters are cut to 120 with the extension kept, so 116 of the 300 letters remain. The
  // header is also understood without "attachment" in front.
  const QString longName = exportFileName(QByteArray("filename=") + QByteArray(300, 'n') + ".zip");
  EXPECT_EQ(longName.size(), 120);
  EXPECT_TRUE(longName.endsWith(".zip"));
}

TEST(ApiNames, SafeName) {
  struct Case {
    QString title;
    QString expected;
  };
  // Letters, digits, "_" and "-" stay, a run of white space becomes one dash, and other characters
  // vanish. In "Plan & Budget" the two spaces left around the removed sign join into a single
  // dash. A title with nothing left gives "quorvanta".
  const Case cases[] = {
      {"Q3: Plan & Budget", "Q3-Plan-Budget"},
      {"  Weekly   sync  ", "Weekly-sync"},
      {"snake_case-and-dash", "snake_case-and-dash"},
      {"Caf\u00e9 \u00fcber", "Caf-ber"},
      {"\u65e5\u672c\u8a9e", "quorvanta"},
      {"", "quorvanta"},
      {"../../etc/passwd", "etcpasswd"},
      {"tab\tand\nnewline", "tab-and-newline"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApiTestPeer::safeName(c.title), c.expected) << c.title.toStdString();
  const QString longTitle = QString("word ").repeated(60);
  const QString capped = ApiTestPeer::safeName(longTitle);
  EXPECT_LE(capped.size(), ApiTestPeer::kSafeNameMax);
  // The title turns into "word-word-...", so a plain cut could end on a dash. The name must be
  // trimmed after it is shortened as well.
  EXPECT_FALSE(capped.endsWith('-'));
}

// The road of one recording against the service as it really answers: upload, processing,
// the ready meeting and its files.
TEST_F(Transfers, UploadedRecordingBecomesAReadyMeetingWithFiles) {
  registerDevice();
  const QString main = writeFile(_files, "1718000000000.wav", wavBytes(32000, '\0'));
  UploadFields fields;
  fields.title = QStringLiteral("Quarterly review");
  fields.durationSec = 1;
  const auto uploaded = run(api().upload().uploadMeeting(main, {}, QStringLiteral("English"), std::nullopt, fields));
  ASSERT_TRUE(uploaded.ok()) << describe(uploaded.error);
  const QString id = *uploaded.value;

  const auto listed = run(api().meetings().listMeetings());
  ASSERT_TRUE(listed.ok()) << describe(listed.error);
  bool found = false;
  for (const qv::MeetingSummary& m : *listed.value) found = found || m.id == id;
  EXPECT_TRUE(found);

  // Declared outside the polling so that the last meeting received is still there for the failure
  // message and for the download below.
  qv::Meeting meeting;
  ASSERT_TRUE(qvtest::waitUntil(
      [&] {
        // Each poll runs a full request to its end. A failed one only means another try, and the
        // wait ends when a successful answer says Ready.
        const auto got = run(api().meetings().getMeeting(id));
        if (got.ok()) meeting = *got.value;
        return got.ok() && meeting.status == qv::MeetingStatus::Ready;
      },
      10000))
      << "status " << meeting.raw.value("status").toString().toStdString();
  EXPECT_EQ(meeting.id, id);

  // A meeting without a title passes an empty string, which gives the default name. That is why
  // only the ending of the file name is checked below.
  const auto pdf = run(api().downloads().downloadPdf(id, meeting.title.value_or(QString())));
  ASSERT_TRUE(pdf.ok()) << describe(pdf.error);
  EXPECT_TRUE(readFile(*pdf.value).startsWith("%PDF"));
  EXPECT_TRUE(QFileInfo(*pdf.value).fileName().endsWith("-minutes.pdf"));
}
