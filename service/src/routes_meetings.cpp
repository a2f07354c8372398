// Meetings: the list, one meeting, its changes (names, bookmark, folder, title), deleting it or
// only the service's copy, and another processing attempt.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// Deleting a meeting and purging the service's copy (the user keeps it on the computer) both
// remove everything the service holds of it.
void removeMeeting(ServiceCore& s, Ctx& c) {
  // This load is the ownership check. The deletes below go by the meeting id alone, so they must
  // not run before it has succeeded.
  if (!s.loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
  Transaction tx(s.db);
  // Each statement takes the meeting id as its only parameter, which lets one loop run them all. A
  // new table that refers to meetings needs its own line here.
  for (const char* sql : {"DELETE FROM meetings WHERE id = ?1", "DELETE FROM participants WHERE meeting_id = ?1",
                          "DELETE FROM team_meetings WHERE meeting_id = ?1", "DELETE FROM shares WHERE meeting_id = ?1",
                          "DELETE FROM self_pins WHERE meeting_id = ?1"})
    s.db.exec(sql, {c.param(0)});
  tx.commit();
  // The recording goes after the commit, because removed files cannot be rolled back with the
  // rows. The error_code form does not throw for file system errors, and a folder that does not
  // exist is no error.
  std::error_code ec;
  std::filesystem::remove_all(s.audioDir() / c.param(0), ec);
  c.reply(json::object());
}

void listMeetings(ServiceCore& s, Ctx& c) {
  json list = json::array();
  int open = 0;
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    // Notes to oneself are left out of the list and of the open count, so an account that holds
    // nothing else still gets the first_recording tip.
    if (valueOr(doc, "template", std::string()) == "self") continue;
    list.push_back(listItem(doc, doc["_ready_at"].get<std::int64_t>()));
    // An action item without a done field counts as open; one that is not an object is not
    // counted.
    if (doc.contains("summary_json") && doc["summary_json"].contains("action_items"))
      for (const auto& a : doc["summary_json"]["action_items"])
        if (a.is_object() && !valueOr(a, "done", false)) ++open;
  }
  // The order of the pushes is the priority, since "tip" is the first entry. An account with
  // meetings and three open items gets open_tasks as its tip; with none open it gets self_space.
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
}

void getMeeting(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  c.reply(publicMeeting(*doc, (*doc)["_ready_at"].get<std::int64_t>()));
}

// The longest a speaker's name and a title are kept, in characters.
constexpr std::size_t kMaxNameChars = 100;
constexpr std::size_t kMaxTitleChars = 300;

// Fields missing from the body stay as they are. The first half only checks and collects, and the
// second half stores inside one transaction.
void updateMeeting(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  // Every change is checked before any is stored: a refused request leaves the meeting and the
  // account's people as they were.
  std::vector<std::pair<std::string, std::optional<std::string>>> names;  // label, new name (none: unnamed)
  if (b->contains("speaker_names")) {
    const json& given = (*b)["speaker_names"];
    if (!given.is_object()) return c.fail(400, "speaker_names must be an object.");
    for (auto it = given.begin(); it != given.end(); ++it) {
      // Null and a text that is blank after trimming both mean that the speaker loses the name.
      if (it.value().is_null()) {
        names.emplace_back(it.key(), std::nullopt);
      } else if (!it.value().is_string()) {
        return c.fail(400, "Speaker names must be texts.");
      } else {
        const std::string name = cutText(trimmed(it.value().get<std::string>()), kMaxNameChars);
        names.emplace_back(it.key(), name.empty() ? std::nullopt : std::optional<std::string>(name));
      }
    }
  }
  if (b->contains("bookmarked") && !(*b)["bookmarked"].is_boolean())
    return c.fail(400, "bookmarked must be true or false.");
  if (b->contains("folder_id")) {
    // Null takes the meeting out of its folder. A text must be the id of one of this user's
    // folders, and is_string is tested first because get would throw on another type.
    const json& f = (*b)["folder_id"];
    if (!f.is_null() && !(f.is_string() && s.db.queryOne("SELECT 1 FROM folders WHERE id = ?1 AND user_id = ?2",
                                                         {f.get<std::string>(), c.userId})))
      return c.fail(404, "Folder not found.");
  }
  if (b->contains("folder_suggested") && !(*b)["folder_suggested"].is_null())
    return c.fail(400, "Only null can be set here.");
  if (b->contains("title") && (!(*b)["title"].is_string() || trimmed((*b)["title"].get<std::string>()).empty()))
    return c.fail(400, "The title must be a non-empty text.");

  Transaction tx(s.db);
  if (b->contains("speaker_names")) {
    // The stored names are the starting point, so labels the request does not mention keep theirs.
    json merged = doc->contains("speaker_names") && (*doc)["speaker_names"].is_object() ? (*doc)["speaker_names"]
                                                                                        : json::object();
    json autoLabels =
        doc->contains("auto_labels") && (*doc)["auto_labels"].is_array() ? (*doc)["auto_labels"] : json::array();
    // The clean-up of people waits until every label is done. If Speaker 1 goes from Ann to Bob
    // and Speaker 2 from Bob to Ann, Ann has no speaker for a moment; deleting her then would lose
    // her id.
    std::vector<std::string> named;  // the people the speakers were before
    for (const auto& [label, name] : names) {
      // The old person ids must be read before the next statement deletes the rows that hold them.
      for (const auto& row : s.db.query("SELECT person_id FROM participants WHERE meeting_id = ?1 AND speaker_label = ?2",
                                        {c.param(0), label}))
        named.push_back(row.text(0));
      s.db.exec("DELETE FROM participants WHERE meeting_id = ?1 AND speaker_label = ?2", {c.param(0), label});
      if (!name) {
        merged.erase(label);
      } else {
        merged[label] = *name;
        // The named speaker becomes (or is matched to) a person of the account.
        auto person =
            s.db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE", {c.userId, *name});
        // A person inserted for one label is found again for the next: naming two speakers "Ann"
        // and "ann" makes one row in people, not two.
        std::string pid = person ? person->text(0) : randomId("p_", 12);
        if (!person)
          s.db.exec("INSERT INTO people (id, user_id, name, email, created_at) VALUES (?1, ?2, ?3, NULL, ?4)",
                    {pid, c.userId, *name, nowMs()});
        s.db.exec("INSERT OR REPLACE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, ?3)",
                  {c.param(0), pid, label});
      }
      // A label that was named or cleared by hand no longer counts as labelled automatically.
      json kept = json::array();
      for (const auto& l : autoLabels)
        if (l != label) kept.push_back(l);
      autoLabels = kept;
    }
    // A person who was only a speaker's earlier name goes with it: one no meeting names any more
    // and who was given nothing else (an e-mail address) is no one the user knows.
    for (const auto& pid : named)
      s.db.exec("DELETE FROM people WHERE id = ?1 AND user_id = ?2 AND email IS NULL AND "
                "NOT EXISTS (SELECT 1 FROM participants WHERE person_id = ?1)",
                {pid, c.userId});
    (*doc)["speaker_names"] = merged;
    (*doc)["auto_labels"] = autoLabels;
    // The user has decided about these labels, so what was suggested for them is dropped;
    // suggestions for other labels stay.
    if (doc->contains("voice_suggestions") && (*doc)["voice_suggestions"].is_object())
      for (const auto& [label, name] : names) (*doc)["voice_suggestions"].erase(label);
  }
  if (b->contains("bookmarked")) (*doc)["bookmarked"] = (*b)["bookmarked"];
  if (b->contains("folder_id")) {
    (*doc)["folder_id"] = (*b)["folder_id"];
    (*doc)["folder_auto"] = false;
    // Filing the meeting settles the open suggestion. Taking it out of its folder leaves the
    // suggestion standing.
    if (!(*b)["folder_id"].is_null()) (*doc)["folder_suggested"] = nullptr;
  }
  if (b->contains("folder_suggested")) (*doc)["folder_suggested"] = nullptr;
  if (b->contains("title")) (*doc)["title"] = cutText(trimmed((*b)["title"].get<std::string>()), kMaxTitleChars);
  s.saveMeeting(c.param(0), *doc);
  tx.commit();
  c.reply(json::object());
}

void retryMeeting(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  if (valueOr(*doc, "status", "") == "ready")
    return c.fail(409, "This meeting is processed already.");  // reprocessing would drop the user's edits
  // Another attempt needs the recording; without it the meeting would be set to processing with
  // nothing to work on.
  if (!valueOr(*doc, "has_audio", false)) return c.fail(409, "The recording is no longer stored.");
  (*doc)["status"] = "processing";
  // The error of the failed attempt must not show beside the new processing status.
  doc->erase("error");
  (*doc)["processing_started_at"] = isoUtc(nowMs());
  s.saveMeeting(c.param(0), *doc);
  // ready_at is a column of the row, set apart from the document. With a delay of 5000 ms, a retry
  // at 100000 gives 105000.
  s.db.exec("UPDATE meetings SET ready_at = ?1 WHERE id = ?2", {nowMs() + s.processingDelayMs.load(), c.param(0)});
  c.reply(json::object());
}
}  // namespace

void addMeetingRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/meetings", Auth::Bearer, listMeetings);
  s.addRoute("GET", kMeetingPath, Auth::Bearer, getMeeting);
  s.addRoute("PATCH", kMeetingPath, Auth::Bearer, updateMeeting);
  s.addRoute("POST", kMeetingPath + "/retry", Auth::Bearer, retryMeeting);
  s.addRoute("DELETE", kMeetingPath, Auth::Bearer, removeMeeting);
  // This route shares its handler with DELETE, so a change to removeMeeting affects both.
  s.addRoute("POST", kMeetingPath + "/purge-cloud", Auth::Bearer, removeMeeting);
}

}  // namespace quorvanta::service
