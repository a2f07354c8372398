// The self space: what the private voice notes yield, and pinning its items.
#include <set>

#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
void selfSpace(ServiceCore& s, Ctx& c) {
  std::set<std::string> pins;
  // The pins are loaded once as keys such as "m_1|decisions|2", so each item below needs a set
  // lookup and not a query.
  for (const auto& row : s.db.query("SELECT meeting_id, list, idx FROM self_pins WHERE user_id = ?1", {c.userId}))
    pins.insert(row.text(0) + "|" + row.text(1) + "|" + row.text(2));
  // Every section starts as an empty list, so the client finds all keys even without notes.
  json out = {{"processing", 0},        {"todos", json::array()},     {"reminders", json::array()},
              {"ideas", json::array()}, {"decisions", json::array()}, {"talks", json::array()}};
  int processing = 0;
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    if (valueOr(doc, "template", std::string()) != "self") continue;
    // A note still in the making is counted, but gives no talk and no items.
    if (valueOr(doc, "status", "") == "processing") {
      ++processing;
      continue;
    }
    const std::string id = doc["id"];
    json talk = {{"id", id}};
    if (doc.contains("title")) talk["title"] = doc["title"];
    if (doc.contains("started_at")) talk["started_at"] = doc["started_at"];
    if (doc.contains("summary_json") && doc["summary_json"].contains("summary"))
      talk["summary"] = doc["summary_json"]["summary"];
    // The talk is added before its items are read, so a note that yielded nothing is still listed.
    out["talks"].push_back(talk);
    const std::pair<const char*, const char*> sections[] = {
        {"action_items", "todos"}, {"follow_ups", "reminders"}, {"key_points", "ideas"}, {"decisions", "decisions"}};
    for (const auto& [list, section] : sections) {
      const auto& items = itemsOf(doc, list);
      for (std::size_t i = 0; i < items.size(); ++i) {
        // idx is the place in the stored list, the same number pinSelfItem expects back.
        json item = {{"meeting_id", id}, {"idx", i}};
        // Only an action item stored as an object has a task and a done mark. Anything else
        // becomes plain text, and a value that is not a string is written out as JSON so that it
        // still shows.
        if (std::string(list) == "action_items" && items[i].is_object()) {
          item["task"] = valueOr(items[i], "task", std::string());
          item["done"] = valueOr(items[i], "done", false);
          for (const char* k : {"due", "due_date"})
            if (const json* v = presentValue(items[i], k)) item[k] = *v;
        } else {
          item["text"] = items[i].is_string() ? items[i] : json(items[i].dump());
        }
        // The key has to be built exactly as above, with the stored list's name. A pin holds a
        // position and not the text, so it stays at its index if the list changes order.
        item["pinned"] = pins.count(id + "|" + list + "|" + std::to_string(i)) > 0;
        if (doc.contains("started_at")) item["started_at"] = doc["started_at"];
        out[section].push_back(item);
      }
    }
  }
  out["processing"] = processing;
  c.reply(out);
}

void pinSelfItem(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  const std::string meetingId = valueOr(*b, "meeting_id", std::string()), list = valueOr(*b, "list", std::string());
  // The name is later used as a key into the minutes, so it is limited to the four lists selfSpace
  // reads.
  if (list != "action_items" && list != "follow_ups" && list != "key_points" && list != "decisions")
    return c.fail(400, "Unknown list.");
  if (!b->contains("idx") || !(*b)["idx"].is_number_integer() || !b->contains("on") || !(*b)["on"].is_boolean())
    return c.fail(400, "idx and on are required.");
  const auto doc = s.loadMeeting(c.userId, meetingId);
  if (!doc) return c.fail(404, "Meeting not found.");
  const std::int64_t idx = (*b)["idx"];
  // With three items, 0 to 2 are accepted. Negative values are refused before the cast to
  // unsigned. The check also applies to unpinning, so a pin whose item is gone answers 404.
  if (idx < 0 || static_cast<std::uint64_t>(idx) >= itemsOf(*doc, list.c_str()).size())
    return c.fail(404, "No such item.");
  // Pinning again replaces the row, with the new text and time, where a uniqueness constraint
  // finds the old one. Removing a pin that is not there deletes nothing and still succeeds.
  if ((*b)["on"].get<bool>())
    s.db.exec(
        "INSERT OR REPLACE INTO self_pins (user_id, meeting_id, list, idx, text, created_at) VALUES (?1, ?2, ?3, ?4, "
        "?5, ?6)",
        {c.userId, meetingId, list, idx, valueOr(*b, "text", std::string()), nowMs()});
  else
    s.db.exec("DELETE FROM self_pins WHERE user_id = ?1 AND meeting_id = ?2 AND list = ?3 AND idx = ?4",
              {c.userId, meetingId, list, idx});
  c.reply(json::object());
}
}  // namespace

// Neither path captures anything; pinSelfItem takes the meeting's id from the body.
void addSelfRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/self", Auth::Bearer, selfSpace);
  s.addRoute("POST", "/api/self/pin", Auth::Bearer, pinSelfItem);
}

}  // namespace quorvanta::service
