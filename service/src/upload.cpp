// The recording upload: a multipart body read and parsed while it arrives, its audio parts
// streamed to disk, then kept as a new meeting that is "processing".
#include <fstream>

#include "audio_format.h"
#include "meeting_doc.h"
#include "multipart.h"
#include "request_guard.h"

namespace quorvanta::service {

namespace {
constexpr std::size_t kMaxFieldValue = 64 * 1024;
// One audio part per segment of a recording: far more than a recording has (a segment begins only
// when capture stopped behind the recorder's back), and a bound on the files one request makes.
constexpr std::size_t kMaxAudioParts = 4096;

// What arrived: the parts, and whether the body was complete and acceptable.
struct Received {
  bool multipart = false;
  bool parsedOk = true;
  bool finished = false;
  bool complete = false;               // every byte the request announced arrived
  std::optional<std::string> refusal;  // a part that is not acceptable
  bool tooManyAudioParts = false;      // more audio parts than the service keeps: none of them is kept
};

// Reads the whole body. Text fields are kept; audio parts of an authenticated upload are
// written to files in `work`. The raw bytes also go to the request log (bounded).
Received receive(const Ctx& ctx, const httplib::ContentReader& reader, const std::filesystem::path& work,
                 UploadRecord& record, LoggedRequest& entry) {
  Received out;
  const bool authed = !ctx.userId.empty();
  const auto boundary = MultipartParser::boundaryOf(record.contentType);
  out.multipart = boundary.has_value();
  std::ofstream file;
  std::size_t audioCount = 0;
  auto& parts = record.parts;
  std::optional<MultipartParser> parser;
  if (boundary) {
    MultipartParser::Callbacks cb;
    cb.onBegin = [&](const PartHead& head) {
      UploadPart p;
      p.name = head.name;
      p.filename = head.filename;
      p.headers = head.headers;
      if (head.filename && authed && head.name == "audio") {
        // Never one part dropped and the rest kept: past the bound the whole upload is refused.
        if (audioCount < kMaxAudioParts) {
          p.storedAt = work / (std::to_string(++audioCount) + ".part");
          file.open(p.storedAt, std::ios::binary);
        } else {
          out.tooManyAudioParts = true;
        }
      }
      parts.push_back(std::move(p));
      return true;
    };
    cb.onData = [&](const char* data, std::size_t n) {
      auto& p = parts.back();
      p.size += n;
      if (!p.filename) {
        if (p.value.size() + n > kMaxFieldValue)
          out.refusal = "A form field is too long.";
        else
          p.value.append(data, n);
      } else if (file.is_open()) {
        file.write(data, static_cast<std::streamsize>(n));
        if (!file) return false;
      }
      return true;
    };
    cb.onEnd = [&] {
      if (file.is_open()) file.close();
      return true;
    };
    parser.emplace(*boundary, std::move(cb));
  }
  out.complete = reader([&](const char* data, std::size_t n) {
    record.bytesReceived += n;
    if (entry.body.size() < LoggedRequest::kMaxLoggedBody)
      entry.body.append(data, std::min(n, LoggedRequest::kMaxLoggedBody - entry.body.size()));
    if (parser && out.parsedOk) out.parsedOk = parser->feed(data, n);
    return true;
  });
  if (file.is_open()) file.close();
  entry.bodySize = record.bytesReceived;
  out.finished = parser && parser->finished();
  if (record.contentLength && record.bytesReceived < *record.contentLength) out.complete = false;
  return out;
}

std::optional<std::string> fieldOf(const std::map<std::string, std::string>& fields, const char* key) {
  auto it = fields.find(key);
  if (it == fields.end()) return std::nullopt;
  return it->second;
}

// The meeting document of a new upload, from its form fields.
json newMeetingDoc(ServiceCore& s, const std::string& userId, const std::string& id,
                   const std::map<std::string, std::string>& fields) {
  auto field = [&](const char* k) { return fieldOf(fields, k); };
  json doc = json::object();
  const auto now = nowMs();
  doc["id"] = id;
  doc["status"] = "processing";
  doc["created_at"] = isoUtc(now);
  if (auto v = field("title"); v && !trimmed(*v).empty()) doc["title"] = cutText(validText(trimmed(*v)), 300);
  if (auto v = field("started_at")) {
    if (auto ms = parseIsoMs(*v)) doc["started_at"] = isoUtc(*ms);
  }
  if (!doc.contains("started_at")) doc["started_at"] = isoUtc(now);
  if (auto v = field("duration_sec"); v && allDigits(*v)) doc["duration_sec"] = std::stoll(*v);
  doc["has_audio"] = true;
  doc["bookmarked"] = false;
  if (auto v = field("template"); v && !v->empty()) {
    doc["template"] = cutText(validText(*v), 64);
    doc["template_auto"] = false;
  }
  const bool later = field("tier").value_or("now") == "later";
  doc["processing_tier"] = later ? "later" : "now";
  doc["processing_started_at"] = isoUtc(now);
  doc["queued"] = later;  // overnight processing waits in the queue
  json marks = json::array();
  if (auto v = field("marks"); v && !jsonDeeperThan(*v, kMaxJsonDepth)) {
    auto parsed = json::parse(*v, nullptr, false);
    if (parsed.is_array())
      for (const auto& m : parsed)
        if (m.is_number()) marks.push_back(m);
  }
  doc["marks"] = marks;
  doc["speaker_names"] = json::object();
  if (auto v = field("parent_id"); v && s.loadMeeting(userId, *v)) doc["parent_id"] = *v;
  if (auto v = field("consent_noted")) doc["consent_noted"] = *v == "true";
  if (auto v = field("output_language"); v && !v->empty()) doc["_language"] = cutText(validText(*v), 64);
  if (auto v = field("team_id"); v && !v->empty()) {
    if (s.db.queryOne("SELECT 1 FROM team_members WHERE team_id = ?1 AND user_id = ?2", {*v, userId}))
      doc["_team_id"] = *v;
  }
  return doc;
}

// The meeting an earlier upload of the same recording made (a retry after a lost answer).
std::optional<std::pair<std::string, std::string>> earlierUpload(ServiceCore& s, const std::string& userId,
                                                                 const std::string& clientUploadId,
                                                                 std::uint64_t audioBytes) {
  if (clientUploadId.empty()) return std::nullopt;
  for (const auto& row : s.db.query("SELECT id, doc FROM meetings WHERE user_id = ?1", {userId})) {
    json doc = json::parse(row.text(1));
    if (valueOr(doc, "_client_upload_id", std::string()) == clientUploadId &&
        valueOr(doc, "_audio_bytes", std::uint64_t{0}) == audioBytes)
      return std::make_pair(row.text(0), valueOr(doc, "status", std::string("processing")));
  }
  return std::nullopt;
}

// The format of each audio part by its first bytes; nullopt when one is not audio the service
// plays (a script, a program, ...).
std::optional<std::vector<AudioFormat>> audioFormatsOf(const std::vector<UploadPart*>& audio) {
  std::vector<AudioFormat> formats;
  for (const auto* part : audio) {
    std::string head(kAudioSniffBytes, '\0');
    std::ifstream in(part->storedAt, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    auto format = sniffAudio(head);
    if (!format) return std::nullopt;
    formats.push_back(*format);
  }
  return formats;
}

bool allHoldSamples(const std::vector<UploadPart*>& audio, const std::vector<AudioFormat>& formats) {
  for (std::size_t i = 0; i < audio.size(); ++i) {
    std::ifstream in(audio[i]->storedAt, std::ios::binary);
    if (!holdsSamples(formats[i], in)) return false;
  }
  return true;
}

// Moves the audio parts into the meeting's folder under names the service chooses ("1.wav",
// "2.m4a", ...); returns those names.
json storeAudio(const std::vector<UploadPart*>& audio, const std::vector<AudioFormat>& formats,
                const std::filesystem::path& dest) {
  std::error_code ec;
  std::filesystem::create_directories(dest, ec);
  json stored = json::array();
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const std::string name = std::to_string(i + 1) + "." + formats[i].extension;
    std::filesystem::rename(audio[i]->storedAt, dest / name, ec);
    if (ec) { std::filesystem::copy_file(audio[i]->storedAt, dest / name, ec); }
    stored.push_back(name);
  }
  return stored;
}
}  // namespace

void ServiceCore::uploadMeeting(const httplib::Request& req, Ctx& ctx, const httplib::ContentReader& reader,
                                LoggedRequest& entry, bool keep) {
  UploadRecord record;
  record.contentType = ctx.reqContentType;
  if (req.has_header("Content-Length")) {
    try {
      record.contentLength = std::stoull(req.get_header_value("Content-Length"));
    } catch (...) {}
  }
  const std::filesystem::path work = tmpDir() / randomId("up_", 12);
  std::error_code ec;
  std::filesystem::create_directories(work, ec);
  const Received got = receive(ctx, reader, work, record, entry);

  auto finish = [&](std::optional<std::string> failure, int status = 400) {
    std::filesystem::remove_all(work, ec);
    {
      std::lock_guard lock(mu);
      upload = record;
    }
    if (failure) ctx.fail(status, *failure);
  };
  if (ctx.userId.empty() || !keep) return finish(std::nullopt);  // the 401 is set, or a scripted answer follows
  if (!got.multipart) return finish("The upload must be multipart/form-data.");
  if (!got.complete) return finish("The upload was cut off.");
  if (!got.parsedOk || !got.finished) return finish("The upload was cut off or malformed.");
  if (got.refusal) return finish(*got.refusal);
  if (got.tooManyAudioParts)
    return finish("The upload holds more than " + std::to_string(kMaxAudioParts) + " audio parts.", 413);

  std::map<std::string, std::string> fields;
  std::vector<UploadPart*> audio;
  for (auto& p : record.parts) {
    if (!p.filename)
      fields.emplace(p.name, p.value);  // the first value of a name counts
    else if (p.name == "audio" && !p.storedAt.empty())
      audio.push_back(&p);
  }
  if (audio.empty() || audio.front()->size == 0) return finish("The upload holds no audio.");
  const auto formats = audioFormatsOf(audio);
  if (!formats) return finish("A recording is not in an audio format the service can play.");
  if (!allHoldSamples(audio, *formats)) return finish("A recording holds no audio samples.");
  const std::string clientUploadId =
      fieldOf(fields, "client_upload_id").value_or(baseNameOf(audio.front()->filename.value_or("")));
  // The look for an earlier upload of this recording and the new meeting's insert are one step:
  // copies of one upload that arrive together (a retry racing the first try) make one meeting,
  // and the copies that find it keep nothing of their audio.
  std::lock_guard newMeeting(uploadMu);
  if (auto earlier = earlierUpload(*this, ctx.userId, clientUploadId, audio.front()->size)) {
    record.meetingId = earlier->first;
    finish(std::nullopt);
    return ctx.reply(json{{"id", earlier->first}, {"status", earlier->second}});
  }

  const std::string id = randomId("m_", 16);
  json doc = newMeetingDoc(*this, ctx.userId, id, fields);
  doc["_client_upload_id"] = clientUploadId;
  doc["_audio_bytes"] = audio.front()->size;
  const auto dest = audioDir() / id;
  const json stored = storeAudio(audio, *formats, dest);
  doc["_audio"] = stored;
  const auto now = nowMs();
  db.exec(
      "INSERT INTO meetings (id, user_id, status, ready_at, doc, created_at) VALUES (?1, ?2, 'processing', ?3, ?4, ?5)",
      {id, ctx.userId, now + processingDelayMs.load(), doc.dump(), now});
  record.meetingId = id;
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i]->storedAt = dest / stored[i].get<std::string>();
  finish(std::nullopt);
  logLine("upload " + id + ": " + std::to_string(audio.size()) + " audio part(s), " +
          std::to_string(record.bytesReceived) + " bytes");
  ctx.reply(json{{"id", id}, {"status", "processing"}});
}

}  // namespace quorvanta::service
