// Folders: the list, creating, renaming and deleting one.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// The longest name a folder takes, in characters (not bytes: a name in any script has as many).
constexpr std::size_t kMaxFolderNameChars = 60;

// The limit counts characters while size() counts bytes, so the name is cut to 60 characters and
// passes if no byte was lost. Sixty two-byte letters (120 bytes) pass; with 61 the cut leaves 120
// of 122 bytes and the name is refused.
bool validFolderName(const std::string& name) {
  return !name.empty() && cutText(name, kMaxFolderNameChars).size() == name.size();
}

void listFolders(ServiceCore& s, Ctx& c) {
  json list = json::array();
  for (const auto& row :
       s.db.query("SELECT id, name FROM folders WHERE user_id = ?1 ORDER BY name COLLATE NOCASE, id", {c.userId}))
    list.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
  c.reply(json{{"folders", list}});
}

void createFolder(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::string name = trimmed(valueOr(*b, "name", std::string()));
  if (!validFolderName(name)) return c.fail(400, "A folder needs a name of up to 60 characters.");
  // NOCASE folds only the ASCII letters: "Sales" blocks "sales", but two names that differ in the
  // case of an accented letter count as different.
  if (s.db.queryOne("SELECT 1 FROM folders WHERE user_id = ?1 AND name = ?2 COLLATE NOCASE", {c.userId, name}))
    return c.fail(409, "A folder with that name exists already.");
  std::string id = randomId("f_", 12);
  s.db.exec("INSERT INTO folders (id, user_id, name, created_at) VALUES (?1, ?2, ?3, ?4)",
            {id, c.userId, name, nowMs()});
  c.reply(json{{"folder", {{"id", id}, {"name", name}}}});
}

void renameFolder(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::string name = trimmed(valueOr(*b, "name", std::string()));
  if (!validFolderName(name)) return c.fail(400, "A folder needs a name of up to 60 characters.");
  // The user id in the condition makes another account's folder match no row, so it is answered
  // like one that does not exist.
  if (s.db.exec("UPDATE folders SET name = ?1 WHERE id = ?2 AND user_id = ?3", {name, c.param(0), c.userId}) == 0)
    return c.fail(404, "Folder not found.");
  c.reply(json::object());
}

void deleteFolder(ServiceCore& s, Ctx& c) {
  // The folder's row and the meetings that point to it change together; the commit comes only
  // after the last meeting is saved.
  Transaction tx(s.db);
  if (s.db.exec("DELETE FROM folders WHERE id = ?1 AND user_id = ?2", {c.param(0), c.userId}) == 0)
    return c.fail(404, "Folder not found.");
  for (auto doc : s.listMeetingDocs(c.userId)) {
    bool changed = false;
    // Both sides are compared as JSON, so a missing or null folder_id simply differs from the id's
    // text and needs no type check.
    if (valueOr(doc, "folder_id", json()) == json(c.param(0))) {
      doc["folder_id"] = nullptr;
      changed = true;
    }
    if (valueOr(doc, "folder_suggested", json()) == json(c.param(0))) {
      doc["folder_suggested"] = nullptr;
      changed = true;
    }
    // Meetings that did not refer to the folder are not written again.
    if (changed) s.saveMeeting(doc["id"], doc);
  }
  tx.commit();
  c.reply(json::object());
}
}  // namespace

void addFolderRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/folders", Auth::Bearer, listFolders);
  s.addRoute("POST", "/api/folders", Auth::Bearer, createFolder);
  s.addRoute("PATCH", "/api/folders/([^/]+)", Auth::Bearer, renameFolder);
  s.addRoute("DELETE", "/api/folders/([^/]+)", Auth::Bearer, deleteFolder);
}

}  // namespace quorvanta::service
