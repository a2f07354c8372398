// Teams: creating, joining, leaving and deleting one, its members, shared meetings and tasks.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// A join code: eight characters without the easily confused ones.
std::string joinCode() {
  static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string raw = randomId("", 8);
  std::string out;
  // A digit gives 0 to 9 and a lowercase letter 10 to 35; the remainder by 32 keeps the index
  // inside the 32-character alphabet. So '7' becomes 'H', 'c' gives 12 and becomes 'N', and 'w'
  // gives 32, wraps to 0 and becomes 'A'.
  for (char c : raw)
    out.push_back(alphabet[(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10) % 32]);
  return out;
}

// The membership gate for the handlers that take a team id. An unknown team has no member rows
// either, so callers answer the same 404 for "no such team" and "not your team".
std::optional<std::string> memberRole(ServiceCore& s, const std::string& team, const std::string& user) {
  auto row = s.db.queryOne("SELECT role FROM team_members WHERE team_id = ?1 AND user_id = ?2", {team, user});
  if (!row) return std::nullopt;
  return row->text(0);
}

// The role comes from the caller, who already knows it, so it is not looked up again. A missing
// team row gives empty strings rather than a failure. The meeting count covers all share rows,
// including those whose document no longer loads and which teamDetail skips.
json teamSummary(ServiceCore& s, const std::string& team, const std::string& role) {
  auto row = s.db.queryOne("SELECT name, join_code FROM teams WHERE id = ?1", {team});
  auto members = s.db.queryOne("SELECT COUNT(*) FROM team_members WHERE team_id = ?1", {team});
  auto meetings = s.db.queryOne("SELECT COUNT(*) FROM team_meetings WHERE team_id = ?1", {team});
  return json{{"id", team},
              {"name", row ? row->text(0) : ""},
              {"join_code", row ? row->text(1) : ""},
              {"member_count", members ? members->integer(0) : 0},
              {"meeting_count", meetings ? meetings->integer(0) : 0},
              {"role", role}};
}

std::string displayName(ServiceCore& s, const std::string& user) {
  auto row = s.db.queryOne("SELECT email FROM users WHERE id = ?1", {user});
  json profile = s.loadProfileDoc(user);
  // The profile must stay non-const here: on a mutable object, operator[] adds a null for a
  // missing key, which then fails is_string() and falls through to the email. The email column may
  // be null too, hence the last fallback.
  if (profile["display_name"].is_string()) return profile["display_name"].get<std::string>();
  if (row && !row->isNull(0)) return row->text(0);
  return std::string("Someone");
}

void listTeams(ServiceCore& s, Ctx& c) {
  json list = json::array();
  // The join leaves out memberships whose team row is gone, and NOCASE sorts "beta" between
  // "Alpha" and "Gamma". Each row then costs the three queries of teamSummary.
  for (const auto& row : s.db.query("SELECT m.team_id, m.role FROM team_members m JOIN teams t ON t.id = m.team_id "
                                    "WHERE m.user_id = ?1 ORDER BY t.name COLLATE NOCASE",
                                    {c.userId}))
    list.push_back(teamSummary(s, row.text(0), row.text(1)));
  c.reply(json{{"teams", list}});
}

void createTeam(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  // object() has already set the 400 answer, so a plain return is enough.
  if (!b) return;
  std::string name = trimmed(valueOr(*b, "name", std::string()));
  if (name.empty() || name.size() > 80) return c.fail(400, "A team needs a name of up to 80 characters.");
  std::string id = randomId("t_", 12);
  // The team and its owner's membership are committed together. A team without that row would be
  // out of reach, because the handlers that take a team id ask memberRole first.
  Transaction tx(s.db);
  std::string code;
  // Draws again until the code is unused; join_code is UNIQUE in the schema, so a duplicate would
  // make the insert fail.
  do code = joinCode();
  while (s.db.queryOne("SELECT 1 FROM teams WHERE join_code = ?1", {code}));
  s.db.exec("INSERT INTO teams (id, name, join_code, owner_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
            {id, name, code, c.userId, nowMs()});
  // The owner is an ordinary member whose role is 'owner'. Deleting, leaving and removing a
  // meeting check this role, not teams.owner_id.
  s.db.exec("INSERT INTO team_members (team_id, user_id, role, joined_at) VALUES (?1, ?2, 'owner', ?3)",
            {id, c.userId, nowMs()});
  tx.commit();
  c.reply(teamSummary(s, id, "owner"));
}

void joinTeam(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::string code;
  // Separators and letter case do not matter: "abcd-efgh" is looked up as "ABCDEFGH". The loop
  // variable is unsigned because isalnum and toupper are undefined for negative values.
  for (unsigned char ch : valueOr(*b, "code", std::string()))
    if (std::isalnum(ch)) code.push_back(static_cast<char>(std::toupper(ch)));
  auto team = s.db.queryOne("SELECT id FROM teams WHERE join_code = ?1", {code});
  if (code.empty() || !team) return c.fail(404, "No team has that code.");
  auto role = memberRole(s, team->text(0), c.userId);
  // Joining twice changes nothing and still succeeds. The existing role is kept, so an owner who
  // enters their own code stays the owner, and the (team_id, user_id) primary key is not violated.
  if (!role)
    s.db.exec("INSERT INTO team_members (team_id, user_id, role, joined_at) VALUES (?1, ?2, 'member', ?3)",
              {team->text(0), c.userId, nowMs()});
  c.reply(teamSummary(s, team->text(0), role.value_or("member")));
}

void teamDetail(ServiceCore& s, Ctx& c) {
  auto role = memberRole(s, c.param(0), c.userId);
  if (!role) return c.fail(404, "Team not found.");
  // The result is used below without a check, on the rule that a membership row implies a team
  // row. Code that deletes a team must therefore delete its memberships in the same transaction.
  auto team = s.db.queryOne("SELECT name, join_code FROM teams WHERE id = ?1", {c.param(0)});
  json meetings = json::array(), members = json::array();
  for (const auto& row :
       s.db.query("SELECT meeting_id, shared_by FROM team_meetings WHERE team_id = ?1 ORDER BY shared_at DESC",
                  {c.param(0)})) {
    // The meeting may belong to another member, so it is loaded without an owner; the membership
    // check above is what admits the caller.
    auto doc = s.loadMeetingAnyOwner(row.text(0));
    if (!doc) continue;
    json m = {{"meeting_id", row.text(0)}, {"shared_by", displayName(s, row.text(1))}};
    for (const char* k : {"title", "started_at"})
      if (doc->contains(k)) m[k] = (*doc)[k];
    meetings.push_back(m);
  }
  for (const auto& row :
       s.db.query("SELECT user_id, role FROM team_members WHERE team_id = ?1 ORDER BY joined_at", {c.param(0)}))
    members.push_back({{"name", displayName(s, row.text(0))}, {"role", row.text(1)}});
  c.reply(json{{"id", c.param(0)},
               {"name", team->text(0)},
               {"is_owner", *role == "owner"},
               {"join_code", team->text(1)},
               {"meetings", meetings},
               {"members", members}});
}

void deleteTeam(ServiceCore& s, Ctx& c) {
  auto role = memberRole(s, c.param(0), c.userId);
  if (!role) return c.fail(404, "Team not found.");
  if (*role != "owner") return c.fail(403, "Only the owner can delete the team.");
  Transaction tx(s.db);
  // The schema declares no foreign keys, so nothing cascades and the dependent rows must be
  // deleted explicitly. The meetings themselves stay; only their links to the team go.
  s.db.exec("DELETE FROM team_meetings WHERE team_id = ?1", {c.param(0)});
  s.db.exec("DELETE FROM team_members WHERE team_id = ?1", {c.param(0)});
  s.db.exec("DELETE FROM teams WHERE id = ?1", {c.param(0)});
  tx.commit();
  c.reply(json::object());
}

void leaveTeam(ServiceCore& s, Ctx& c) {
  auto role = memberRole(s, c.param(0), c.userId);
  if (!role) return c.fail(404, "Team not found.");
  // Without its owner a team would have nobody left whom deleteTeam accepts.
  if (*role == "owner") return c.fail(409, "The owner cannot leave the team; delete it instead.");
  // Meetings the leaver shared remain with the team, where the owner can still remove them.
  s.db.exec("DELETE FROM team_members WHERE team_id = ?1 AND user_id = ?2", {c.param(0), c.userId});
  c.reply(json::object());
}

void teamTasks(ServiceCore& s, Ctx& c) {
  if (!memberRole(s, c.param(0), c.userId)) return c.fail(404, "Team not found.");
  json list = json::array();
  for (const auto& row :
       s.db.query("SELECT meeting_id FROM team_meetings WHERE team_id = ?1 ORDER BY shared_at DESC", {c.param(0)})) {
    auto doc = s.loadMeetingAnyOwner(row.text(0));
    if (!doc) continue;
    const json names = doc->contains("speaker_names") && (*doc)["speaker_names"].is_object() ? (*doc)["speaker_names"]
                                                                                             : json::object();
    const auto& items = itemsOf(*doc, "action_items");
    // The index counts every entry, including those skipped, because "idx" is the position in the
    // stored list. If entry 0 is done and entry 1 is open, the open task is returned with idx 1.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& a = items[i];
      if (!a.is_object() || valueOr(a, "done", false)) continue;
      std::string owner = valueOr(a, "owner", std::string("Unassigned"));
      // With names {"S1": "Ana"}, the owner "S1" is shown as "Ana"; an owner without an entry is
      // shown unchanged. The contains() test has to come first, since operator[] on a const object
      // must not be given a missing key.
      if (names.contains(owner) && names[owner].is_string()) owner = names[owner];
      json t = {{"task", valueOr(a, "task", std::string())},
                {"done", false},
                {"owner", owner},
                {"meeting_id", row.text(0)},
                {"idx", i},
                {"meeting_title", valueOr(*doc, "title", std::string())}};
      if (const json* due = presentValue(a, "due")) t["due"] = *due;
      list.push_back(t);
    }
  }
  c.reply(json{{"tasks", list}});
}

void shareWithTeam(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!memberRole(s, c.param(0), c.userId)) return c.fail(404, "Team not found.");
  // Loaded with the caller's own id, unlike the reading handlers, which use loadMeetingAnyOwner.
  auto doc = s.loadMeeting(c.userId, valueOr(*b, "meeting_id", std::string()));
  if (!doc) return c.fail(404, "Meeting not found.");
  if (valueOr(*doc, "status", "") != "ready") return c.fail(409, "Only finished meetings can be shared.");
  // The primary key is (team_id, meeting_id), so sharing again is ignored: the first sharer and
  // time are kept and the answer is still a success.
  s.db.exec("INSERT OR IGNORE INTO team_meetings (team_id, meeting_id, shared_by, shared_at) VALUES (?1, ?2, ?3, ?4)",
            {c.param(0), (*doc)["id"].get<std::string>(), c.userId, nowMs()});
  c.reply(json::object());
}

void teamMeeting(ServiceCore& s, Ctx& c) {
  if (!memberRole(s, c.param(0), c.userId)) return c.fail(404, "Team not found.");
  // This row ties the meeting to the team. Without the check, a member of one team could read a
  // meeting by its id alone, as the load below takes no user.
  if (!s.db.queryOne("SELECT 1 FROM team_meetings WHERE team_id = ?1 AND meeting_id = ?2", {c.param(0), c.param(1)}))
    return c.fail(404, "Meeting not found.");
  auto doc = s.loadMeetingAnyOwner(c.param(1));
  if (!doc) return c.fail(404, "Meeting not found.");
  json out = {{"id", c.param(1)}};
  // A fixed list of keys, so that internal ones in the stored document, such as "_audio" or
  // "_client_upload_id", are not sent to other members.
  for (const char* k : {"title", "started_at", "duration_sec", "summary_json", "transcript_json", "speaker_names"})
    if (doc->contains(k)) out[k] = (*doc)[k];
  c.reply(out);
}

void removeTeamMeeting(ServiceCore& s, Ctx& c) {
  auto role = memberRole(s, c.param(0), c.userId);
  if (!role) return c.fail(404, "Team not found.");
  auto row = s.db.queryOne("SELECT shared_by FROM team_meetings WHERE team_id = ?1 AND meeting_id = ?2",
                           {c.param(0), c.param(1)});
  if (!row) return c.fail(404, "Meeting not found.");
  // A sharer who has since left the team is already stopped by the membership check above.
  if (row->text(0) != c.userId && *role != "owner")
    return c.fail(403, "Only whoever shared it or the owner can remove it.");
  s.db.exec("DELETE FROM team_meetings WHERE team_id = ?1 AND meeting_id = ?2", {c.param(0), c.param(1)});
  c.reply(json::object());
}
}  // namespace

// The groups in each pattern are what the handlers read as param(0) and param(1). All these routes
// ask for Auth::Bearer, and the handlers use c.userId without testing it. "join" cannot be
// mistaken for a team id, because no POST route takes a bare id.
void addTeamRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/teams", Auth::Bearer, listTeams);
  s.addRoute("POST", "/api/teams", Auth::Bearer, createTeam);
  s.addRoute("POST", "/api/teams/join", Auth::Bearer, joinTeam);
  s.addRoute("GET", "/api/teams/([^/]+)", Auth::Bearer, teamDetail);
  s.addRoute("DELETE", "/api/teams/([^/]+)", Auth::Bearer, deleteTeam);
  s.addRoute("POST", "/api/teams/([^/]+)/leave", Auth::Bearer, leaveTeam);
  s.addRoute("GET", "/api/teams/([^/]+)/tasks", Auth::Bearer, teamTasks);
  s.addRoute("POST", "/api/teams/([^/]+)/meetings", Auth::Bearer, shareWithTeam);
  s.addRoute("GET", "/api/teams/([^/]+)/meetings/([^/]+)", Auth::Bearer, teamMeeting);
  s.addRoute("DELETE", "/api/teams/([^/]+)/meetings/([^/]+)", Auth::Bearer, removeTeamMeeting);
}

}  // namespace quorvanta::service
