// Tasks: the action items across meetings, and one meeting's task: its due date, whether it
// is done and its calendar event.
#include "documents.h"
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
void listTasks(ServiceCore& s, Ctx& c) {
  json list = json::array();
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    // Private notes are left out; selfSpace lists their items.
    if (valueOr(doc, "status", "") != "ready" || valueOr(doc, "template", std::string()) == "self") continue;
    const json names =
        doc.contains("speaker_names") && doc["speaker_names"].is_object() ? doc["speaker_names"] : json::object();
    const auto& items = itemsOf(doc, "action_items");
    // The index counts every entry, including those skipped for not being objects, because the
    // task routes use it to find the item again in the full list.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& a = items[i];
      if (!a.is_object()) continue;
      json t = {{"meeting_id", doc["id"]},
                {"idx", i},
                {"task", valueOr(a, "task", std::string())},
                {"done", valueOr(a, "done", false)}};
      std::string owner = valueOr(a, "owner", std::string("Unassigned"));
      // Only owners that look like a speaker label are translated. "Speaker 1" named as Ann
      // answers Ann with owner_generic false; without a name it stays "Speaker 1" with true.
      // "Unassigned" is passed on as it is, with false.
      const bool label = owner.rfind("Speaker ", 0) == 0;
      if (label && names.contains(owner) && names[owner].is_string())
        t["owner"] = names[owner];
      else
        t["owner"] = owner;
      t["owner_generic"] = label && !(names.contains(owner) && names[owner].is_string());
      for (const char* k : {"due", "due_date"})
        if (const json* v = presentValue(a, k)) t[k] = *v;
      if (doc.contains("title")) t["meeting_title"] = doc["title"];
      if (doc.contains("started_at")) t["started_at"] = doc["started_at"];
      list.push_back(t);
    }
  }
  c.reply(json{{"tasks", list}});
}

// The action item a task route names, with its meeting in `doc`; answers 404 and returns null
// when either is missing.
json* namedTask(ServiceCore& s, Ctx& c, std::optional<json>& doc) {
  // The meeting is kept in the caller's variable because the returned pointer reaches into it. The
  // caller must keep `doc` alive and unchanged in shape while using the task, and saves that same
  // document afterwards.
  doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) {
    c.fail(404, "Meeting not found.");
    return nullptr;
  }
  json* task = actionItemAt(minutesOf(*doc), c.param(1));
  // The answer has been given by now, so a caller that gets null just returns.
  if (!task) c.fail(404, "No such task.");
  return task;
}

void setTaskDueDate(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::optional<json> doc;
  json* task = namedTask(s, c, doc);
  if (!task) return;
  if (!b->contains("due_date")) return c.fail(400, "due_date is required (a date or null).");
  // A reference into `doc`, so a change to the item is part of what saveMeeting stores below.
  auto& item = *task;
  const json& d = (*b)["due_date"];
  // null removes the key instead of storing a null. A text must have exactly ten characters and
  // also parse as a date, so a full timestamp such as "2024-05-01T10:00:00Z" is refused.
  if (d.is_null()) {
    item.erase("due_date");
  } else if (d.is_string() && d.get<std::string>().size() == 10 && parseIsoMs(d.get<std::string>())) {
    item["due_date"] = d;
  } else {
    return c.fail(400, "due_date must be yyyy-MM-dd or null.");
  }
  // Reached only after a valid change; the refusals above return before anything is stored.
  s.saveMeeting(c.param(0), *doc);
  c.reply(json::object());
}

void setTaskDone(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::optional<json> doc;
  json* task = namedTask(s, c, doc);
  if (!task) return;
  // The type is checked strictly: 1 or "true" is refused, so the stored mark stays a boolean for
  // those who read it.
  if (!b->contains("done") || !(*b)["done"].is_boolean()) return c.fail(400, "done must be true or false.");
  (*task)["done"] = (*b)["done"];
  s.saveMeeting(c.param(0), *doc);
  c.reply(json::object());
}

void taskCalendarEvent(ServiceCore& s, Ctx& c) {
  std::optional<json> doc;
  const json* found = namedTask(s, c, doc);
  if (!found) return;
  const auto& item = *found;
  const std::string task = valueOr(item, "task", std::string("Task"));
  std::string description = "From " + valueOr(*doc, "title", std::string("a meeting"));
  // "due" is free text from the minutes and goes into the description; the calendar date comes
  // from "due_date", which is passed on its own and is empty when missing.
  if (item.contains("due") && item["due"].is_string()) description += ", due " + item["due"].get<std::string>();
  std::string ics = writeIcs(c.param(0) + "-" + std::to_string(*indexParam(c.param(1))) + "@quorvanta.local", task,
                             description, valueOr(item, "due_date", std::string()), nowMs() + 24 * 3600 * 1000LL);
  c.bytes(std::move(ics), "text/calendar; charset=utf-8", attachment(safeFileName(task, "task") + ".ics"));
}
}  // namespace

// The three routes for one task share their captures, meeting first and index second, as namedTask
// reads them.
void addTaskRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/tasks", Auth::Bearer, listTasks);
  s.addRoute("PATCH", kMeetingPath + "/tasks/([^/]+)", Auth::Bearer, setTaskDueDate);
  s.addRoute("POST", kMeetingPath + "/tasks/([^/]+)/done", Auth::Bearer, setTaskDone);
  s.addRoute("GET", kMeetingPath + "/tasks/([^/]+)/ics", Auth::BearerOrQuery, taskCalendarEvent);
}

}  // namespace quorvanta::service
