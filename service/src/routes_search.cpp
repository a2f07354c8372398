// Across meetings: search, statistics, a question to all meetings and the briefs before a
// meeting.
#include <cmath>
#include <set>

#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// Day 0, 1 January 1970, was a Thursday, so adding 3 moves the change of week to Monday: Sunday
// the 4th is day 3 and gives (3 + 3) / 7 = 0, Monday the 5th is day 4 and gives 1.
std::int64_t weekIndex(std::int64_t ms) { return (ms / 86400000LL + 3) / 7; }  // weeks start on Monday

std::string snippetAround(const std::string& text, std::size_t at, std::size_t len) {
  // Positions are bytes. A hit of 5 bytes at 100 in a long text gives 60 to 165. The loops then
  // widen both ends past UTF-8 continuation bytes (10xxxxxx), since a cut inside a character would
  // make the snippet invalid text.
  std::size_t from = at > 40 ? at - 40 : 0;
  while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xc0) == 0x80) --from;
  std::size_t to = std::min(text.size(), at + len + 60);
  while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xc0) == 0x80) ++to;
  // The ellipsis stands only on a side where text was left out.
  return (from > 0 ? "\u2026" : "") + text.substr(from, to - from) + (to < text.size() ? "\u2026" : "");
}

void search(ServiceCore& s, Ctx& c) {
  const std::string q = trimmed(c.query.count("q") ? c.query["q"] : "");
  json results = json::array();
  if (q.empty()) return c.reply(json{{"results", results}});
  const std::string lq = lowerAscii(q);
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    if (valueOr(doc, "status", "") == "processing") continue;
    // Adds a result and returns true if the text holds the search words. The callers stop at the
    // first true, so a meeting appears at most once, found in this order: title, transcript,
    // summary, action items.
    auto hit = [&](const std::string& text, const char* where, const std::string& speaker) {
      auto at = lowerAscii(text).find(lq);
      if (at == std::string::npos) return false;
      // The position was found in the lowered text but is applied to the original, so lowerAscii
      // has to keep every byte in its place.
      json r = {{"id", doc["id"]}, {"snippet", snippetAround(text, at, q.size())}, {"where", where}};
      for (const char* k : {"title", "started_at"})
        if (doc.contains(k)) r[k] = doc[k];
      if (!speaker.empty()) {
        // The segment's label is replaced by the name given to it in this meeting; without one,
        // the label itself is answered.
        const json names = valueOr(doc, "speaker_names", json::object());
        r["speaker"] =
            names.contains(speaker) && names[speaker].is_string() ? names[speaker].get<std::string>() : speaker;
      }
      results.push_back(r);
      return true;
    };
    if (hit(valueOr(doc, "title", std::string()), "title", "")) continue;
    bool found = false;
    if (doc.contains("transcript_json") && doc["transcript_json"].contains("segments"))
      for (const auto& s : doc["transcript_json"]["segments"])
        if (s.is_object() &&
            hit(valueOr(s, "text", std::string()), "transcript", valueOr(s, "speaker", std::string()))) {
          found = true;
          break;
        }
    if (found) continue;
    if (doc.contains("summary_json") && doc["summary_json"].is_object())
      if (hit(valueOr(doc["summary_json"], "summary", std::string()), "summary", "")) continue;
    for (const auto& a : itemsOf(doc, "action_items"))
      if (a.is_object() && hit(valueOr(a, "task", std::string()), "action items", "")) break;
  }
  c.reply(json{{"results", results}});
}

void statistics(ServiceCore& s, Ctx& c) {
  std::int64_t meetings = 0, totalSec = 0, monthSec = 0, first = 0;
  std::set<std::string> days, selfDays;
  std::set<std::int64_t> weeks, selfWeeks;
  const auto now = nowMs();
  // The month is the first seven characters of the day, as in "2024-05", and is taken in UTC like
  // the days below.
  const std::string month = dayUtc(now).substr(0, 7);
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    const auto at = startedMs(doc);
    // Private notes count towards their own days and streak only, and stay out of the meeting
    // totals, the average and the first meeting.
    if (valueOr(doc, "template", std::string()) == "self") {
      selfDays.insert(dayUtc(at));
      selfWeeks.insert(weekIndex(at));
      continue;
    }
    ++meetings;
    const auto sec = valueOr(doc, "duration_sec", std::int64_t{0});
    totalSec += sec;
    if (dayUtc(at).substr(0, 7) == month) monthSec += sec;
    days.insert(dayUtc(at));
    weeks.insert(weekIndex(at));
    // 0 stands for "none yet", and the answer turns it into null.
    if (first == 0 || at < first) first = at;
  }
  // Counts back week by week to the first gap. If the current week is 100 and the set holds 99, 98
  // and 96, the count starts at 99 and gives 2.
  auto streak = [&](const std::set<std::int64_t>& w) {
    std::int64_t n = 0, week = weekIndex(now);
    if (!w.count(week)) --week;  // the current week may still come
    while (w.count(week)) {
      ++n;
      --week;
    }
    return n;
  };
  // Minutes are rounded by adding half a minute: 89 seconds give 1, 90 give 2. The average keeps
  // one decimal: 5000 seconds over 3 meetings are 27.78 minutes and answer as 27.8. Without
  // meetings it is 0.0, which also avoids dividing by zero.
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
}

void askAllMeetings(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  const std::string question = trimmed(valueOr(*b, "question", std::string()));
  // size() counts bytes. A UTF-8 character takes at most four, so 500 characters fit into 2000
  // bytes whatever the script.
  if (question.empty() || question.size() > 2000) return c.fail(400, "A question of up to 500 characters is required.");
  {
    // The lock spans the clean-up, the count and the insert. Otherwise two questions at once could
    // both count 19 and both be let in.
    std::lock_guard lock(s.db.mutex());
    s.db.exec("DELETE FROM campaign_taps WHERE campaign = '__ask__' AND at < ?1", {nowMs() - 60000});
    auto n =
        s.db.queryOne("SELECT COUNT(*) FROM campaign_taps WHERE campaign = '__ask__' AND user_id = ?1", {c.userId});
    // The 21st question within 60 seconds is refused. It is not recorded, so asking again too
    // early does not lengthen the wait.
    if (n && n->integer(0) >= 20) return c.fail(429, "Too many questions; wait a minute.");
    s.db.exec("INSERT INTO campaign_taps (user_id, campaign, at) VALUES (?1, '__ask__', ?2)", {c.userId, nowMs()});
  }
  std::vector<std::string> words;
  {
    std::string w;
    // The added space ends the last word, which would otherwise never reach the list.
    for (unsigned char ch : question + " ") {
      // Bytes from 0x80 up belong to UTF-8 characters beyond ASCII and count as letters, so such
      // words are not torn apart.
      if (std::isalnum(ch) || ch >= 0x80)
        w.push_back(static_cast<char>(std::tolower(ch)));
      else {
        // The length is in bytes: "for" is dropped, while "für" has four and is kept.
        if (w.size() > 3) words.push_back(w);
        w.clear();
      }
    }
  }
  json sources = json::array();
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    if (valueOr(doc, "status", "") != "ready" || !doc.contains("transcript_json")) continue;
    for (const auto& s : valueOr(doc["transcript_json"], "segments", json::array())) {
      const std::string text = valueOr(s, "text", std::string());
      const std::string lt = lowerAscii(text);
      // This looks for parts of words, unlike askMeeting: "plan" also finds "planning". If the
      // question has no word long enough, none_of is true for every segment and nothing is found.
      if (std::none_of(words.begin(), words.end(), [&](auto& w) { return lt.find(w) != std::string::npos; })) continue;
      json src = {{"meeting_id", doc["id"]}, {"quote", text}};
      for (const char* k : {"title", "started_at"})
        if (doc.contains(k)) src[k] = doc[k];
      sources.push_back(src);
      // One quote per meeting, so the number in the answer counts meetings and stops at five.
      break;
    }
    if (sources.size() >= 5) break;
  }
  // Calling sources[0] the most recent relies on listMeetingDocs giving the newest meeting first.
  std::string answer = sources.empty() ? "None of your meetings mention that yet."
                                       : "Your meetings mention it " + std::to_string(sources.size()) +
                                             " time(s); the most recent: " + sources[0]["quote"].get<std::string>();
  c.reply(json{{"answer", answer}, {"sources", sources}});
}

void prepBriefs(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!b->contains("titles") || !(*b)["titles"].is_array()) return c.fail(400, "titles must be a list.");
  // Loaded once, before the loop, because every title is compared with all meetings.
  auto docs = s.listMeetingDocs(c.userId);
  json briefs = json::object();
  for (const auto& t : (*b)["titles"]) {
    if (!t.is_string()) continue;
    const std::string title = trimmed(t.get<std::string>());
    int open = 0;
    std::map<std::string, int> owners;
    for (const auto& doc : docs) {
      // The whole title has to match, apart from case, so a brief gathers the open tasks of
      // earlier meetings in a series.
      if (lowerAscii(valueOr(doc, "title", std::string())) != lowerAscii(title)) continue;
      const json names = valueOr(doc, "speaker_names", json::object());
      for (const auto& a : itemsOf(doc, "action_items")) {
        if (!a.is_object() || valueOr(a, "done", false)) continue;
        ++open;
        std::string owner = valueOr(a, "owner", std::string("Unassigned"));
        if (names.contains(owner) && names[owner].is_string()) owner = names[owner];
        // Tasks without an owner count as open but never for an owner, so a brief may have "open"
        // and no "top_owner".
        if (owner != "Unassigned") ++owners[owner];
      }
    }
    // A title without open tasks gets no entry at all.
    if (open == 0) continue;
    json brief = {{"open", open}};
    // The map is sorted by name and max_element returns the first of equal values, so with Ann 2
    // and Bob 2 the answer is Ann.
    auto top = std::max_element(owners.begin(), owners.end(), [](auto& a, auto& b2) { return a.second < b2.second; });
    if (top != owners.end()) {
      brief["top_owner"] = top->first;
      brief["top_owner_count"] = top->second;
    }
    // The key is the trimmed title, so " Weekly " is answered under "Weekly".
    briefs[title] = brief;
  }
  c.reply(json{{"briefs", briefs}});
}
}  // namespace

// These paths capture nothing; the handlers take their meetings from listMeetingDocs by the
// caller's id.
void addSearchRoutes(ServiceCore& s) {
  s.addRoute("GET", "/api/search", Auth::Bearer, search);
  s.addRoute("GET", "/api/stats", Auth::Bearer, statistics);
  s.addRoute("POST", "/api/ask", Auth::Bearer, askAllMeetings);
  s.addRoute("POST", "/api/prep", Auth::Bearer, prepBriefs);
}

}  // namespace quorvanta::service
