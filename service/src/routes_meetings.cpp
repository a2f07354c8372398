// Meetings: the recording upload, processing, the list, one meeting and everything done to it,
// its files (PDF, Word, Markdown, calendar event, audio with ranges) and its share links.
#include <fstream>

#include "minutes.h"
#include "multipart.h"

namespace quorvanta::service {

namespace {
constexpr std::size_t kMaxFieldValue = 64 * 1024;
constexpr std::size_t kMaxAudioParts = 64;

bool isInternalKey(const std::string& k) { return !k.empty() && k[0] == '_'; }

json publicMeeting(const json& doc, std::int64_t readyAt) {
  json out = json::object();
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!isInternalKey(it.key())) out[it.key()] = it.value();
  if (out.value("status", "") == "processing")
    out["eta_seconds"] = std::max<std::int64_t>(0, (readyAt - nowMs() + 999) / 1000);
  return out;
}

json listItem(const json& doc, std::int64_t readyAt) {
  json out = json::object();
  for (const char* k :
       {"id", "status", "title", "started_at", "created_at", "duration_sec", "folder_id", "folder_auto",
        "folder_suggested", "bookmarked", "shared_from", "parent_id", "error", "processing_tier", "queued"})
    if (doc.contains(k)) out[k] = doc[k];
  if (out.value("status", "") == "processing")
    out["eta_seconds"] = std::max<std::int64_t>(0, (readyAt - nowMs() + 999) / 1000);
  return out;
}

bool allDigits(const std::string& s) {
  return !s.empty() && s.size() < 10 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string baseNameOf(const std::string& name) {
  auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::optional<std::size_t> indexParam(const std::string& s) {
  if (!allDigits(s)) return std::nullopt;
  return static_cast<std::size_t>(std::stoul(s));
}

json& segmentsOf(json& doc) {
  if (!doc.contains("transcript_json") || !doc["transcript_json"].is_object())
    doc["transcript_json"] = json{{"segments", json::array()}};
  if (!doc["transcript_json"].contains("segments") || !doc["transcript_json"]["segments"].is_array())
    doc["transcript_json"]["segments"] = json::array();
  return doc["transcript_json"]["segments"];
}

// The action item a task route names by its index in the minutes, or null when there is none.
json* actionItemAt(json& minutes, const std::string& index) {
  const auto idx = indexParam(index);
  if (!idx || !minutes.contains("action_items") || !minutes["action_items"].is_array() ||
      *idx >= minutes["action_items"].size())
    return nullptr;
  return &minutes["action_items"][*idx];
}

json& minutesOf(json& doc) {
  if (!doc.contains("summary_json") || !doc["summary_json"].is_object()) doc["summary_json"] = json::object();
  return doc["summary_json"];
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c >= 0x80 || c == '\'')
      w.push_back(static_cast<char>(std::tolower(c)));
    else if (!w.empty()) {
      out.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// Replaces whole-word, case-insensitive occurrences of `from` in `text`; returns the count.
int replaceWord(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return 0;
  const std::string lt = lowerAscii(text), lf = lowerAscii(from);
  std::string out;
  int n = 0;
  std::size_t i = 0;
  auto wordChar = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
  while (i < text.size()) {
    auto at = lt.find(lf, i);
    if (at == std::string::npos) break;
    bool startOk = at == 0 || !wordChar(static_cast<unsigned char>(lt[at - 1]));
    bool endOk = at + lf.size() >= lt.size() || !wordChar(static_cast<unsigned char>(lt[at + lf.size()]));
    if (startOk && endOk) {
      out += text.substr(i, at - i) + to;
      ++n;
    } else {
      out += text.substr(i, at + lf.size() - i);
    }
    i = at + lf.size();
  }
  out += text.substr(std::min(i, text.size()));
  if (n) text = out;
  return n;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(prev, cur);
  }
  return prev[b.size()];
}
}  // namespace

// ---- storage ------------------------------------------------------------------------------
std::optional<json> Service::Impl::loadMeeting(const std::string& userId, const std::string& id) {
  auto row = db.queryOne("SELECT doc, ready_at FROM meetings WHERE id = ?1 AND user_id = ?2", {id, userId});
  if (!row) return std::nullopt;
  json doc = json::parse(row->text(0));
  doc["_ready_at"] = row->integer(1);
  return doc;
}

std::optional<json> Service::Impl::loadMeetingAnyOwner(const std::string& id, std::string* owner) {
  auto row = db.queryOne("SELECT doc, ready_at, user_id FROM meetings WHERE id = ?1", {id});
  if (!row) return std::nullopt;
  json doc = json::parse(row->text(0));
  doc["_ready_at"] = row->integer(1);
  if (owner) *owner = row->text(2);
  return doc;
}

void Service::Impl::saveMeeting(const std::string& id, const json& docIn) {
  json doc = docIn;
  doc.erase("_ready_at");
  db.exec("UPDATE meetings SET doc = ?1, status = ?2 WHERE id = ?3",
          {doc.dump(), doc.value("status", std::string("ready")), id});
}

std::vector<json> Service::Impl::listMeetingDocs(const std::string& userId) {
  std::vector<json> out;
  for (const auto& row :
       db.query("SELECT doc, ready_at FROM meetings WHERE user_id = ?1 ORDER BY created_at DESC, id", {userId})) {
    json doc = json::parse(row.text(0));
    doc["_ready_at"] = row.integer(1);
    out.push_back(std::move(doc));
  }
  return out;
}

void Service::Impl::finishDueMeetings() {
  std::lock_guard lock(db.mutex());
  auto due =
      db.query("SELECT id, user_id, doc FROM meetings WHERE status = 'processing' AND ready_at <= ?1", {nowMs()});
  for (const auto& row : due) {
    const std::string id = row.text(0), userId = row.text(1);
    json doc = json::parse(row.text(2));
    MinutesInput in;
    in.title = doc.value("title", std::string());
    in.durationSec = doc.value("duration_sec", std::int64_t{0});
    if (doc.contains("started_at") && doc["started_at"].is_string())
      in.startedAtMs = parseIsoMs(doc["started_at"].get<std::string>()).value_or(0);
    in.templateId = doc.value("template", std::string());
    in.language = doc.value("_language", std::string());
    if (doc.contains("parent_id") && doc["parent_id"].is_string()) {
      if (auto parent = loadMeeting(userId, doc["parent_id"].get<std::string>()))
        if (parent->contains("summary_json")) in.parentMinutes = (*parent)["summary_json"];
    }
    json transcript = makeTranscript(in);
    doc["transcript_json"] = transcript;
    doc["summary_json"] = makeMinutes(in, transcript);
    if (in.title.empty()) doc["title"] = defaultTitle(in);
    if (!doc.contains("template") || doc["template"].is_null()) {
      doc["template"] = in.templateId.empty() ? json("one_on_one") : json(in.templateId);
      doc["template_auto"] = true;
    }
    if (!doc.contains("duration_sec")) doc["duration_sec"] = 60;
    // Voice matching: the first speaker's name from the latest named meeting is applied and
    // awaits confirmation; the second speaker's is only proposed.
    if (in.templateId != "self") {
      for (const auto& prev : listMeetingDocs(userId)) {
        if (prev.value("id", std::string()) == id || prev.value("status", "") != "ready" ||
            prev.value("template", std::string()) == "self")
          continue;
        const json names = prev.value("speaker_names", json::object());
        if (!names.is_object() || names.empty()) continue;
        json applied = json::object(), autoLabels = json::array(), suggestions = json::object();
        if (names.contains("Speaker 1") && names["Speaker 1"].is_string()) {
          applied["Speaker 1"] = names["Speaker 1"];
          autoLabels.push_back("Speaker 1");
          auto person = db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE",
                                    {userId, names["Speaker 1"].get<std::string>()});
          if (person)
            db.exec(
                "INSERT OR REPLACE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, 'Speaker "
                "1')",
                {id, person->text(0)});
        }
        if (names.contains("Speaker 2") && names["Speaker 2"].is_string())
          suggestions["Speaker 2"] = names["Speaker 2"];
        doc["speaker_names"] = applied;
        doc["auto_labels"] = autoLabels;
        doc["voice_suggestions"] = suggestions;
        break;
      }
    }
    // A folder whose name the title mentions is proposed for the meeting.
    if (doc.value("folder_id", json()).is_null()) {
      const std::string title = lowerAscii(doc.value("title", std::string()));
      for (const auto& f : db.query("SELECT id, name FROM folders WHERE user_id = ?1 ORDER BY name", {userId})) {
        if (title.find(lowerAscii(f.text(1))) != std::string::npos) {
          doc["folder_suggested"] = f.text(0);
          break;
        }
      }
    }
    doc["status"] = "ready";
    doc["queued"] = false;
    json profile = loadProfileDoc(userId);
    if (profile.value("wipe_audio_after_processing", false)) {
      std::error_code ec;
      std::filesystem::remove_all(audioDir() / id, ec);
      doc["has_audio"] = false;
      doc["_audio"] = json::array();
    }
    saveMeeting(id, doc);
    if (doc.contains("_team_id") && doc["_team_id"].is_string())
      db.exec("INSERT OR IGNORE INTO team_meetings (team_id, meeting_id, shared_by, shared_at) VALUES (?1, ?2, ?3, ?4)",
              {doc["_team_id"].get<std::string>(), id, userId, nowMs()});
    logLine("meeting " + id + " is ready");
  }
}

// ---- the recording upload -------------------------------------------------------------------
void Service::Impl::uploadMeeting(const httplib::Request& req, Ctx& ctx, const httplib::ContentReader& reader,
                                  LoggedRequest& entry, bool keep) {
  const bool authed = !ctx.userId.empty();
  UploadRecord record;
  record.contentType = ctx.reqContentType;
  if (req.has_header("Content-Length")) {
    try {
      record.contentLength = std::stoull(req.get_header_value("Content-Length"));
    } catch (...) {}
  }
  const auto boundary = MultipartParser::boundaryOf(record.contentType);
  const std::filesystem::path work = tmpDir() / randomId("up_", 12);
  std::error_code ec;
  std::filesystem::create_directories(work, ec);

  std::vector<UploadPart> parts;
  std::ofstream file;
  std::size_t audioCount = 0;
  bool refused = false;
  std::string refusal;
  std::optional<MultipartParser> parser;
  if (boundary) {
    parser.emplace(*boundary, MultipartParser::Callbacks{[&](const PartHead& head) {
                                                           UploadPart p;
                                                           p.name = head.name;
                                                           p.filename = head.filename;
                                                           p.headers = head.headers;
                                                           if (head.filename && authed && head.name == "audio" &&
                                                               audioCount < kMaxAudioParts) {
                                                             p.storedAt =
                                                                 work / (std::to_string(++audioCount) + ".part");
                                                             file.open(p.storedAt, std::ios::binary);
                                                           }
                                                           parts.push_back(std::move(p));
                                                           return true;
                                                         },
                                                         [&](const char* data, std::size_t n) {
                                                           auto& p = parts.back();
                                                           p.size += n;
                                                           if (!p.filename) {
                                                             if (p.value.size() + n > kMaxFieldValue) {
                                                               refused = true;
                                                               refusal = "A form field is too long.";
                                                             } else {
                                                               p.value.append(data, n);
                                                             }
                                                           } else if (file.is_open()) {
                                                             file.write(data, static_cast<std::streamsize>(n));
                                                             if (!file) return false;
                                                           }
                                                           return true;
                                                         },
                                                         [&] {
                                                           if (file.is_open()) file.close();
                                                           return true;
                                                         }});
  }
  bool parsedOk = true;
  reader([&](const char* data, std::size_t n) {
    record.bytesReceived += n;
    if (entry.body.size() < LoggedRequest::kMaxLoggedBody)
      entry.body.append(data, std::min(n, LoggedRequest::kMaxLoggedBody - entry.body.size()));
    if (parser && parsedOk) parsedOk = parser->feed(data, n);
    return true;
  });
  if (file.is_open()) file.close();
  entry.bodySize = record.bytesReceived;
  record.parts = parts;

  auto cleanup = [&] { std::filesystem::remove_all(work, ec); };
  auto remember = [&] {
    std::lock_guard lock(mu);
    upload = record;
  };

  if (!authed || !keep) {
    remember();
    cleanup();
    return;  // the 401 is already set, or a scripted answer follows
  }
  if (!boundary) {
    remember();
    cleanup();
    ctx.fail(400, "The upload must be multipart/form-data.");
    return;
  }
  if (!parsedOk || !parser->finished()) {
    remember();
    cleanup();
    ctx.fail(400, "The upload was cut off or malformed.");
    return;
  }
  if (refused) {
    remember();
    cleanup();
    ctx.fail(400, refusal);
    return;
  }
  std::map<std::string, std::string> fields;
  std::vector<const UploadPart*> audio;
  for (const auto& p : parts) {
    if (!p.filename)
      fields.emplace(p.name, p.value);  // the first value of a name counts
    else if (p.name == "audio" && !p.storedAt.empty())
      audio.push_back(&p);
  }
  if (audio.empty() || audio.front()->size == 0) {
    remember();
    cleanup();
    ctx.fail(400, "The upload holds no audio.");
    return;
  }
  auto field = [&](const char* k) -> std::optional<std::string> {
    auto it = fields.find(k);
    if (it == fields.end()) return std::nullopt;
    return it->second;
  };
  // The same recording uploaded again (a retry after a lost answer) is the same meeting.
  const std::string clientUploadId =
      field("client_upload_id").value_or(baseNameOf(audio.front()->filename.value_or("")));
  for (const auto& row : db.query("SELECT id, doc FROM meetings WHERE user_id = ?1", {ctx.userId})) {
    json doc = json::parse(row.text(1));
    if (!clientUploadId.empty() && doc.value("_client_upload_id", std::string()) == clientUploadId &&
        doc.value("_audio_bytes", std::uint64_t{0}) == audio.front()->size) {
      record.meetingId = row.text(0);
      remember();
      cleanup();
      ctx.reply(json{{"id", row.text(0)}, {"status", doc.value("status", "processing")}});
      return;
    }
  }

  json doc = json::object();
  const std::string id = randomId("m_", 16);
  const auto now = nowMs();
  doc["id"] = id;
  doc["status"] = "processing";
  doc["created_at"] = isoUtc(now);
  if (auto v = field("title"); v && !trimmed(*v).empty()) doc["title"] = trimmed(*v).substr(0, 300);
  if (auto v = field("started_at")) {
    if (auto ms = parseIsoMs(*v)) doc["started_at"] = isoUtc(*ms);
  }
  if (!doc.contains("started_at")) doc["started_at"] = isoUtc(now);
  if (auto v = field("duration_sec"); v && allDigits(*v)) doc["duration_sec"] = std::stoll(*v);
  doc["has_audio"] = true;
  doc["bookmarked"] = false;
  if (auto v = field("template"); v && !v->empty()) {
    doc["template"] = v->substr(0, 64);
    doc["template_auto"] = false;
  }
  const bool later = field("tier").value_or("now") == "later";
  doc["processing_tier"] = later ? "later" : "now";
  doc["processing_started_at"] = isoUtc(now);
  doc["queued"] = later;  // overnight processing waits in the queue
  json marks = json::array();
  if (auto v = field("marks")) {
    auto parsed = json::parse(*v, nullptr, false);
    if (parsed.is_array())
      for (const auto& m : parsed)
        if (m.is_number()) marks.push_back(m);
  }
  doc["marks"] = marks;
  doc["speaker_names"] = json::object();
  if (auto v = field("parent_id"); v && loadMeeting(ctx.userId, *v)) doc["parent_id"] = *v;
  if (auto v = field("consent_noted")) doc["consent_noted"] = *v == "true";
  if (auto v = field("output_language"); v && !v->empty()) doc["_language"] = v->substr(0, 64);
  if (auto v = field("team_id"); v && !v->empty()) {
    if (db.queryOne("SELECT 1 FROM team_members WHERE team_id = ?1 AND user_id = ?2", {*v, ctx.userId}))
      doc["_team_id"] = *v;
  }
  doc["_client_upload_id"] = clientUploadId;
  doc["_audio_bytes"] = audio.front()->size;

  const auto dest = audioDir() / id;
  std::filesystem::create_directories(dest, ec);
  json stored = json::array();
  for (std::size_t i = 0; i < audio.size(); ++i) {
    std::string ext = std::filesystem::path(baseNameOf(audio[i]->filename.value_or(""))).extension().string();
    if (ext.size() > 6 ||
        ext.find_first_not_of(".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
      ext = ".bin";
    const std::string name = std::to_string(i + 1) + (ext.empty() ? ".wav" : ext);
    std::filesystem::rename(audio[i]->storedAt, dest / name, ec);
    if (ec) { std::filesystem::copy_file(audio[i]->storedAt, dest / name, ec); }
    stored.push_back(name);
  }
  doc["_audio"] = stored;
  cleanup();
  db.exec(
      "INSERT INTO meetings (id, user_id, status, ready_at, doc, created_at) VALUES (?1, ?2, 'processing', ?3, ?4, ?5)",
      {id, ctx.userId, now + processingDelayMs.load(), doc.dump(), now});
  record.meetingId = id;
  {
    std::lock_guard lock(mu);
    for (auto& p : record.parts)
      if (!p.storedAt.empty()) {
        for (std::size_t i = 0; i < audio.size(); ++i)
          if (audio[i]->storedAt == p.storedAt) p.storedAt = dest / stored[i].get<std::string>();
      }
  }
  remember();
  logLine("upload " + id + ": " + std::to_string(audio.size()) + " audio part(s), " +
          std::to_string(record.bytesReceived) + " bytes");
  ctx.reply(json{{"id", id}, {"status", "processing"}});
}

// ---- routes ----------------------------------------------------------------------------
void Service::Impl::addMeetingRoutes() {
  const std::string M = "/api/meetings/([^/]+)";

  addRoute("GET", "/api/meetings", Auth::Bearer, [this](Ctx& c) {
    json list = json::array();
    int open = 0;
    for (const auto& doc : listMeetingDocs(c.userId)) {
      if (doc.value("template", std::string()) == "self") continue;
      list.push_back(listItem(doc, doc["_ready_at"].get<std::int64_t>()));
      if (doc.contains("summary_json") && doc["summary_json"].contains("action_items"))
        for (const auto& a : doc["summary_json"]["action_items"])
          if (a.is_object() && !a.value("done", false)) ++open;
    }
    json tips = json::array();
    if (list.empty())
      tips.push_back({{"id", "first_recording"},
                      {"text", "Record your first meeting \u2014 tap the microphone to start."},
                      {"route", "record"}});
    if (open > 0)
      tips.push_back(
          {{"id", "open_tasks"}, {"text", std::to_string(open) + " action items are still open."}, {"route", "tasks"}});
    tips.push_back({{"id", "self_space"},
                    {"text", "Think out loud: a voice note to yourself sorts itself into to-dos and ideas."},
                    {"route", "self"}});
    c.reply(json{{"meetings", list}, {"tip", tips.empty() ? json(nullptr) : tips[0]}, {"tips", tips}});
  });

  addRoute("GET", M, Auth::Bearer, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    c.reply(publicMeeting(*doc, (*doc)["_ready_at"].get<std::int64_t>()));
  });

  addRoute("PATCH", M, Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    if (b->contains("speaker_names")) {
      const json& names = (*b)["speaker_names"];
      if (!names.is_object()) return c.fail(400, "speaker_names must be an object.");
      json merged = doc->contains("speaker_names") && (*doc)["speaker_names"].is_object() ? (*doc)["speaker_names"]
                                                                                          : json::object();
      json autoLabels =
          doc->contains("auto_labels") && (*doc)["auto_labels"].is_array() ? (*doc)["auto_labels"] : json::array();
      for (auto it = names.begin(); it != names.end(); ++it) {
        if (it.value().is_null() || (it.value().is_string() && trimmed(it.value().get<std::string>()).empty())) {
          merged.erase(it.key());
          db.exec("DELETE FROM participants WHERE meeting_id = ?1 AND speaker_label = ?2", {c.param(0), it.key()});
        } else if (it.value().is_string()) {
          std::string name = trimmed(it.value().get<std::string>()).substr(0, 100);
          merged[it.key()] = name;
          // The named speaker becomes (or is matched to) a person of the account.
          auto person =
              db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE", {c.userId, name});
          std::string pid = person ? person->text(0) : randomId("p_", 12);
          if (!person)
            db.exec("INSERT INTO people (id, user_id, name, email, created_at) VALUES (?1, ?2, ?3, NULL, ?4)",
                    {pid, c.userId, name, nowMs()});
          db.exec("DELETE FROM participants WHERE meeting_id = ?1 AND speaker_label = ?2", {c.param(0), it.key()});
          db.exec("INSERT OR REPLACE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, ?3)",
                  {c.param(0), pid, it.key()});
        } else {
          return c.fail(400, "Speaker names must be texts.");
        }
        json kept = json::array();
        for (const auto& l : autoLabels)
          if (l != it.key()) kept.push_back(l);
        autoLabels = kept;
      }
      (*doc)["speaker_names"] = merged;
      (*doc)["auto_labels"] = autoLabels;
      if (doc->contains("voice_suggestions") && (*doc)["voice_suggestions"].is_object())
        for (auto it = names.begin(); it != names.end(); ++it) (*doc)["voice_suggestions"].erase(it.key());
    }
    if (b->contains("bookmarked")) {
      if (!(*b)["bookmarked"].is_boolean()) return c.fail(400, "bookmarked must be true or false.");
      (*doc)["bookmarked"] = (*b)["bookmarked"];
    }
    if (b->contains("folder_id")) {
      const json& f = (*b)["folder_id"];
      if (f.is_null()) {
        (*doc)["folder_id"] = nullptr;
        (*doc)["folder_auto"] = false;
      } else if (f.is_string() && db.queryOne("SELECT 1 FROM folders WHERE id = ?1 AND user_id = ?2",
                                              {f.get<std::string>(), c.userId})) {
        (*doc)["folder_id"] = f;
        (*doc)["folder_auto"] = false;
        (*doc)["folder_suggested"] = nullptr;
      } else {
        return c.fail(404, "Folder not found.");
      }
    }
    if (b->contains("folder_suggested")) {
      if (!(*b)["folder_suggested"].is_null()) return c.fail(400, "Only null can be set here.");
      (*doc)["folder_suggested"] = nullptr;
    }
    if (b->contains("title")) {
      if (!(*b)["title"].is_string() || trimmed((*b)["title"].get<std::string>()).empty())
        return c.fail(400, "The title must be a non-empty text.");
      (*doc)["title"] = trimmed((*b)["title"].get<std::string>()).substr(0, 300);
    }
    saveMeeting(c.param(0), *doc);
    c.reply(json::object());
  });

  // Deleting a meeting and purging the service's copy (the user keeps it on the computer) both
  // remove everything the service holds of it.
  const auto removeMeeting = [this](Ctx& c) {
    if (!loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
    Transaction tx(db);
    for (const char* sql : {"DELETE FROM meetings WHERE id = ?1", "DELETE FROM participants WHERE meeting_id = ?1",
                            "DELETE FROM team_meetings WHERE meeting_id = ?1",
                            "DELETE FROM shares WHERE meeting_id = ?1", "DELETE FROM self_pins WHERE meeting_id = ?1"})
      db.exec(sql, {c.param(0)});
    tx.commit();
    std::error_code ec;
    std::filesystem::remove_all(audioDir() / c.param(0), ec);
    c.reply(json::object());
  };
  addRoute("DELETE", M, Auth::Bearer, removeMeeting);

  addRoute("POST", M + "/retry", Auth::Bearer, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    if (doc->value("status", "") == "ready")
      return c.fail(409, "This meeting is processed already.");  // reprocessing would drop the user's edits
    if (!doc->value("has_audio", false)) return c.fail(409, "The recording is no longer stored.");
    (*doc)["status"] = "processing";
    doc->erase("error");
    (*doc)["processing_started_at"] = isoUtc(nowMs());
    saveMeeting(c.param(0), *doc);
    db.exec("UPDATE meetings SET ready_at = ?1 WHERE id = ?2", {nowMs() + processingDelayMs.load(), c.param(0)});
    c.reply(json::object());
  });

  addRoute("POST", M + "/purge-cloud", Auth::Bearer, removeMeeting);

  addRoute("DELETE", M + "/audio", Auth::Bearer, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    std::error_code ec;
    std::filesystem::remove_all(audioDir() / c.param(0), ec);
    (*doc)["has_audio"] = false;
    (*doc)["_audio"] = json::array();
    saveMeeting(c.param(0), *doc);
    c.reply(json::object());
  });

  addRoute("GET", M + "/audio", Auth::BearerOrQuery, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    if (!doc->value("has_audio", false) || !(*doc).contains("_audio") || (*doc)["_audio"].empty())
      return c.fail(404, "The recording is no longer stored.");
    const std::string name = (*doc)["_audio"][0];
    const std::string ext = lowerAscii(std::filesystem::path(name).extension().string());
    std::string type = ext == ".wav"   ? "audio/wav"
                       : ext == ".mp3" ? "audio/mpeg"
                       : ext == ".m4a" ? "audio/mp4"
                       : ext == ".ogg" ? "audio/ogg"
                                       : "application/octet-stream";
    c.file = FileAnswer{audioDir() / c.param(0) / name, type, "", true};
  });

  addRoute("POST", M + "/translate", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!b->contains("language") || !(*b)["language"].is_string() ||
        trimmed((*b)["language"].get<std::string>()).empty())
      return c.fail(400, "A language is required.");
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    if (doc->value("status", "") == "processing") return c.fail(409, "The minutes are not ready yet.");
    c.reply(translateMeeting(minutesOf(*doc), (*doc)["transcript_json"], trimmed((*b)["language"].get<std::string>())));
  });

  addRoute("POST", M + "/vibe", Auth::Bearer, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    auto& segs = segmentsOf(*doc);
    const bool thin = segs.size() < 2 || doc->value("duration_sec", std::int64_t{0}) < 20;
    json vibe = {
        {"thin", thin},
        {"tone", "constructive"},
        {"pace", "steady"},
        {"one_line", "A focused, friendly conversation that ended with clear owners."},
        {"evidence", json::array({"Both speakers agreed on the plan.", "Every task got an owner or a date."})}};
    if (!segs.empty()) vibe["quote"] = {{"text", segs[0].value("text", "")}, {"by", segs[0].value("speaker", "")}};
    c.reply(json{{"vibe", vibe}});
  });

  addRoute("POST", M + "/ask", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!b->contains("question") || !(*b)["question"].is_string() ||
        trimmed((*b)["question"].get<std::string>()).empty())
      return c.fail(400, "A question is required.");
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    auto q = wordsOf((*b)["question"].get<std::string>());
    json citations = json::array();
    std::string best;
    auto& segs = segmentsOf(*doc);
    for (std::size_t i = 0; i < segs.size(); ++i) {
      auto w = wordsOf(segs[i].value("text", ""));
      int hits = 0;
      for (const auto& x : q)
        if (x.size() > 3 && std::find(w.begin(), w.end(), x) != w.end()) ++hits;
      if (hits > 0) {
        citations.push_back(i);
        if (best.empty()) best = segs[i].value("text", "");
      }
    }
    std::string answer = best.empty() ? "The meeting did not touch on that." : "From the meeting: " + best;
    c.reply(json{{"answer", answer}, {"citations", citations}});
  });

  addRoute("GET", M + "/insights", Auth::Bearer, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    c.reply(json{{"talk_ratio", talkRatio(doc->value("transcript_json", json::object()))}});
  });

  addRoute("POST", M + "/followup", Auth::Bearer, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    const std::string title = doc->value("title", std::string("our meeting"));
    std::string body = "Hi all,\n\nThanks for the meeting. Here is what we agreed:\n";
    auto& m = minutesOf(*doc);
    if (m.contains("action_items"))
      for (const auto& a : m["action_items"])
        if (a.is_object()) body += "- " + a.value("task", std::string()) + "\n";
    body += "\nBest regards";
    c.reply(json{{"subject", "Follow-up: " + title}, {"body", body}});
  });

  addRoute("POST", M + "/email", Auth::Bearer, [this](Ctx& c) {
    if (!loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
    json sent = json::array();
    for (const auto& row : db.query("SELECT p.email FROM participants pa JOIN people p ON p.id = pa.person_id "
                                    "WHERE pa.meeting_id = ?1 AND p.email IS NOT NULL ORDER BY p.name",
                                    {c.param(0)}))
      sent.push_back(row.text(0));
    if (sent.empty()) return c.fail(409, "No participant of this meeting has an e-mail address yet.");
    logLine("minutes of " + c.param(0) + " e-mailed to " + std::to_string(sent.size()) +
            " participant(s) (not really sent)");
    c.reply(json{{"sent_to", sent}});
  });

  addRoute("POST", M + "/share-link", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
    const bool redact = b->value("redact", false);
    std::optional<std::int64_t> expires;
    if (b->contains("expires_in_days") && !(*b)["expires_in_days"].is_null()) {
      if (!(*b)["expires_in_days"].is_number() || (*b)["expires_in_days"].get<double>() <= 0 ||
          (*b)["expires_in_days"].get<double>() > 3650)
        return c.fail(400, "expires_in_days must be a positive number of days or null.");
      expires = nowMs() + static_cast<std::int64_t>((*b)["expires_in_days"].get<double>() * 86400000.0);
    }
    const std::string token = randomToken(18);
    db.exec(
        "INSERT INTO shares (token_hash, token, meeting_id, user_id, redact, expires_at, created_at) VALUES (?1, ?2, "
        "?3, ?4, ?5, ?6, ?7)",
        {sha256Hex(token), token, c.param(0), c.userId, std::int64_t{redact ? 1 : 0},
         expires ? DbValue(*expires) : DbValue(std::monostate{}), nowMs()});
    // The app opens "quorvanta://share/<token>" links itself (the token is the first path segment).
    c.reply(json{{"url", "quorvanta://share/" + token},
                 {"token", token},
                 {"expires_at", expires ? json(isoUtc(*expires)) : json(nullptr)}});
  });

  addRoute("PATCH", M + "/segments/([^/]+)", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    auto idx = indexParam(c.param(1));
    auto& segs = segmentsOf(*doc);
    if (!idx || *idx >= segs.size()) return c.fail(404, "No such segment.");
    if (b->contains("text")) {
      if (!(*b)["text"].is_string()) return c.fail(400, "text must be a text.");
      segs[*idx]["text"] = (*b)["text"];
    }
    if (b->contains("speaker")) {
      if (!(*b)["speaker"].is_string() || (*b)["speaker"].get<std::string>().empty())
        return c.fail(400, "speaker must be a non-empty text.");
      segs[*idx]["speaker"] = (*b)["speaker"];
    }
    saveMeeting(c.param(0), *doc);
    c.reply(json::object());
  });

  addRoute("PATCH", M + "/minutes", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    auto& m = minutesOf(*doc);
    if (b->contains("summary")) {
      if (!(*b)["summary"].is_string()) return c.fail(400, "summary must be a text.");
      m["summary"] = (*b)["summary"];
    }
    for (const char* k : {"key_points", "decisions", "follow_ups", "action_items", "notes"}) {
      if (!b->contains(k)) continue;
      if (!(*b)[k].is_array()) return c.fail(400, std::string(k) + " must be a list.");
      m[k] = (*b)[k];
    }
    saveMeeting(c.param(0), *doc);
    c.reply(json{{"summary_json", m}});
  });

  addRoute("PATCH", M + "/minutes/items", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    const std::string kind = b->value("kind", std::string());
    if (kind != "action_items" && kind != "follow_ups" && kind != "key_points" && kind != "decisions")
      return c.fail(400, "Unknown kind.");
    if (!b->contains("idx") || !(*b)["idx"].is_number_integer()) return c.fail(400, "idx must be a whole number.");
    auto& m = minutesOf(*doc);
    if (!m.contains(kind) || !m[kind].is_array()) m[kind] = json::array();
    const auto idx = (*b)["idx"].get<std::int64_t>();
    if (idx < 0 || static_cast<std::size_t>(idx) >= m[kind].size()) return c.fail(404, "No such item.");
    if (b->value("delete", false)) {
      m[kind].erase(static_cast<std::size_t>(idx));
    } else if (b->contains("text")) {
      if (!(*b)["text"].is_string()) return c.fail(400, "text must be a text.");
      auto& item = m[kind][static_cast<std::size_t>(idx)];
      if (kind == "action_items" && item.is_object())
        item["task"] = (*b)["text"];
      else
        item = (*b)["text"];
    }
    saveMeeting(c.param(0), *doc);
    c.reply(json::object());
  });

  addRoute("POST", M + "/fix-term/suggest", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    const std::string term = lowerAscii(trimmed(b->value("term", std::string())));
    if (term.empty()) return c.fail(400, "A term is required.");
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& s : segmentsOf(*doc)) {
      for (const auto& w : wordsOf(s.value("text", ""))) {
        if (w.size() < 2 || w == term || editDistance(w, term) > std::max<std::size_t>(1, term.size() / 3)) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](auto& p) { return p.first == w; });
        if (it == counts.end())
          counts.emplace_back(w, 1);
        else
          ++it->second;
      }
    }
    json variants = json::array();
    for (const auto& [w, n] : counts) variants.push_back({{"text", w}, {"count", n}});
    c.reply(json{{"variants", variants}});
  });

  addRoute("POST", M + "/replace-term", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    const std::string from = trimmed(b->value("from", std::string()));
    const std::string to = trimmed(b->value("to", std::string()));
    if (from.empty() || to.empty()) return c.fail(400, "Both terms are required.");
    int replaced = 0;
    for (auto& s : segmentsOf(*doc)) {
      if (!s.contains("text") || !s["text"].is_string()) continue;
      std::string t = s["text"];
      replaced += replaceWord(t, from, to);
      s["text"] = t;
    }
    auto& m = minutesOf(*doc);
    auto fix = [&](json& v) {
      if (!v.is_string()) return;
      std::string t = v;
      replaced += replaceWord(t, from, to);
      v = t;
    };
    if (m.contains("summary")) fix(m["summary"]);
    for (const char* k : {"key_points", "decisions", "follow_ups"})
      if (m.contains(k) && m[k].is_array())
        for (auto& v : m[k]) fix(v);
    if (m.contains("action_items") && m["action_items"].is_array())
      for (auto& a : m["action_items"])
        if (a.is_object() && a.contains("task")) fix(a["task"]);
    saveMeeting(c.param(0), *doc);
    c.reply(json{{"replaced", replaced}, {"suggestions", json::array()}});
  });

  addRoute("GET", M + "/participants", Auth::Bearer, [this](Ctx& c) {
    if (!loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
    json list = json::array();
    for (const auto& row :
         db.query("SELECT p.id, p.name, p.email, pa.speaker_label, "
                  "(SELECT COUNT(*) FROM participants x WHERE x.person_id = p.id) "
                  "FROM participants pa JOIN people p ON p.id = pa.person_id WHERE pa.meeting_id = ?1 ORDER BY p.name",
                  {c.param(0)})) {
      json person = {{"id", row.text(0)}, {"name", row.text(1)}, {"meet_count", row.integer(4)}};
      if (!row.isNull(2)) person["email"] = row.text(2);
      json p = {{"person", person}};
      if (!row.isNull(3)) p["speaker_label"] = row.text(3);
      list.push_back(p);
    }
    c.reply(json{{"participants", list}});
  });

  addRoute("POST", M + "/participants", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
    std::string pid;
    if (b->contains("person_id") && (*b)["person_id"].is_string()) {
      pid = (*b)["person_id"];
      if (!db.queryOne("SELECT 1 FROM people WHERE id = ?1 AND user_id = ?2", {pid, c.userId}))
        return c.fail(404, "Person not found.");
    } else if (b->contains("name") && (*b)["name"].is_string() && !trimmed((*b)["name"].get<std::string>()).empty()) {
      std::string name = trimmed((*b)["name"].get<std::string>()).substr(0, 100);
      auto row = db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE", {c.userId, name});
      pid = row ? row->text(0) : randomId("p_", 12);
      if (!row)
        db.exec("INSERT INTO people (id, user_id, name, email, created_at) VALUES (?1, ?2, ?3, NULL, ?4)",
                {pid, c.userId, name, nowMs()});
    } else {
      return c.fail(400, "A person id or a name is required.");
    }
    db.exec("INSERT OR IGNORE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, NULL)",
            {c.param(0), pid});
    c.reply(json{{"person_id", pid}});
  });

  addRoute("DELETE", M + "/participants/([^/]+)", Auth::Bearer, [this](Ctx& c) {
    if (!loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
    if (db.exec("DELETE FROM participants WHERE meeting_id = ?1 AND person_id = ?2", {c.param(0), c.param(1)}) == 0)
      return c.fail(404, "Not a participant.");
    c.reply(json::object());
  });

  addRoute("PATCH", M + "/tasks/([^/]+)", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    json* task = actionItemAt(minutesOf(*doc), c.param(1));
    if (!task) return c.fail(404, "No such task.");
    if (!b->contains("due_date")) return c.fail(400, "due_date is required (a date or null).");
    auto& item = *task;
    const json& d = (*b)["due_date"];
    if (d.is_null()) {
      item.erase("due_date");
    } else if (d.is_string() && d.get<std::string>().size() == 10 && parseIsoMs(d.get<std::string>())) {
      item["due_date"] = d;
    } else {
      return c.fail(400, "due_date must be yyyy-MM-dd or null.");
    }
    saveMeeting(c.param(0), *doc);
    c.reply(json::object());
  });

  addRoute("POST", M + "/tasks/([^/]+)/done", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    json* task = actionItemAt(minutesOf(*doc), c.param(1));
    if (!task) return c.fail(404, "No such task.");
    if (!b->contains("done") || !(*b)["done"].is_boolean()) return c.fail(400, "done must be true or false.");
    (*task)["done"] = (*b)["done"];
    saveMeeting(c.param(0), *doc);
    c.reply(json::object());
  });

  addRoute("GET", M + "/tasks/([^/]+)/ics", Auth::BearerOrQuery, [this](Ctx& c) {
    auto doc = loadMeeting(c.userId, c.param(0));
    if (!doc) return c.fail(404, "Meeting not found.");
    const json* found = actionItemAt(minutesOf(*doc), c.param(1));
    if (!found) return c.fail(404, "No such task.");
    const auto& item = *found;
    const std::string task = item.value("task", std::string("Task"));
    std::string description = "From " + doc->value("title", std::string("a meeting"));
    if (item.contains("due") && item["due"].is_string()) description += ", due " + item["due"].get<std::string>();
    std::string ics = writeIcs(c.param(0) + "-" + std::to_string(*indexParam(c.param(1))) + "@quorvanta.local", task,
                               description, item.value("due_date", std::string()), nowMs() + 24 * 3600 * 1000LL);
    c.bytes(std::move(ics), "text/calendar; charset=utf-8",
            "attachment; filename=\"" + safeFileName(task, "task") + ".ics\"");
  });

  auto exportRoute = [this](const std::string& kind) {
    return [this, kind](Ctx& c) {
      auto doc = loadMeeting(c.userId, c.param(0));
      if (!doc) return c.fail(404, "Meeting not found.");
      if (doc->value("status", "") != "ready") return c.fail(409, "The minutes are not ready yet.");
      auto sections = parseSections(c.query.count("sections") ? c.query["sections"] : "", kind == "md");
      std::string lang = c.query.count("lang") ? c.query["lang"] : "";
      if (lowerAscii(lang) == "original") lang.clear();
      if (!lang.empty()) lang[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(lang[0])));
      auto lines = exportLines(publicMeeting(*doc, 0), sections, lang);
      const std::string base = safeFileName(doc->value("title", std::string()), "meeting");
      if (kind == "pdf")
        c.bytes(writePdf(lines), "application/pdf", "attachment; filename=\"" + base + "-minutes.pdf\"");
      else if (kind == "docx")
        c.bytes(writeDocx(lines), "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                "attachment; filename=\"" + base + "-minutes.docx\"");
      else
        c.bytes(writeMarkdown(lines), "text/markdown; charset=utf-8",
                "attachment; filename=\"" + base + "-transcript.md\"");
    };
  };
  addRoute("GET", M + "/pdf", Auth::BearerOrQuery, exportRoute("pdf"));
  addRoute("GET", M + "/docx", Auth::BearerOrQuery, exportRoute("docx"));
  addRoute("GET", M + "/md", Auth::BearerOrQuery, exportRoute("md"));

  // Shared links: the preview is open to anyone holding the link; the import needs an account.
  auto shareOf = [this](const std::string& token) -> std::optional<std::pair<std::string, bool>> {
    auto row =
        db.queryOne("SELECT meeting_id, redact, expires_at FROM shares WHERE token_hash = ?1", {sha256Hex(token)});
    if (!row) return std::nullopt;
    if (!row->isNull(2) && row->integer(2) <= nowMs()) return std::nullopt;
    return std::make_pair(row->text(0), row->integer(1) != 0);
  };
  addRoute("GET", "/api/shares/([^/]+)", Auth::None, [this, shareOf](Ctx& c) {
    auto share = shareOf(c.param(0));
    if (!share) return c.fail(404, "This link has expired or does not exist.");
    auto doc = loadMeetingAnyOwner(share->first);
    if (!doc) return c.fail(404, "This link has expired or does not exist.");
    json preview = {{"title", doc->value("title", std::string("Meeting"))}};
    if (doc->contains("duration_sec")) preview["duration_sec"] = (*doc)["duration_sec"];
    if (doc->contains("started_at")) preview["started_at"] = (*doc)["started_at"];
    preview["redacted"] = share->second;
    c.reply(preview);
  });
  addRoute("POST", "/api/shares/([^/]+)/import", Auth::Bearer, [this, shareOf](Ctx& c) {
    auto share = shareOf(c.param(0));
    if (!share) return c.fail(404, "This link has expired or does not exist.");
    std::string owner;
    auto doc = loadMeetingAnyOwner(share->first, &owner);
    if (!doc || doc->value("status", "") == "processing") return c.fail(409, "The shared meeting is not ready yet.");
    if (owner == c.userId) return c.fail(409, "This is your own meeting; it is in your list already.");
    json copy = publicMeeting(*doc, 0);
    const std::string id = randomId("m_", 16);
    copy["id"] = id;
    copy["has_audio"] = false;
    copy["bookmarked"] = false;
    copy["folder_id"] = nullptr;
    copy.erase("parent_id");
    auto ownerRow = db.queryOne("SELECT email FROM users WHERE id = ?1", {owner});
    copy["shared_from"] = {
        {"meeting_id", share->first},
        {"by", share->second || !ownerRow || ownerRow->isNull(0) ? json(nullptr) : json(ownerRow->text(0))}};
    if (share->second) {
      // Redacted: no names, speakers stay anonymous labels.
      copy["speaker_names"] = json::object();
      copy.erase("voice_suggestions");
    }
    db.exec("INSERT INTO meetings (id, user_id, status, ready_at, doc, created_at) VALUES (?1, ?2, ?3, 0, ?4, ?5)",
            {id, c.userId, copy.value("status", std::string("ready")), copy.dump(), nowMs()});
    c.reply(json{{"id", id}});
  });
}

}  // namespace quorvanta::service
