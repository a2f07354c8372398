// Editing a meeting: transcript segments, the minutes and their items, misheard terms.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// Replaces whole-word, case-insensitive occurrences of `from` in `text`; returns the count.
int replaceWord(std::string& text, const std::string& from, const std::string& to) {
  // An empty term would be found at every position without moving i forward, and the loop would
  // never end.
  if (from.empty()) return 0;
  // The search runs on lowered copies while the pieces are cut from the original. That works only
  // because lowering ASCII letters keeps the number of bytes, so an offset fits both.
  const std::string lt = lowerAscii(text), lf = lowerAscii(from);
  std::string out;
  int n = 0;
  std::size_t i = 0;
  // Bytes from 0x80 up belong to letters outside ASCII and count as part of a word, so "caf" is
  // not replaced inside "café".
  auto wordChar = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
  while (i < text.size()) {
    auto at = lt.find(lf, i);
    if (at == std::string::npos) break;
    bool startOk = at == 0 || !wordChar(static_cast<unsigned char>(lt[at - 1]));
    bool endOk = at + lf.size() >= lt.size() || !wordChar(static_cast<unsigned char>(lt[at + lf.size()]));
    // Replacing "cat" by "dog" in "cat concat Cat" gives "dog concat dog" and 2: the match inside
    // "concat" has a letter before it and is copied unchanged. What was put in is not searched
    // again, so a new term may contain the old one.
    if (startOk && endOk) {
      out += text.substr(i, at - i) + to;
      ++n;
    } else {
      out += text.substr(i, at + lf.size() - i);
    }
    i = at + lf.size();
  }
  out += text.substr(std::min(i, text.size()));
  // Without a match the text is left untouched.
  if (n) text = out;
  return n;
}

// The number of single-byte insertions, deletions and replacements that turn a into b, worked out
// with two rows of the usual table: prev is the finished row, cur the one being filled. "cat" and
// "cart" are 1 apart.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
  // The first row is the distance from the empty text: j insertions make the first j bytes of b.
  for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    // After the swap prev holds the row just finished, which is why the result is read from prev.
    // With an empty a the loop never runs and the result is b's length.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

void updateSegment(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  auto idx = indexParam(c.param(1));
  // segs refers into *doc, so the edits below land in the document that saveMeeting stores. A bad
  // speaker after a good text returns before that, and neither is stored.
  auto& segs = segmentsOf(*doc);
  if (!idx || *idx >= segs.size()) return c.fail(404, "No such segment.");
  if (b->contains("text")) {
    if (!(*b)["text"].is_string()) return c.fail(400, "text must be a text.");
    segs[*idx]["text"] = (*b)["text"];
  }
  if (b->contains("speaker")) {
    if (!(*b)["speaker"].is_string() || (*b)["speaker"].get<std::string>().empty())
      return c.fail(400, "speaker must be a non-empty text.");
    segs[*idx]["speaker"] = (*b)["speaker"];
  }
  s.saveMeeting(c.param(0), *doc);
  c.reply(json::object());
}

// The minutes editor sends action items without their due dates, which it does not show. An
// item keeps the due date of the stored item it was edited from (the one with the same task,
// else the one in the same place) while its due text stays the same; an item that comes with a
// due date keeps its own.
void keepDueDates(const json& stored, json& items) {
  if (!stored.is_array()) return;
  // A stored item gives its date to one new item at most, even where two tasks have the same text.
  std::vector<bool> taken(stored.size(), false);
  std::vector<std::optional<std::size_t>> from(items.size());
  auto sameTask = [](const json& a, const json& b) {
    const json *x = presentValue(a, "task"), *y = presentValue(b, "task");
    return x && y && *x == *y;
  };
  // Equal tasks are matched for the whole list before places are used, so reordering keeps the
  // dates: stored A, B and sent B, A gives from = 1, 0.
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = 0; j < stored.size() && !from[i]; ++j)
      if (!taken[j] && sameTask(items[i], stored[j])) {
        from[i] = j;
        taken[j] = true;
      }
  // What is left is matched by place, which covers a reworded task: stored A, B and sent A2, B has
  // B matched already, so A2 takes item 0.
  for (std::size_t i = 0; i < items.size() && i < stored.size(); ++i)
    if (!from[i] && !taken[i]) {
      from[i] = i;
      taken[i] = true;
    }
  // A missing due text becomes null, so two items without one count as having the same.
  auto dueOf = [](const json& a) {
    const json* due = presentValue(a, "due");
    return due ? *due : json();
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    json& item = items[i];
    // contains is also true for a null due_date, so a client can clear the date by sending null.
    if (!from[i] || !item.is_object() || item.contains("due_date")) continue;
    const json& was = stored[*from[i]];
    const json* date = presentValue(was, "due_date");
    // Once "Friday" has been changed to "Monday", the old date no longer fits the text and is not
    // carried over.
    if (date && dueOf(was) == dueOf(item)) item["due_date"] = *date;
  }
}

void updateMinutes(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  auto& m = minutesOf(*doc);
  if (b->contains("summary")) {
    if (!(*b)["summary"].is_string()) return c.fail(400, "summary must be a text.");
    m["summary"] = (*b)["summary"];
  }
  // A list that is present replaces the stored one whole; an absent one stays. Nothing is saved if
  // a later list is refused.
  for (const char* k : {"key_points", "decisions", "follow_ups", "action_items", "notes"}) {
    if (!b->contains(k)) continue;
    if (!(*b)[k].is_array()) return c.fail(400, std::string(k) + " must be a list.");
    json list = (*b)[k];
    // This must run before m[k] is overwritten, because the stored items are read from the same
    // document.
    if (std::string_view(k) == "action_items") keepDueDates(itemsOf(*doc, "action_items"), list);
    m[k] = std::move(list);
  }
  s.saveMeeting(c.param(0), *doc);
  c.reply(json{{"summary_json", m}});
}

void updateMinutesItem(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  const std::string kind = valueOr(*b, "kind", std::string());
  if (kind != "action_items" && kind != "follow_ups" && kind != "key_points" && kind != "decisions")
    return c.fail(400, "Unknown kind.");
  if (!b->contains("idx") || !(*b)["idx"].is_number_integer()) return c.fail(400, "idx must be a whole number.");
  auto& m = minutesOf(*doc);
  // A missing list becomes an empty one, so any index ends in the 404 below.
  if (!m.contains(kind) || !m[kind].is_array()) m[kind] = json::array();
  const auto idx = (*b)["idx"].get<std::int64_t>();
  if (idx < 0 || static_cast<std::size_t>(idx) >= m[kind].size()) return c.fail(404, "No such item.");
  // delete wins over text when both are sent.
  if (valueOr(*b, "delete", false)) {
    m[kind].erase(static_cast<std::size_t>(idx));
  } else if (b->contains("text")) {
    if (!(*b)["text"].is_string()) return c.fail(400, "text must be a text.");
    auto& item = m[kind][static_cast<std::size_t>(idx)];
    // An action item that is an object keeps its owner, due text and done mark; only the task
    // changes. Anything else is replaced whole by the text.
    if (kind == "action_items" && item.is_object())
      item["task"] = (*b)["text"];
    else
      item = (*b)["text"];
  }
  s.saveMeeting(c.param(0), *doc);
  c.reply(json::object());
}

void suggestTermVariants(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  const std::string term = lowerAscii(trimmed(valueOr(*b, "term", std::string())));
  if (term.empty()) return c.fail(400, "A term is required.");
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& s : segmentsOf(*doc)) {
    for (const auto& w : wordsOf(valueOr(s, "text", ""))) {
      // The tolerance grows with the term: a third of its length in bytes, but at least 1. A term
      // of 10 bytes allows 3 edits, one of 3 bytes allows 1. The term itself and words of one byte
      // are no variants.
      if (w.size() < 2 || w == term || editDistance(w, term) > std::max<std::size_t>(1, term.size() / 3)) continue;
      // The linear search keeps the variants in the order in which they first occur.
      auto it = std::find_if(counts.begin(), counts.end(), [&](auto& p) { return p.first == w; });
      if (it == counts.end())
        counts.emplace_back(w, 1);
      else
        ++it->second;
    }
  }
  json variants = json::array();
  for (const auto& [w, n] : counts) variants.push_back({{"text", w}, {"count", n}});
  c.reply(json{{"variants", variants}});
}

void replaceTerm(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  const std::string from = trimmed(valueOr(*b, "from", std::string()));
  const std::string to = trimmed(valueOr(*b, "to", std::string()));
  if (from.empty() || to.empty()) return c.fail(400, "Both terms are required.");
  int replaced = 0;
  for (auto& s : segmentsOf(*doc)) {
    if (!s.contains("text") || !s["text"].is_string()) continue;
    std::string t = s["text"];
    replaced += replaceWord(t, from, to);
    s["text"] = t;
  }
  auto& m = minutesOf(*doc);
  // Changes a text value in place and adds to the same count as the segments; a value of another
  // type is left alone.
  auto fix = [&](json& v) {
    if (!v.is_string()) return;
    std::string t = v;
    replaced += replaceWord(t, from, to);
    v = t;
  };
  if (m.contains("summary")) fix(m["summary"]);
  for (const char* k : {"key_points", "decisions", "follow_ups"})
    if (m.contains(k) && m[k].is_array())
      for (auto& v : m[k]) fix(v);
  if (m.contains("action_items") && m["action_items"].is_array())
    for (auto& a : m["action_items"])
      if (a.is_object() && a.contains("task")) fix(a["task"]);
  s.saveMeeting(c.param(0), *doc);
  c.reply(json{{"replaced", replaced}, {"suggestions", json::array()}});
}
}  // namespace

void addMinutesRoutes(ServiceCore& s) {
  // The path gives the meeting id as parameter 0 and the segment's index as parameter 1.
  s.addRoute("PATCH", kMeetingPath + "/segments/([^/]+)", Auth::Bearer, updateSegment);
  s.addRoute("PATCH", kMeetingPath + "/minutes", Auth::Bearer, updateMinutes);
  s.addRoute("PATCH", kMeetingPath + "/minutes/items", Auth::Bearer, updateMinutesItem);
  s.addRoute("POST", kMeetingPath + "/fix-term/suggest", Auth::Bearer, suggestTermVariants);
  s.addRoute("POST", kMeetingPath + "/replace-term", Auth::Bearer, replaceTerm);
}

}  // namespace quorvanta::service
