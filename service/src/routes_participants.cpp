// A meeting's participants: the list, adding a person (new or known) and removing one.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
void listParticipants(ServiceCore& s, Ctx& c) {
  // loadMeeting is asked with the caller's id, and a miss ends the request here. The query below
  // filters by meeting id alone, so this check has to come first.
  if (!s.loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
  json list = json::array();
  // The subquery counts the person's rows over their meetings, this one included, so meet_count is
  // at least 1 here.
  for (const auto& row :
       s.db.query("SELECT p.id, p.name, p.email, pa.speaker_label, "
                  "(SELECT COUNT(*) FROM participants x WHERE x.person_id = p.id) "
                  "FROM participants pa JOIN people p ON p.id = pa.person_id WHERE pa.meeting_id = ?1 ORDER BY p.name",
                  {c.param(0)})) {
    // A name stored broken by an earlier version reads with U+FFFD in its place.
    json person = {{"id", row.text(0)}, {"name", validText(row.text(1))}, {"meet_count", row.integer(4)}};
    // A null e-mail or label leaves its key out of the answer instead of sending null.
    if (!row.isNull(2)) person["email"] = validText(row.text(2));
    json p = {{"person", person}};
    if (!row.isNull(3)) p["speaker_label"] = validText(row.text(3));
    list.push_back(p);
  }
  c.reply(json{{"participants", list}});
}

void addParticipant(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!s.loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
  std::string pid;
  // A string person_id wins over a name. If it has another type, the request falls through to the
  // name branch.
  if (b->contains("person_id") && (*b)["person_id"].is_string()) {
    pid = (*b)["person_id"];
    if (!s.db.queryOne("SELECT 1 FROM people WHERE id = ?1 AND user_id = ?2", {pid, c.userId}))
      return c.fail(404, "Person not found.");
  } else if (b->contains("name") && (*b)["name"].is_string() && !trimmed((*b)["name"].get<std::string>()).empty()) {
    // The name is cut before the lookup, so a longer name sent twice is compared in its stored
    // form and finds the same person.
    std::string name = cutText(trimmed((*b)["name"].get<std::string>()), 100);
    // SQLite's NOCASE folds ASCII letters only: "ANNA" finds "Anna", but "ÄNNE" does not find
    // "änne".
    auto row = s.db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE", {c.userId, name});
    pid = row ? row->text(0) : randomId("p_", 12);
    if (!row)
      s.db.exec("INSERT INTO people (id, user_id, name, email, created_at) VALUES (?1, ?2, ?3, NULL, ?4)",
                {pid, c.userId, name, nowMs()});
  } else {
    return c.fail(400, "A person id or a name is required.");
  }
  // OR IGNORE skips a row that would break a uniqueness constraint, and the answer still names the
  // person.
  s.db.exec("INSERT OR IGNORE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, NULL)",
            {c.param(0), pid});
  c.reply(json{{"person_id", pid}});
}

void removeParticipant(ServiceCore& s, Ctx& c) {
  if (!s.loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
  // This removes the link to the meeting; the row in people stays.
  if (s.db.exec("DELETE FROM participants WHERE meeting_id = ?1 AND person_id = ?2", {c.param(0), c.param(1)}) == 0)
    return c.fail(404, "Not a participant.");
  c.reply(json::object());
}
}  // namespace

// The handlers read the meeting from param(0), so the extra group in the DELETE path arrives as
// param(1), the person.
void addParticipantRoutes(ServiceCore& s) {
  s.addRoute("GET", kMeetingPath + "/participants", Auth::Bearer, listParticipants);
  s.addRoute("POST", kMeetingPath + "/participants", Auth::Bearer, addParticipant);
  s.addRoute("DELETE", kMeetingPath + "/participants/([^/]+)", Auth::Bearer, removeParticipant);
}

}  // namespace quorvanta::service
