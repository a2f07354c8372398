// Operations across meetings: folders, people, tasks, the self space, teams, search,
// statistics, questions, briefs, the glossary, the letterhead, campaign taps and the exports.
#include <cmath>
#include <ctime>
#include <fstream>
#include <set>

#include "minutes.h"
#include "multipart.h"

namespace quorvanta::service {

namespace {

// Day 0 of the epoch was a Thursday, so 3 is added to bring the change of index to Monday. Sunday,
// day 3, gives 6 / 7 = 0 and Monday, day 4, gives 7 / 7 = 1. The days are UTC days.
std::int64_t weekIndex(std::int64_t ms) { return (ms / 86400000LL + 3) / 7; }  // weeks start on Monday

// Falls through from started_at to created_at when the first is missing, no text or cannot be
// parsed. The result is 0 when neither gives a time.
std::int64_t startedMs(const json& doc) {
  if (doc.contains("started_at") && doc["started_at"].is_string())
    if (auto ms = parseIsoMs(doc["started_at"].get<std::string>())) return *ms;
  if (doc.contains("created_at") && doc["created_at"].is_string())
    if (auto ms = parseIsoMs(doc["created_at"].get<std::string>())) return *ms;
  return 0;
}

// Cuts out the match with up to 40 bytes before it and 60 after. A match of 5 bytes at 100 in a
// text of 300 gives bytes 60 to 165, with an ellipsis at both ends; an end that reaches the text's
// own gets none.
std::string snippetAround(const std::string& text, std::size_t at, std::size_t len) {
  // The test against 0 keeps the unsigned subtraction from wrapping. The start then moves left
  // over UTF-8 continuation bytes (10xxxxxx), so that no character is cut in half.
  std::size_t from = at > 40 ? at - 40 : 0;
  while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xc0) == 0x80) --from;
  // The end moves right for the same reason, until it stands before a byte that begins a
  // character.
  std::size_t to = std::min(text.size(), at + len + 60);
  while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xc0) == 0x80) ++to;
  return (from > 0 ? "\u2026" : "") + text.substr(from, to - from) + (to < text.size() ? "\u2026" : "");
}

// Returns a reference, so callers must keep doc alive while they use it. The empty list is static
// for that reason: it outlives the call, and callers can loop over the result without checking
// that the minutes exist.
const json& itemsOf(const json& doc, const char* key) {
  static const json empty = json::array();
  if (!doc.contains("summary_json") || !doc["summary_json"].is_object()) return empty;
  const auto& m = doc["summary_json"];
  if (!m.contains(key) || !m[key].is_array()) return empty;
  return m[key];
}

// A join code: eight characters without the easily confused ones.
std::string joinCode() {
  static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string raw = randomId("", 8);
  std::string out;
  // A digit counts as 0 to 9 and a lowercase letter as 10 and up, and the remainder by 32 keeps
  // the index inside the table. '0' gives A, 'a' gives index 10, which is L, and 'w' is 32 and
  // wraps round to A.
  for (char c : raw)
    out.push_back(alphabet[(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10) % 32]);
  return out;
}
}  // namespace

// Registers one lambda for each route. They run later, when a request comes, so the helpers
// defined here as locals (personJson, memberRole, teamSummary, displayName) are captured by copy;
// a reference to them would dangle once this method returns. Capturing this requires the object to
// outlive the routes.
void Service::Impl::addOtherRoutes() {
  // ---- folders ----
  addRoute("GET", "/api/folders", Auth::Bearer, [this](Ctx& c) {
    json list = json::array();
    // The id as second key gives names that are equal but for their case a fixed order.
    for (const auto& row :
         db.query("SELECT id, name FROM folders WHERE user_id = ?1 ORDER BY name COLLATE NOCASE, id", {c.userId}))
      list.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
    c.reply(json{{"folders", list}});
  });
  addRoute("POST", "/api/folders", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    std::string name = trimmed(b->value("name", std::string()));
    if (name.empty() || name.size() > 60) return c.fail(400, "A folder needs a name of up to 60 characters.");
    // Names are compared without regard to the case of ASCII letters, and only among this user's
    // folders.
    if (db.queryOne("SELECT 1 FROM folders WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE", {c.userId, name}))
      return c.fail(409, "A folder with that name exists already.");
    std::string id = randomId("f_", 12);
    db.exec("INSERT INTO folders (id, user_id, name, created_at) VALUES (?1, ?2, ?3, ?4)",
            {id, c.userId, name, nowMs()});
    c.reply(json{{"folder", {{"id", id}, {"name", name}}}});
  });
  addRoute("PATCH", "/api/folders/([^/]+)", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    std::string name = trimmed(b->value("name", std::string()));
    if (name.empty() || name.size() > 60) return c.fail(400, "A folder needs a name of up to 60 characters.");
    // No row changes both when the folder does not exist and when it belongs to another account,
    // so both get the same 404.
    if (db.exec("UPDATE folders SET name = ?1 WHERE id = ?2 AND user_id = ?3", {name, c.param(0), c.userId}) == 0)
      return c.fail(404, "Folder not found.");
    c.reply(json::object());
  });
  addRoute("DELETE", "/api/folders/([^/]+)", Auth::Bearer, [this](Ctx& c) {
    // Deleting the folder and clearing the references to it belong to one transaction; otherwise a
    // failure half way could leave meetings pointing to a folder that is gone.
    Transaction tx(db);
    if (db.exec("DELETE FROM folders WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId}) == 0)
      return c.fail(404, "Folder not found.");
    for (auto doc : listMeetingDocs(c.userId)) {
      bool changed = false;
      // The default null is never equal to the id's text, so meetings without a folder pass
      // through unchanged.
      if (doc.value("folder_id", json()) == json(c.param(0))) {
        doc["folder_id"] = nullptr;
        changed = true;
      }
      if (doc.value("folder_suggested", json()) == json(c.param(0))) {
        doc["folder_suggested"] = nullptr;
        changed = true;
      }
      // Only meetings that referred to the folder are written back.
      if (changed) saveMeeting(doc["id"], doc);
    }
    tx.commit();
    c.reply(json::object());
  });

  // ---- people ----
  auto personJson = [this](const Row& row) {
    // The row must hold id, name and e-mail in this order, as the two queries that feed it select
    // them. The email key is left out when the person has none, and the meeting count takes one
    // more query for each person.
    json p = {{"id", row.text(0)}, {"name", row.text(1)}};
    if (!row.isNull(2)) p["email"] = row.text(2);
    auto n = db.queryOne("SELECT COUNT(*) FROM participants WHERE person_id = ?1", {row.text(0)});
    p["meet_count"] = n ? n->integer(0) : 0;
    return p;
  };
  addRoute("GET", "/api/people", Auth::Bearer, [this, personJson](Ctx& c) {
    const std::string q = lowerAscii(trimmed(c.query.count("q") ? c.query["q"] : ""));
    json list = json::array();
    for (const auto& row :
         db.query("SELECT id, name, email FROM people WHERE user_id = ?1 ORDER BY name COLLATE NOCASE", {c.userId})) {
      // An empty q lists everyone. Otherwise q must occur somewhere in the name or the address,
      // ASCII case aside; a person without an address is matched by name alone.
      if (!q.empty() && lowerAscii(row.text(1)).find(q) == std::string::npos &&
          lowerAscii(row.optText(2).value_or("")).find(q) == std::string::npos)
        continue;
      list.push_back(personJson(row));
    }
    c.reply(json{{"people", list}});
  });
  addRoute("GET", "/api/people/([^/]+)/overview", Auth::Bearer, [this, personJson](Ctx& c) {
    // The user id is checked here, which lets the participants query below go by the person's id
    // alone.
    auto row = db.queryOne("SELECT id, name, email FROM people WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId});
    if (!row) return c.fail(404, "Person not found.");
    json meetings = json::array(), open = json::array(), done = json::array();
    std::int64_t totalSec = 0;
    for (const auto& p :
         db.query("SELECT meeting_id, speaker_label FROM participants WHERE person_id = ?1", {c.param(0)})) {
      auto doc = loadMeeting(c.userId, p.text(0));
      // A participant row whose meeting does not load for this user adds nothing to the list, the
      // time or the tasks.
      if (!doc) continue;
      json m = {{"id", (*doc)["id"]}};
      for (const char* k : {"title", "started_at", "duration_sec"})
        if (doc->contains(k)) m[k] = (*doc)[k];
      // The seconds are added up first and divided once at the end: two meetings of 90 seconds
      // make 3 minutes, where dividing each would make 2.
      totalSec += doc->value("duration_sec", std::int64_t{0});
      meetings.push_back(m);
      const std::string label = p.optText(1).value_or("");
      for (const auto& a : itemsOf(*doc, "action_items")) {
        if (!a.is_object()) continue;
        const std::string owner = a.value("owner", std::string());
        // A task belongs to the person if its owner is their name, ASCII case aside, or exactly
        // the label they have in this meeting. The empty owner is ruled out first, since it would
        // otherwise equal the empty label of a participant without one.
        if (owner.empty() || (lowerAscii(owner) != lowerAscii(row->text(1)) && owner != label)) continue;
        json t = {{"task", a.value("task", std::string())},
                  {"meeting_id", (*doc)["id"]},
                  {"meeting_title", doc->value("title", std::string())}};
        if (a.contains("due")) t["due"] = a["due"];
        (a.value("done", false) ? done : open).push_back(t);
      }
    }
    c.reply(json{{"person", personJson(*row)},
                 {"meetings", meetings},
                 {"total_minutes", totalSec / 60},
                 {"open_tasks", open},
                 {"done_tasks", done}});
  });
  addRoute("PATCH", "/api/people/([^/]+)", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    // The updates further down go by the id alone, so this check has to stay before them.
    if (!db.queryOne("SELECT 1 FROM people WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId}))
      return c.fail(404, "Person not found.");
    if (b->contains("name")) {
      if (!(*b)["name"].is_string() || trimmed((*b)["name"].get<std::string>()).empty())
        return c.fail(400, "The name must be a non-empty text.");
    }
    // The outer optional says whether an address was sent, the inner one whether there is one. No
    // email key changes nothing, null clears the address and a text sets it.
    std::optional<std::optional<std::string>> email;
    if (b->contains("email")) {
      const json& e = (*b)["email"];
      if (e.is_null())
        email = std::optional<std::string>();
      else if (e.is_string() && validEmail(lowerAscii(trimmed(e.get<std::string>()))))
        email = lowerAscii(trimmed(e.get<std::string>()));
      else
        return c.fail(400, "That e-mail address looks wrong.");
      // email is set on every path that gets here, so *email is the inner optional: true for an
      // address, false for null.
      if (*email) {
        // The person's own row is left out of the search, so sending the address they already have
        // is no conflict. The 409 carries the other person's id, which a client can pass on to the
        // merge route.
        auto other = db.queryOne("SELECT id FROM people WHERE user_id = ?1 AND email = ?2 AND id <> ?3",
                                 {c.userId, **email, c.param(0)});
        if (other) {
          c.reply(json{{"error", "Another person has this e-mail address."}, {"conflict_id", other->text(0)}}, 409);
          return;
        }
      }
    }
    // The writes come after all the checks, so a refused address leaves the name as it was too.
    if (b->contains("name"))
      db.exec("UPDATE people SET name = ?1 WHERE id = ?2",
              {trimmed((*b)["name"].get<std::string>()).substr(0, 100), c.param(0)});
    if (email) db.exec("UPDATE people SET email = ?1 WHERE id = ?2", {dbText(*email), c.param(0)});
    c.reply(json::object());
  });
  addRoute("POST", "/api/people/([^/]+)/merge", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    const std::string into = b->value("into", std::string());
    // Both people are looked up with the user id; the statements in the transaction go by person
    // id alone and rely on that.
    auto from = db.queryOne("SELECT email FROM people WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId});
    auto target = db.queryOne("SELECT email FROM people WHERE id = ?1 AND user_id = ?2", {into, c.userId});
    if (!from || !target) return c.fail(404, "Person not found.");
    // Merging someone into themselves would reach the two deletes below and remove the person
    // altogether.
    if (into == c.param(0)) return c.fail(400, "A person cannot be merged into themselves.");
    Transaction tx(db);
    // The participations are copied to the target before the originals are deleted. OR IGNORE
    // passes over a row that would collide with one the target already has, and a missing label
    // stays NULL.
    for (const auto& p :
         db.query("SELECT meeting_id, speaker_label FROM participants WHERE person_id = ?1", {c.param(0)})) {
      db.exec("INSERT OR IGNORE INTO participants (meeting_id, person_id, speaker_label) VALUES (?1, ?2, ?3)",
              {p.text(0), into, p.isNull(1) ? DbValue(std::monostate{}) : DbValue(p.text(1))});
    }
    db.exec("DELETE FROM participants WHERE person_id = ?1", {c.param(0)});
    db.exec("DELETE FROM people WHERE id = ?1", {c.param(0)});
    // The target's own address wins, and the other one moves over only where the target has none.
    // This runs after the delete, so the address is never on two rows.
    if (target->isNull(0) && !from->isNull(0))
      db.exec("UPDATE people SET email = ?1 WHERE id = ?2", {from->text(0), into});
    tx.commit();
    c.reply(json::object());
  });

  // ---- tasks and the self space ----
  addRoute("GET", "/api/tasks", Auth::Bearer, [this](Ctx& c) {
    json list = json::array();
    for (const auto& doc : listMeetingDocs(c.userId)) {
      // Only finished meetings count, and notes to oneself are left to the self route.
      if (doc.value("status", "") != "ready" || doc.value("template", std::string()) == "self") continue;
      const json names =
          doc.contains("speaker_names") && doc["speaker_names"].is_object() ? doc["speaker_names"] : json::object();
      const auto& items = itemsOf(doc, "action_items");
      // idx is the place in the stored list, with items that are not objects counted though not
      // shown. An edit by index therefore reaches the right item.
      for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& a = items[i];
        if (!a.is_object()) continue;
        json t = {{"meeting_id", doc["id"]},
                  {"idx", i},
                  {"task", a.value("task", std::string())},
                  {"done", a.value("done", false)}};
        std::string owner = a.value("owner", std::string("Unassigned"));
        // rfind with position 0 tests only the beginning of the text. "Speaker 2" with the stored
        // name Ann gives owner Ann and owner_generic false; without a name it gives "Speaker 2"
        // and true; "Unassigned" gives false.
        const bool label = owner.rfind("Speaker ", 0) == 0;
        if (label && names.contains(owner) && names[owner].is_string())
          t["owner"] = names[owner];
        else
          t["owner"] = owner;
        t["owner_generic"] = label && !(names.contains(owner) && names[owner].is_string());
        // due and due_date are copied only when the item has them, so a client must be ready for
        // their absence.
        for (const char* k : {"due", "due_date"})
          if (a.contains(k)) t[k] = a[k];
        if (doc.contains("title")) t["meeting_title"] = doc["title"];
        if (doc.contains("started_at")) t["started_at"] = doc["started_at"];
        list.push_back(t);
      }
    }
    c.reply(json{{"tasks", list}});
  });
  addRoute("GET", "/api/self", Auth::Bearer, [this](Ctx& c) {
    // The pins are read once into a set of keys in the form meeting|list|index, which spares a
    // query for each item. The same form is built again below for the lookup, so the two must
    // change together.
    std::set<std::string> pins;
    for (const auto& row : db.query("SELECT meeting_id, list, idx FROM self_pins WHERE user_id = ?1", {c.userId}))
      pins.insert(row.text(0) + "|" + row.text(1) + "|" + row.text(2));
    json out = {{"processing", 0},        {"todos", json::array()},     {"reminders", json::array()},
                {"ideas", json::array()}, {"decisions", json::array()}, {"talks", json::array()}};
    int processing = 0;
    for (const auto& doc : listMeetingDocs(c.userId)) {
      if (doc.value("template", std::string()) != "self") continue;
      // A note still in processing is only counted; it has no entry under talks or in the
      // sections.
      if (doc.value("status", "") == "processing") {
        ++processing;
        continue;
      }
      const std::string id = doc["id"];
      json talk = {{"id", id}};
      if (doc.contains("title")) talk["title"] = doc["title"];
      if (doc.contains("started_at")) talk["started_at"] = doc["started_at"];
      if (doc.contains("summary_json") && doc["summary_json"].contains("summary"))
        talk["summary"] = doc["summary_json"]["summary"];
      out["talks"].push_back(talk);
      const std::pair<const char*, const char*> sections[] = {
          {"action_items", "todos"}, {"follow_ups", "reminders"}, {"key_points", "ideas"}, {"decisions", "decisions"}};
      for (const auto& [list, section] : sections) {
        const auto& items = itemsOf(doc, list);
        for (std::size_t i = 0; i < items.size(); ++i) {
          json item = {{"meeting_id", id}, {"idx", i}};
          // Action items that are objects give task and done. Everything else gives text, and an
          // item that is no text is written out as JSON so that the field is a text in each case.
          if (std::string(list) == "action_items" && items[i].is_object()) {
            item["task"] = items[i].value("task", std::string());
            item["done"] = items[i].value("done", false);
            for (const char* k : {"due", "due_date"})
              if (items[i].contains(k)) item[k] = items[i][k];
          } else {
            item["text"] = items[i].is_string() ? items[i] : json(items[i].dump());
          }
          item["pinned"] = pins.count(id + "|" + list + "|" + std::to_string(i)) > 0;
          if (doc.contains("started_at")) item["started_at"] = doc["started_at"];
          out[section].push_back(item);
        }
      }
    }
    out["processing"] = processing;
    c.reply(out);
  });
  addRoute("POST", "/api/self/pin", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    const std::string meetingId = b->value("meeting_id", std::string()), list = b->value("list", std::string());
    // The list goes by its stored name, not by the section name of the self reply: a to-do is
    // pinned as action_items. With another name the lookup in the self route would not find it.
    if (list != "action_items" && list != "follow_ups" && list != "key_points" && list != "decisions")
      return c.fail(400, "Unknown list.");
    if (!b->contains("idx") || !(*b)["idx"].is_number_integer() || !b->contains("on") || !(*b)["on"].is_boolean())
      return c.fail(400, "idx and on are required.");
    // Pins can be set only on the user's own meetings.
    if (!loadMeeting(c.userId, meetingId)) return c.fail(404, "Meeting not found.");
    const std::int64_t idx = (*b)["idx"];
    // Taking off a pin that is not there deletes no row and still succeeds.
    if ((*b)["on"].get<bool>())
      db.exec(
          "INSERT OR REPLACE INTO self_pins (user_id, meeting_id, list, idx, text, created_at) VALUES (?1, ?2, ?3, ?4, "
          "?5, ?6)",
          {c.userId, meetingId, list, idx, b->value("text", std::string()), nowMs()});
    else
      db.exec("DELETE FROM self_pins WHERE user_id = ?1 AND meeting_id = ?2 AND list = ?3 AND idx = ?4",
              {c.userId, meetingId, list, idx});
    c.reply(json::object());
  });

  // ---- teams ----
  auto memberRole = [this](const std::string& team, const std::string& user) -> std::optional<std::string> {
    auto row = db.queryOne("SELECT role FROM team_members WHERE team_id = ?1 AND user_id = ?2", {team, user});
    if (!row) return std::nullopt;
    return row->text(0);
  };
  // The role is passed in, because each caller already knows it. The name, code and counts are
  // read afresh, so a caller that has just added a member must do so before calling this.
  auto teamSummary = [this](const std::string& team, const std::string& role) {
    auto row = db.queryOne("SELECT name, join_code FROM teams WHERE id = ?1", {team});
    auto members = db.queryOne("SELECT COUNT(*) FROM team_members WHERE team_id = ?1", {team});
    auto meetings = db.queryOne("SELECT COUNT(*) FROM team_meetings WHERE team_id = ?1", {team});
    return json{{"id", team},
                {"name", row ? row->text(0) : ""},
                {"join_code", row ? row->text(1) : ""},
                {"member_count", members ? members->integer(0) : 0},
                {"meeting_count", meetings ? meetings->integer(0) : 0},
                {"role", role}};
  };
  // The name chosen in the profile comes first, then the e-mail address of the account, then
  // "Someone".
  auto displayName = [this](const std::string& user) {
    auto row = db.queryOne("SELECT email FROM users WHERE id = ?1", {user});
    json profile = loadProfileDoc(user);
    if (profile["display_name"].is_string()) return profile["display_name"].get<std::string>();
    if (row && !row->isNull(0)) return row->text(0);
    return std::string("Someone");
  };
  addRoute("GET", "/api/teams", Auth::Bearer, [this, teamSummary](Ctx& c) {
    json list = json::array();
    // The join brings in the team's name for sorting; the role comes from the user's own
    // membership row.
    for (const auto& row : db.query("SELECT m.team_id, m.role FROM team_members m JOIN teams t ON t.id = m.team_id "
                                    "WHERE m.user_id = ?1 ORDER BY t.name COLLATE NOCASE",
                                    {c.userId}))
      list.push_back(teamSummary(row.text(0), row.text(1)));
    c.reply(json{{"teams", list}});
  });
  addRoute("POST", "/api/teams", Auth::Bearer, [this, teamSummary](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    std::string name = trimmed(b->value("name", std::string()));
    if (name.empty() || name.size() > 80) return c.fail(400, "A team needs a name of up to 80 characters.");
    std::string id = randomId("t_", 12);
    Transaction tx(db);
    std::string code;
    // Draws codes until one is free, inside the transaction that also stores it. Joining finds a
    // team by its code alone, so two teams must not share one.
    do code = joinCode();
    while (db.queryOne("SELECT 1 FROM teams WHERE join_code = ?1", {code}));
    db.exec("INSERT INTO teams (id, name, join_code, owner_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
            {id, name, code, c.userId, nowMs()});
    // The owner also gets a membership row. memberRole reads only team_members, so without it the
    // owner would be told that the team does not exist.
    db.exec("INSERT INTO team_members (team_id, user_id, role, joined_at) VALUES (?1, ?2, 'owner', ?3)",
            {id, c.userId, nowMs()});
    tx.commit();
    c.reply(teamSummary(id, "owner"));
  });
  addRoute("POST", "/api/teams/join", Auth::Bearer, [this, teamSummary, memberRole](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    std::string code;
    // Spaces, hyphens and the like are dropped and the letters raised, so "abcd-2345" becomes
    // "ABCD2345", the form in which codes are stored.
    for (unsigned char ch : b->value("code", std::string()))
      if (std::isalnum(ch)) code.push_back(static_cast<char>(std::toupper(ch)));
    auto team = db.queryOne("SELECT id FROM teams WHERE join_code = ?1", {code});
    if (code.empty() || !team) return c.fail(404, "No team has that code.");
    // Joining a team twice adds no second row and keeps the role: an owner who enters the team's
    // own code is still told "owner".
    auto role = memberRole(team->text(0), c.userId);
    if (!role)
      db.exec("INSERT INTO team_members (team_id, user_id, role, joined_at) VALUES (?1, ?2, 'member', ?3)",
              {team->text(0), c.userId, nowMs()});
    c.reply(teamSummary(team->text(0), role.value_or("member")));
  });
  addRoute("GET", "/api/teams/([^/]+)", Auth::Bearer, [this, memberRole, displayName](Ctx& c) {
    auto role = memberRole(c.param(0), c.userId);
    if (!role) return c.fail(404, "Team not found.");
    auto team = db.queryOne("SELECT name, join_code FROM teams WHERE id = ?1", {c.param(0)});
    json meetings = json::array(), members = json::array();
    for (const auto& row :
         db.query("SELECT meeting_id, shared_by FROM team_meetings WHERE team_id = ?1 ORDER BY shared_at DESC",
                  {c.param(0)})) {
      // The meetings belong to whoever shared them, so they are loaded without regard to the
      // owner; the membership check above is what permits it. A shared meeting that no longer
      // loads is left out.
      auto doc = loadMeetingAnyOwner(row.text(0));
      if (!doc) continue;
      json m = {{"meeting_id", row.text(0)}, {"shared_by", displayName(row.text(1))}};
      for (const char* k : {"title", "started_at"})
        if (doc->contains(k)) m[k] = (*doc)[k];
      meetings.push_back(m);
    }
    for (const auto& row :
         db.query("SELECT user_id, role FROM team_members WHERE team_id = ?1 ORDER BY joined_at", {c.param(0)}))
      members.push_back({{"name", displayName(row.text(0))}, {"role", row.text(1)}});
    c.reply(json{{"id", c.param(0)},
                 {"name", team->text(0)},
                 {"is_owner", *role == "owner"},
                 {"join_code", team->text(1)},
                 {"meetings", meetings},
                 {"members", members}});
  });
  addRoute("DELETE", "/api/teams/([^/]+)", Auth::Bearer, [this, memberRole](Ctx& c) {
    auto role = memberRole(c.param(0), c.userId);
    if (!role) return c.fail(404, "Team not found.");
    // Members who are not the owner get 403, since they know the team exists; outsiders have been
    // given 404 above.
    if (*role != "owner") return c.fail(403, "Only the owner can delete the team.");
    // The shares, the memberships and the team go together. The meetings themselves are not
    // touched and stay with the people who shared them.
    Transaction tx(db);
    db.exec("DELETE FROM team_meetings WHERE team_id = ?1", {c.param(0)});
    db.exec("DELETE FROM team_members WHERE team_id = ?1", {c.param(0)});
    db.exec("DELETE FROM teams WHERE id = ?1", {c.param(0)});
    tx.commit();
    c.reply(json::object());
  });
  addRoute("POST", "/api/teams/([^/]+)/leave", Auth::Bearer, [this, memberRole](Ctx& c) {
    auto role = memberRole(c.param(0), c.userId);
    if (!role) return c.fail(404, "Team not found.");
    // Only an owner may delete a team, so one whose owner had left could no longer be deleted by
    // anyone.
    if (*role == "owner") return c.fail(409, "The owner cannot leave the team; delete it instead.");
    db.exec("DELETE FROM team_members WHERE team_id = ?1 AND user_id = ?2", {c.param(0), c.userId});
    c.reply(json::object());
  });
  addRoute("GET", "/api/teams/([^/]+)/tasks", Auth::Bearer, [this, memberRole](Ctx& c) {
    if (!memberRole(c.param(0), c.userId)) return c.fail(404, "Team not found.");
    json list = json::array();
    for (const auto& row :
         db.query("SELECT meeting_id FROM team_meetings WHERE team_id = ?1 ORDER BY shared_at DESC", {c.param(0)})) {
      auto doc = loadMeetingAnyOwner(row.text(0));
      if (!doc) continue;
      const json names = doc->contains("speaker_names") && (*doc)["speaker_names"].is_object() ? (*doc)["speaker_names"]
                                                                                               : json::object();
      const auto& items = itemsOf(*doc, "action_items");
      for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& a = items[i];
        // Unlike the user's own task list, this one leaves out what is done. i still counts the
        // skipped items, so idx remains the place in the stored list.
        if (!a.is_object() || a.value("done", false)) continue;
        std::string owner = a.value("owner", std::string("Unassigned"));
        // A label such as "Speaker 1" is replaced by the name stored for it in this meeting; an
        // owner without an entry is shown as it is.
        if (names.contains(owner) && names[owner].is_string()) owner = names[owner];
        json t = {{"task", a.value("task", std::string())},
                  {"done", false},
                  {"owner", owner},
                  {"meeting_id", row.text(0)},
                  {"idx", i},
                  {"meeting_title", doc->value("title", std::string())}};
        if (a.contains("due")) t["due"] = a["due"];
        list.push_back(t);
      }
    }
    c.reply(json{{"tasks", list}});
  });
  addRoute("POST", "/api/teams/([^/]+)/meetings", Auth::Bearer, [this, memberRole](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!memberRole(c.param(0), c.userId)) return c.fail(404, "Team not found.");
    // Loading with the user's id means that members can share only meetings of their own.
    auto doc = loadMeeting(c.userId, b->value("meeting_id", std::string()));
    if (!doc) return c.fail(404, "Meeting not found.");
    if (doc->value("status", "") != "ready") return c.fail(409, "Only finished meetings can be shared.");
    // Sharing is a row that links team and meeting, not a copy, so later changes to the meeting
    // show in the team as well.
    db.exec("INSERT OR IGNORE INTO team_meetings (team_id, meeting_id, shared_by, shared_at) VALUES (?1, ?2, ?3, ?4)",
            {c.param(0), (*doc)["id"].get<std::string>(), c.userId, nowMs()});
    c.reply(json::object());
  });
  addRoute("GET", "/api/teams/([^/]+)/meetings/([^/]+)", Auth::Bearer, [this, memberRole](Ctx& c) {
    if (!memberRole(c.param(0), c.userId)) return c.fail(404, "Team not found.");
    // This row is what opens the meeting to the team. loadMeetingAnyOwner is given no user, so
    // both checks must come before it; without them any id would do.
    if (!db.queryOne("SELECT 1 FROM team_meetings WHERE team_id = ?1 AND meeting_id = ?2", {c.param(0), c.param(1)}))
      return c.fail(404, "Meeting not found.");
    auto doc = loadMeetingAnyOwner(c.param(1));
    if (!doc) return c.fail(404, "Meeting not found.");
    json out = {{"id", c.param(1)}};
    // Only the fields named here go to the team. Others, such as the owner's folder or bookmark,
    // are not passed on.
    for (const char* k : {"title", "started_at", "duration_sec", "summary_json", "transcript_json", "speaker_names"})
      if (doc->contains(k)) out[k] = (*doc)[k];
    c.reply(out);
  });
  addRoute("DELETE", "/api/teams/([^/]+)/meetings/([^/]+)", Auth::Bearer, [this, memberRole](Ctx& c) {
    auto role = memberRole(c.param(0), c.userId);
    if (!role) return c.fail(404, "Team not found.");
    auto row = db.queryOne("SELECT shared_by FROM team_meetings WHERE team_id = ?1 AND meeting_id = ?2",
                           {c.param(0), c.param(1)});
    if (!row) return c.fail(404, "Meeting not found.");
    // Either condition is enough: members may take back what they shared themselves, and the owner
    // may remove anything.
    if (row->text(0) != c.userId && *role != "owner")
      return c.fail(403, "Only whoever shared it or the owner can remove it.");
    db.exec("DELETE FROM team_meetings WHERE team_id = ?1 AND meeting_id = ?2", {c.param(0), c.param(1)});
    c.reply(json::object());
  });

  // ---- search, statistics, questions, briefs ----
  addRoute("GET", "/api/search", Auth::Bearer, [this](Ctx& c) {
    const std::string q = trimmed(c.query.count("q") ? c.query["q"] : "");
    json results = json::array();
    // The empty text is found at position 0 of every text, so without this return each meeting
    // would be a hit.
    if (q.empty()) return c.reply(json{{"results", results}});
    const std::string lq = lowerAscii(q);
    for (const auto& doc : listMeetingDocs(c.userId)) {
      if (doc.value("status", "") == "processing") continue;
      // Looks for the query in one text, adds a result for the first place found and returns true.
      // The code below stops at the first true, so a meeting gives one result at most, tried in
      // the order title, transcript, summary, action items.
      auto hit = [&](const std::string& text, const char* where, const std::string& speaker) {
        // The place is found in the lowered copy but used in the original, which fits because
        // lowering ASCII letters does not move any byte.
        auto at = lowerAscii(text).find(lq);
        if (at == std::string::npos) return false;
        json r = {{"id", doc["id"]}, {"snippet", snippetAround(text, at, q.size())}, {"where", where}};
        for (const char* k : {"title", "started_at"})
          if (doc.contains(k)) r[k] = doc[k];
        if (!speaker.empty()) {
          const json names = doc.value("speaker_names", json::object());
          r["speaker"] =
              names.contains(speaker) && names[speaker].is_string() ? names[speaker].get<std::string>() : speaker;
        }
        results.push_back(r);
        return true;
      };
      if (hit(doc.value("title", std::string()), "title", "")) continue;
      // A continue inside the loop over the segments would only go on to the next segment. The
      // flag carries the hit out, so that the summary is not searched as well.
      bool found = false;
      if (doc.contains("transcript_json") && doc["transcript_json"].contains("segments"))
        for (const auto& s : doc["transcript_json"]["segments"])
          if (s.is_object() && hit(s.value("text", std::string()), "transcript", s.value("speaker", std::string()))) {
            found = true;
            break;
          }
      if (found) continue;
      if (doc.contains("summary_json") && doc["summary_json"].is_object())
        if (hit(doc["summary_json"].value("summary", std::string()), "summary", "")) continue;
      for (const auto& a : itemsOf(doc, "action_items"))
        if (a.is_object() && hit(a.value("task", std::string()), "action items", "")) break;
    }
    c.reply(json{{"results", results}});
  });
  addRoute("GET", "/api/stats", Auth::Bearer, [this](Ctx& c) {
    std::int64_t meetings = 0, totalSec = 0, monthSec = 0, first = 0;
    std::set<std::string> days, selfDays;
    std::set<std::int64_t> weeks, selfWeeks;
    const auto now = nowMs();
    // The first seven characters are year and month, so comparing them tells whether a meeting
    // falls into the current month, in UTC.
    const std::string month = dayUtc(now).substr(0, 7);
    for (const auto& doc : listMeetingDocs(c.userId)) {
      const auto at = startedMs(doc);
      // Notes to oneself count only for their own days and weeks; they add nothing to the
      // meetings, the minutes or the first date.
      if (doc.value("template", std::string()) == "self") {
        selfDays.insert(dayUtc(at));
        selfWeeks.insert(weekIndex(at));
        continue;
      }
      ++meetings;
      const auto sec = doc.value("duration_sec", std::int64_t{0});
      totalSec += sec;
      if (dayUtc(at).substr(0, 7) == month) monthSec += sec;
      days.insert(dayUtc(at));
      weeks.insert(weekIndex(at));
      // 0 stands for no meeting yet, which is also why the reply turns it into null.
      if (first == 0 || at < first) first = at;
    }
    // Counts the weeks in a row back from this one. With this week as 13, the set 10, 11, 12 gives
    // 3, and adding 13 gives 4; the set 10, 11 gives 0, because week 12 is missing.
    auto streak = [&](const std::set<std::int64_t>& w) {
      std::int64_t n = 0, week = weekIndex(now);
      if (!w.count(week)) --week;  // the current week may still come
      while (w.count(week)) {
        ++n;
        --week;
      }
      return n;
    };
    // Adding 30 before the division rounds to the nearest minute: 89 seconds give 1 and 90 give 2.
    // The average keeps one decimal: 1000 seconds over 3 meetings are 5.56 minutes, shown as 5.6.
    // Without meetings it is 0, which avoids dividing by zero.
    json out = {
        {"meetings", meetings},
        {"total_minutes", (totalSec + 30) / 60},
        {"days_active", days.size()},
        {"minutes_this_month", (monthSec + 30) / 60},
        {"avg_minutes",
         meetings ? std::round(static_cast<double>(totalSec) / 60.0 / static_cast<double>(meetings) * 10) / 10 : 0.0},
        {"first_meeting", first ? json(isoUtc(first)) : json(nullptr)},
        {"streak_weeks", streak(weeks)},
        {"self_days", json(std::vector<std::string>(selfDays.begin(), selfDays.end()))},
        {"self_streak_weeks", streak(selfWeeks)}};
    c.reply(out);
  });
  addRoute("POST", "/api/ask", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    const std::string question = trimmed(b->value("question", std::string()));
    if (question.empty() || question.size() > 2000)
      return c.fail(400, "A question of up to 500 characters is required.");
    {
      // Clearing, counting and adding happen under one lock, so that questions sent together
      // cannot all see the same count.
      std::lock_guard lock(db.mutex());
      // Questions are counted in the table of campaign taps under the name "__ask__". Rows older
      // than a minute go first, so what is left is the last 60 seconds.
      db.exec("DELETE FROM campaign_taps WHERE campaign = '__ask__' AND at < ?1", {nowMs() - 60000});
      auto n =
          db.queryOne("SELECT COUNT(*) FROM campaign_taps WHERE campaign = '__ask__' AND user_id = ?1", {c.userId});
      // The 21st question within a minute is refused, and as it returns before the insert, it does
      // not lengthen the wait.
      if (n && n->integer(0) >= 20) return c.fail(429, "Too many questions; wait a minute.");
      db.exec("INSERT INTO campaign_taps (user_id, campaign, at) VALUES (?1, '__ask__', ?2)", {c.userId, nowMs()});
    }
    std::vector<std::string> words;
    {
      std::string w;
      // The added space ends the last word, which would otherwise never be stored. Words of up to
      // 3 bytes are dropped: "what did we plan?" leaves "what" and "plan". Bytes from 0x80 up
      // count as letters, which keeps words in other scripts whole.
      for (unsigned char ch : question + " ") {
        if (std::isalnum(ch) || ch >= 0x80)
          w.push_back(static_cast<char>(std::tolower(ch)));
        else {
          if (w.size() > 3) words.push_back(w);
          w.clear();
        }
      }
    }
    json sources = json::array();
    for (const auto& doc : listMeetingDocs(c.userId)) {
      if (doc.value("status", "") != "ready" || !doc.contains("transcript_json")) continue;
      for (const auto& s : doc["transcript_json"].value("segments", json::array())) {
        const std::string text = s.value("text", std::string());
        const std::string lt = lowerAscii(text);
        // One of the words is enough, and it may be part of a longer word. A question without a
        // word of more than 3 bytes matches nothing, because none_of is true for an empty list.
        if (std::none_of(words.begin(), words.end(), [&](auto& w) { return lt.find(w) != std::string::npos; }))
          continue;
        json src = {{"meeting_id", doc["id"]}, {"quote", text}};
        for (const char* k : {"title", "started_at"})
          if (doc.contains(k)) src[k] = doc[k];
        sources.push_back(src);
        // One quote for each meeting, the first segment that matches; the loop around it stops at
        // five meetings.
        break;
      }
      if (sources.size() >= 5) break;
    }
    std::string answer = sources.empty() ? "None of your meetings mention that yet."
                                         : "Your meetings mention it " + std::to_string(sources.size()) +
                                               " time(s); the most recent: " + sources[0]["quote"].get<std::string>();
    c.reply(json{{"answer", answer}, {"sources", sources}});
  });
  addRoute("POST", "/api/prep", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!b->contains("titles") || !(*b)["titles"].is_array()) return c.fail(400, "titles must be a list.");
    // The meetings are read once and used for all the titles.
    auto docs = listMeetingDocs(c.userId);
    json briefs = json::object();
    for (const auto& t : (*b)["titles"]) {
      if (!t.is_string()) continue;
      const std::string title = trimmed(t.get<std::string>());
      int open = 0;
      std::map<std::string, int> owners;
      for (const auto& doc : docs) {
        // Meetings with the same title, ASCII case aside, are taken as one series and their open
        // items are added up.
        if (lowerAscii(doc.value("title", std::string())) != lowerAscii(title)) continue;
        const json names = doc.value("speaker_names", json::object());
        for (const auto& a : itemsOf(doc, "action_items")) {
          if (!a.is_object() || a.value("done", false)) continue;
          ++open;
          std::string owner = a.value("owner", std::string("Unassigned"));
          if (names.contains(owner) && names[owner].is_string()) owner = names[owner];
          // Items without an owner count as open but can never make "Unassigned" the top owner.
          if (owner != "Unassigned") ++owners[owner];
        }
      }
      // A title with nothing open gets no entry, so a client has to read a missing title as no
      // open items.
      if (open == 0) continue;
      json brief = {{"open", open}};
      // max_element returns the first of equal values and the map is sorted by name, so Ann and
      // Bob with 2 each give Ann. Without any owner it returns end, and both top_owner fields are
      // left out.
      auto top = std::max_element(owners.begin(), owners.end(), [](auto& a, auto& b2) { return a.second < b2.second; });
      if (top != owners.end()) {
        brief["top_owner"] = top->first;
        brief["top_owner_count"] = top->second;
      }
      briefs[title] = brief;
    }
    c.reply(json{{"briefs", briefs}});
  });

  // ---- the account's extras ----
  addRoute("PUT", "/api/me/glossary", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    if (!b->contains("terms") || !(*b)["terms"].is_array()) return c.fail(400, "terms must be a list of texts.");
    json terms = json::array();
    std::set<std::string> seen;
    for (const auto& t : (*b)["terms"]) {
      // An entry that is no text refuses the whole request, and nothing is stored by then. A term
      // of unfit length or a repeated one is only passed over.
      if (!t.is_string()) return c.fail(400, "terms must be a list of texts.");
      std::string term = trimmed(t.get<std::string>());
      if (term.size() < 2 || term.size() > 200) continue;
      // Repeats are found without regard to ASCII case, and the first spelling stays: "Kafka",
      // "kafka" keeps "Kafka".
      if (!seen.insert(lowerAscii(term)).second) continue;
      terms.push_back(term);
      if (terms.size() >= 50) break;
    }
    // The document is loaded and saved whole, so that the profile's other settings are kept.
    json doc = loadProfileDoc(c.userId);
    doc["glossary"] = terms;
    saveProfileDoc(c.userId, doc);
    c.reply(json{{"glossary", terms}});
  });
  addRoute("POST", "/api/me/brand-logo", Auth::Bearer, [this](Ctx& c) {
    auto boundary = MultipartParser::boundaryOf(c.reqContentType);
    if (!boundary) return c.fail(400, "The logo must be sent as multipart/form-data.");
    std::string logo, type;
    bool inLogo = false, found = false, tooBig = false;
    // The three callbacks run for a part's head, for each piece of its data and at its end, and
    // they share the flags above. Only the first part named logo that has a file name is taken;
    // returning true lets the parser go on.
    MultipartParser parser(*boundary, {[&](const PartHead& h) {
                                         inLogo = h.name == "logo" && h.filename.has_value() && !found;
                                         if (inLogo) {
                                           found = true;
                                           for (const auto& [k, v] : h.headers)
                                             if (lowerAscii(k) == "content-type") type = lowerAscii(trimmed(v));
                                         }
                                         return true;
                                       },
                                       [&](const char* d, std::size_t n) {
                                         if (!inLogo) return true;
                                         // The shift binds before the comparison, so the limit is
                                         // 2 * 1048576 = 2097152 bytes. Data beyond it is not
                                         // kept, but parsing goes on to the end of the body.
                                         if (logo.size() + n > 2u << 20) {
                                           tooBig = true;
                                           return true;
                                         }
                                         logo.append(d, n);
                                         return true;
                                       },
                                       [&] {
                                         inLogo = false;
                                         return true;
                                       }});
    // finished() is asked as well, because a body that breaks off can be fed without an error and
    // still lack its end.
    if (!parser.feed(c.body.data(), c.body.size()) || !parser.finished())
      return c.fail(400, "The upload is malformed.");
    if (!found || logo.empty()) return c.fail(400, "No logo in the upload.");
    if (tooBig) return c.fail(413, "The logo may be at most 2 MB.");
    if (type != "image/png" && type != "image/jpeg" && type != "image/webp")
      return c.fail(415, "The logo must be PNG, JPEG or WebP.");
    // The file is named after the user id, so each user has one logo and a new one overwrites the
    // last.
    std::ofstream out(logoDir() / c.userId, std::ios::binary | std::ios::trunc);
    out.write(logo.data(), static_cast<std::streamsize>(logo.size()));
    if (!out) return c.fail(500, "The logo could not be stored.");
    // The mark in the profile is set only after the file has been written, so a failed write does
    // not announce a logo.
    json doc = loadProfileDoc(c.userId);
    doc["brand_logo"] = true;
    saveProfileDoc(c.userId, doc);
    c.reply(json{{"brand_logo", true}});
  });
  addRoute("DELETE", "/api/me/brand-logo", Auth::Bearer, [this](Ctx& c) {
    // With the error_code a missing file does not throw, so deleting twice succeeds and the mark
    // is cleared either way.
    std::error_code ec;
    std::filesystem::remove(logoDir() / c.userId, ec);
    json doc = loadProfileDoc(c.userId);
    doc["brand_logo"] = false;
    saveProfileDoc(c.userId, doc);
    c.reply(json::object());
  });
  // The colours of a web site. The local service fetches nothing: the palette is derived from
  // the address itself, so the answer is stable and no request leaves this computer.
  addRoute("POST", "/api/me/brand-site", Auth::Bearer, [](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    std::string url = trimmed(b->value("url", std::string()));
    const std::string l = lowerAscii(url);
    if (url.empty() || url.size() > 2000 || url.find(' ') != std::string::npos ||
        (l.rfind("http://", 0) != 0 && l.rfind("https://", 0) != 0 && l.find('.') == std::string::npos))
      return c.fail(400, "That web address looks wrong.");
    // The hash is taken of the lowered address, so its spelling in capitals does not change the
    // colours. The first 18 hex digits are used: 0 to 5, 6 to 11 and 12 to 17 make one colour
    // each.
    const std::string h = sha256Hex(l);
    json colors = json::array();
    for (int i = 0; i < 3; ++i) {
      std::string hex = h.substr(static_cast<std::size_t>(i) * 6, 6);
      for (auto& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      colors.push_back("#" + hex);
    }
    c.reply(json{{"colors", colors}});
  });
  addRoute("POST", "/api/campaign-tap", Auth::Bearer, [this](Ctx& c) {
    const json* b = c.object();
    if (!b) return;
    const std::string campaign = trimmed(b->value("campaign", std::string())).substr(0, 100);
    // Names that begin with two underscores are reserved, since the limit on questions keeps its
    // count in this table as "__ask__". A tap under that name would use up the user's questions.
    if (campaign.empty() || campaign.rfind("__", 0) == 0) return c.fail(400, "A campaign is required.");
    db.exec("INSERT INTO campaign_taps (user_id, campaign, at) VALUES (?1, ?2, ?3)", {c.userId, campaign, nowMs()});
    c.reply(json::object());
  });

  // ---- exports ----
  addRoute("GET", "/api/export/pdfs", Auth::BearerOrQuery, [this](Ctx& c) {
    const std::string ids = c.query.count("ids") ? c.query["ids"] : "";
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> names;
    std::size_t i = 0;
    // The list is read from comma to comma. After a trailing comma i equals the size, and the pass
    // that <= allows reads an empty id and skips it. The limit of 200 counts finished files, not
    // ids.
    while (i <= ids.size() && files.size() < 200) {
      auto comma = ids.find(',', i);
      std::string id = trimmed(ids.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      if (!id.empty()) {
        auto doc = loadMeeting(c.userId, id);
        if (doc && doc->value("status", "") == "ready") {
          std::string base = safeFileName(doc->value("title", std::string()), "meeting");
          std::string name = base + "-minutes.pdf";
          // Meetings with the same title get a number from 2 on, since names in the zip must
          // differ: Plan-minutes.pdf, then Plan-2-minutes.pdf.
          for (int n = 2; names.count(name); ++n) name = base + "-" + std::to_string(n) + "-minutes.pdf";
          names.insert(name);
          files.emplace_back(name, writePdf(exportLines(*doc, parseSections("", false), "")));
        }
      }
      if (comma == std::string::npos) break;
      i = comma + 1;
    }
    // Ids that do not load or are not ready are left out quietly; only an empty result is an
    // error.
    if (files.empty()) return c.fail(404, "None of these meetings has minutes to export.");
    c.bytes(writeZip(files), "application/zip",
            "attachment; filename=\"quorvanta-minutes-" + dayUtc(nowMs()) + ".zip\"");
  });
  addRoute("GET", "/api/export", Auth::BearerOrQuery, [this](Ctx& c) {
    const auto now = nowMs();
    {
      // The lock covers the look at the last export and the storing of the new time, so two
      // requests at once cannot both pass. It ends with this block, before the longer work of
      // collecting the data.
      std::lock_guard lock(db.mutex());
      auto last = db.queryOne("SELECT at FROM exports WHERE user_id = ?1", {c.userId});
      if (last && now - last->integer(0) < 60000)
        return c.fail(429, "An export was made a moment ago; try again in a minute.");
      // The time is stored first, so the minute runs from the start of an export and not from its
      // end.
      db.exec("INSERT OR REPLACE INTO exports (user_id, at) VALUES (?1, ?2)", {c.userId, now});
    }
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("account.json", profileOf(c.userId).dump(2));
    json folders = json::array();
    for (const auto& row : db.query("SELECT id, name FROM folders WHERE user_id = ?1", {c.userId}))
      folders.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
    files.emplace_back("folders.json", folders.dump(2));
    json people = json::array();
    // A person without an address gets a null email here, while the people list leaves the key
    // out.
    for (const auto& row : db.query("SELECT id, name, email FROM people WHERE user_id = ?1", {c.userId}))
      people.push_back(
          {{"id", row.text(0)}, {"name", row.text(1)}, {"email", row.isNull(2) ? json(nullptr) : json(row.text(2))}});
    files.emplace_back("people.json", people.dump(2));
    for (const auto& doc : listMeetingDocs(c.userId)) {
      json pub = json::object();
      // Fields that begin with an underscore are internal and are not exported; the empty test
      // protects the access to the first character.
      for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key().empty() || it.key()[0] != '_') pub[it.key()] = it.value();
      const std::string id = doc["id"];
      files.emplace_back("meetings/" + id + ".json", pub.dump(2));
      // Meetings that are not ready are exported as JSON only. The transcript is made from pub, so
      // it is built from the same fields as the JSON beside it.
      if (doc.value("status", "") == "ready")
        files.emplace_back("meetings/" + id + "-transcript.md", writeMarkdown(exportLines(pub, {"transcript"}, "")));
    }
    c.bytes(writeZip(files), "application/zip", "attachment; filename=\"quorvanta-export-" + dayUtc(now) + ".zip\"");
  });
}

}  // namespace quorvanta::service
