// People: the list, one person's overview, changes and merging two.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// The longest a person's name is kept, in characters.
constexpr std::size_t kMaxNameChars = 100;

// A person as the lists answer it. A name stored broken by an earlier version (cut inside a
// character) reads with U+FFFD in its place, so that the list still answers with everyone.
json personJson(ServiceCore& s, const Row& row) {
  // The columns are read by position, so a caller's query must select id, name and email in that
  // order. listPeople and personOverview both do.
  json p = {{"id", row.text(0)}, {"name", validText(row.text(1))}};
  if (!row.isNull(2)) p["email"] = validText(row.text(2));
  // One count query runs for each person answered, so a long list costs as many queries.
  auto n = s.db.queryOne("SELECT COUNT(*) FROM participants WHERE person_id = ?1", {row.text(0)});
  p["meet_count"] = n ? n->integer(0) : 0;
  return p;
}

void listPeople(ServiceCore& s, Ctx& c) {
  const std::string q = lowerAscii(trimmed(c.query.count("q") ? c.query["q"] : ""));
  json list = json::array();
  for (const auto& row :
       s.db.query("SELECT id, name, email FROM people WHERE user_id = ?1 ORDER BY name COLLATE NOCASE", {c.userId})) {
    // The filter runs here and not in SQL. A person stays if the name or the e-mail contains the
    // text, and a missing e-mail counts as empty. An empty search keeps everyone.
    if (!q.empty() && lowerAscii(row.text(1)).find(q) == std::string::npos &&
        lowerAscii(row.optText(2).value_or("")).find(q) == std::string::npos)
      continue;
    list.push_back(personJson(s, row));
  }
  c.reply(json{{"people", list}});
}

void personOverview(ServiceCore& s, Ctx& c) {
  auto row = s.db.queryOne("SELECT id, name, email FROM people WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId});
  if (!row) return c.fail(404, "Person not found.");
  json meetings = json::array(), open = json::array(), done = json::array();
  std::int64_t totalSec = 0;
  for (const auto& p :
       s.db.query("SELECT meeting_id, speaker_label FROM participants WHERE person_id = ?1", {c.param(0)})) {
    // The meeting is loaded with the caller's id. One that does not load is skipped, and adds
    // neither time nor tasks.
    auto doc = s.loadMeeting(c.userId, p.text(0));
    if (!doc) continue;
    json m = {{"id", (*doc)["id"]}};
    for (const char* k : {"title", "started_at", "duration_sec"})
      if (doc->contains(k)) m[k] = (*doc)[k];
    totalSec += valueOr(*doc, "duration_sec", std::int64_t{0});
    meetings.push_back(m);
    // The label belongs to this one meeting, so it is read anew for each participants row and is
    // empty when none was set.
    const std::string label = p.optText(1).value_or("");
    for (const auto& a : itemsOf(*doc, "action_items")) {
      if (!a.is_object()) continue;
      const std::string owner = valueOr(a, "owner", std::string());
      // A task is this person's if its owner is their name, compared in lower case, or exactly
      // their speaker label in this meeting. With label "Speaker 2", the owners "anna" and
      // "Speaker 2" both match a person named Anna. Ownerless tasks are dropped first, or an empty
      // label would claim them.
      if (owner.empty() || (lowerAscii(owner) != lowerAscii(row->text(1)) && owner != label)) continue;
      json t = {{"task", valueOr(a, "task", std::string())},
                {"meeting_id", (*doc)["id"]},
                {"meeting_title", valueOr(*doc, "title", std::string())}};
      if (const json* due = presentValue(a, "due")) t["due"] = *due;
      (valueOr(a, "done", false) ? done : open).push_back(t);
    }
  }
  // Minutes are cut, not rounded: 119 seconds in total give 1. The sum is divided once at the end,
  // so parts of minutes from several meetings still add up.
  c.reply(json{{"person", personJson(s, *row)},
               {"meetings", meetings},
               {"total_minutes", totalSec / 60},
               {"open_tasks", open},
               {"done_tasks", done}});
}

void updatePerson(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!s.db.queryOne("SELECT 1 FROM people WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId}))
    return c.fail(404, "Person not found.");
  // The name is only checked here and written further down, so a refused e-mail in the same
  // request leaves the old name in place.
  if (b->contains("name")) {
    if (!(*b)["name"].is_string() || trimmed((*b)["name"].get<std::string>()).empty())
      return c.fail(400, "The name must be a non-empty text.");
  }
  // Two levels tell three cases apart: outer empty means the request has no e-mail key and nothing
  // changes, inner empty means null was sent and the address is cleared, and a value replaces it.
  std::optional<std::optional<std::string>> email;
  if (b->contains("email")) {
    const json& e = (*b)["email"];
    if (e.is_null())
      email = std::optional<std::string>();
    else if (e.is_string() && validEmail(lowerAscii(trimmed(e.get<std::string>()))))
      email = lowerAscii(trimmed(e.get<std::string>()));
    else
      return c.fail(400, "That e-mail address looks wrong.");
    // Clearing needs no check for a clash. The person's own row is excluded, so sending the
    // present address again is accepted.
    if (*email) {
      auto other = s.db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND email = ?2 AND id <> ?3",
                                 {c.userId, **email, c.param(0)});
      if (other) {
        // The other person's id goes along with the 409, which gives the client what mergePerson
        // needs as one of its two ids.
        c.reply(json{{"error", "Another person has this e-mail address."}, {"conflict_id", other->text(0)}}, 409);
        return;
      }
    }
  }
  if (b->contains("name"))
    s.db.exec("UPDATE people SET name = ?1 WHERE id = ?2",
              {cutText(trimmed((*b)["name"].get<std::string>()), kMaxNameChars), c.param(0)});
  if (email) s.db.exec("UPDATE people SET email = ?1 WHERE id = ?2", {dbText(*email), c.param(0)});
  c.reply(json::object());
}

// The person in the path disappears and the one named by "into" in the body survives.
void mergePerson(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  const std::string into = valueOr(*b, "into", std::string());
  // Both e-mails are read before anything changes, because the source row is gone by the time its
  // address is needed.
  auto from = s.db.queryOne("SELECT email FROM people WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId});
  auto target = s.db.queryOne("SELECT email FROM people WHERE id = ?1 AND user_id = ?2", {into, c.userId});
  if (!from || !target) return c.fail(404, "Person not found.");
  // Without this check the deletes below would remove the very person who should be kept.
  if (into == c.param(0)) return c.fail(400, "A person cannot be merged into themselves.");
  // Copying, deleting and moving the e-mail belong together, so they share one transaction that
  // ends with commit() below.
  Transaction tx(s.db);
  for (const auto& p :
       s.db.query("SELECT meeting_id, speaker_label FROM participants WHERE person_id = ?1", {c.param(0)})) {
    // Where the target already takes part in the meeting, a uniqueness conflict makes OR IGNORE
    // keep the target's row and its own label.
    s.db.exec("INSERT OR IGNORE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, ?3)",
              {p.text(0), into, p.isNull(1) ? DbValue(std::monostate{}) : DbValue(p.text(1))});
  }
  s.db.exec("DELETE FROM participants WHERE person_id = ?1", {c.param(0)});
  s.db.exec("DELETE FROM people WHERE id = ?1", {c.param(0)});
  // The target's own address wins; the source's is taken over only to fill a gap. It is written
  // after the source row is deleted, so the two never hold it at once.
  if (target->isNull(0) && !from->isNull(0))
    s.db.exec("UPDATE people SET email = ?1 WHERE id = ?2", {from->text(0), into});
  tx.commit();
  c.reply(json::object());
}
}  // namespace

void addPeopleRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/people", Auth::Bearer, listPeople);
  s.addRoute("GET", "/api/people/([^/]+)/overview", Auth::Bearer, personOverview);
  s.addRoute("PATCH", "/api/people/([^/]+)", Auth::Bearer, updatePerson);
  s.addRoute("POST", "/api/people/([^/]+)/merge", Auth::Bearer, mergePerson);
}

}  // namespace quorvanta::service
