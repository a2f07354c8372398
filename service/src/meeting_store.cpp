// Meeting records: one JSON document per meeting in the database, with its processing deadline.
#include "impl.h"

namespace quorvanta::service {

namespace {
// Puts the ready_at column into the document, replacing a stored value, so that callers get the
// deadline with it.
json withReadyAt(const std::string& text, std::int64_t readyAt) {
  json doc = json::parse(text);
  doc["_ready_at"] = readyAt;
  return doc;
}
}  // namespace

std::optional<json> ServiceCore::loadMeeting(const std::string& userId, const std::string& id) {
  auto row = db.queryOne("SELECT doc, ready_at FROM meetings WHERE id = ?1 AND user_id = ?2", {id, userId});
  if (!row) return std::nullopt;
  return withReadyAt(row->text(0), row->integer(1));
}

std::optional<json> ServiceCore::loadMeetingAnyOwner(const std::string& id, std::string* owner) {
  auto row = db.queryOne("SELECT doc, ready_at, user_id FROM meetings WHERE id = ?1", {id});
  if (!row) return std::nullopt;
  // Written only when the meeting exists; the query does not filter by user.
  if (owner) *owner = row->text(2);
  return withReadyAt(row->text(0), row->integer(1));
}

void ServiceCore::saveMeeting(const std::string& id, const json& docIn) {
  json doc = docIn;
  // The deadline belongs to its column, which this update leaves alone: changing "_ready_at" in a
  // document does not move it.
  doc.erase("_ready_at");
  // An unknown id updates no row. The status column repeats the document's status, "ready" when
  // that is missing or null.
  db.exec("UPDATE meetings SET doc = ?1, status = ?2 WHERE id = ?3",
          {doc.dump(), valueOr(doc, "status", std::string("ready")), id});
}

std::vector<json> ServiceCore::listMeetingDocs(const std::string& userId) {
  std::vector<json> out;
  for (const auto& row :
       db.query("SELECT doc, ready_at FROM meetings WHERE user_id = ?1 ORDER BY created_at DESC, id", {userId}))
    out.push_back(withReadyAt(row.text(0), row.integer(1)));
  return out;
}

}  // namespace quorvanta::service
