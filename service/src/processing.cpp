// Processing: a meeting whose deadline has passed turns "ready" with its minutes and transcript.
#include "meeting_doc.h"
#include "minutes.h"

namespace quorvanta::service {

namespace {
MinutesInput minutesInput(ServiceCore& s, const std::string& userId, const json& doc) {
  MinutesInput in;
  in.title = valueOr(doc, "title", std::string());
  in.durationSec = valueOr(doc, "duration_sec", std::int64_t{0});
  if (doc.contains("started_at") && doc["started_at"].is_string())
    in.startedAtMs = parseIsoMs(doc["started_at"].get<std::string>()).value_or(0);
  in.templateId = valueOr(doc, "template", std::string());
  in.language = valueOr(doc, "_language", std::string());
  // The parent is looked up under the same user. Without a parent or its minutes, parentMinutes
  // stays unset.
  if (doc.contains("parent_id") && doc["parent_id"].is_string()) {
    if (auto parent = s.loadMeeting(userId, doc["parent_id"].get<std::string>()))
      if (parent->contains("summary_json")) in.parentMinutes = (*parent)["summary_json"];
  }
  return in;
}

// Voice matching: the first speaker's name from the latest named meeting is applied and awaits
// confirmation; the second speaker's is only proposed.
void matchVoices(ServiceCore& s, const std::string& userId, const std::string& id, json& doc) {
  // The first meeting in list order that qualifies decides alone, even if it names only the second
  // speaker.
  for (const auto& prev : s.listMeetingDocs(userId)) {
    if (valueOr(prev, "id", std::string()) == id || valueOr(prev, "status", "") != "ready" ||
        valueOr(prev, "template", std::string()) == "self")
      continue;
    const json names = valueOr(prev, "speaker_names", json::object());
    if (!names.is_object() || names.empty()) continue;
    json applied = json::object(), autoLabels = json::array(), suggestions = json::object();
    if (names.contains("Speaker 1") && names["Speaker 1"].is_string()) {
      applied["Speaker 1"] = names["Speaker 1"];
      autoLabels.push_back("Speaker 1");
      // The name is applied even when no such person exists; only the participants row depends on
      // the match, which ignores case.
      auto person = s.db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE",
                                  {userId, names["Speaker 1"].get<std::string>()});
      if (person)
        s.db.exec(
            "INSERT OR REPLACE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, 'Speaker 1')",
            {id, person->text(0)});
    }
    if (names.contains("Speaker 2") && names["Speaker 2"].is_string()) suggestions["Speaker 2"] = names["Speaker 2"];
    // Earlier values are replaced, also by empty ones. Names A and B for speakers 1 and 2 give
    // speaker_names {"Speaker 1": "A"} and voice_suggestions {"Speaker 2": "B"}.
    doc["speaker_names"] = applied;
    doc["auto_labels"] = autoLabels;
    doc["voice_suggestions"] = suggestions;
    return;
  }
}

// A folder whose name the title mentions is proposed for the meeting.
void suggestFolder(ServiceCore& s, const std::string& userId, json& doc) {
  if (!valueOr(doc, "folder_id", json()).is_null()) return;
  const std::string title = lowerAscii(valueOr(doc, "title", std::string()));
  for (const auto& f : s.db.query("SELECT id, name FROM folders WHERE user_id = ?1 ORDER BY name", {userId})) {
    // A plain substring test: a folder "Art" fits the title "Start". Of several that fit, the
    // first by name is taken.
    if (title.find(lowerAscii(f.text(1))) != std::string::npos) {
      doc["folder_suggested"] = f.text(0);
      return;
    }
  }
}

// Works on its own copy of the document, which reaches the database in the one saveMeeting() call;
// until then the meeting remains in processing there.
void finishMeeting(ServiceCore& s, const std::string& id, const std::string& userId, json doc) {
  const MinutesInput in = minutesInput(s, userId, doc);
  json transcript = makeTranscript(in);
  doc["transcript_json"] = transcript;
  doc["summary_json"] = makeMinutes(in, transcript);
  // in still holds the title as stored, so it tells whether one was missing even as doc changes.
  if (in.title.empty()) doc["title"] = defaultTitle(in);
  if (!doc.contains("template") || doc["template"].is_null()) {
    doc["template"] = in.templateId.empty() ? json("one_on_one") : json(in.templateId);
    doc["template_auto"] = true;
  }
  if (!doc.contains("duration_sec")) doc["duration_sec"] = 60;
  // "self" meetings are left out on both sides: they get no names here and matchVoices() takes
  // none from them.
  if (in.templateId != "self") matchVoices(s, userId, id, doc);
  // Comes after the title is filled in, so a default title can also point to a folder.
  suggestFolder(s, userId, doc);
  doc["status"] = "ready";
  doc["queued"] = false;
  if (valueOr(s.loadProfileDoc(userId), "wipe_audio_after_processing", false)) {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which would otherwise end the
    // function before the meeting is saved as ready.
    std::filesystem::remove_all(s.audioDir() / id, ec);
    doc["has_audio"] = false;
    doc["_audio"] = json::array();
  }
  s.saveMeeting(id, doc);
  // A team share already recorded is kept with its first sharer and time.
  if (doc.contains("_team_id") && doc["_team_id"].is_string())
    s.db.exec("INSERT OR IGNORE INTO team_meetings (team_id, meeting_id, shared_by, shared_at) VALUES (?1, ?2, ?3, ?4)",
              {doc["_team_id"].get<std::string>(), id, userId, nowMs()});
  s.logLine("meeting " + id + " is ready");
}
}  // namespace

void ServiceCore::finishAllProcessing() {
  // A deadline of 0 has passed for any current time, so the normal path below picks these meetings
  // up.
  db.exec("UPDATE meetings SET ready_at = 0 WHERE status = 'processing'");
  finishDueMeetings();
}

void ServiceCore::finishDueMeetings() {
  // Held from the query to the last save, so two threads cannot finish the same meeting twice.
  // Route handlers run under this mutex too and do not see a half-finished batch.
  std::lock_guard lock(db.mutex());
  auto due =
      db.query("SELECT id, user_id, doc FROM meetings WHERE status = 'processing' AND ready_at <= ?1", {nowMs()});
  for (const auto& row : due) finishMeeting(*this, row.text(0), row.text(1), json::parse(row.text(2)));
}

}  // namespace quorvanta::service
