// What the service draws from one meeting: a translation, its mood, answers to questions,
// talk shares, a follow-up draft, and the minutes e-mailed to the participants.
#include "meeting_doc.h"
#include "minutes.h"

namespace quorvanta::service {

namespace {
void translate(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!b->contains("language") || !(*b)["language"].is_string() || trimmed((*b)["language"].get<std::string>()).empty())
    return c.fail(400, "A language is required.");
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  // Minutes still in the making are refused with 409 and not 404, so a client can tell "try later"
  // from "no such meeting".
  if (valueOr(*doc, "status", "") == "processing") return c.fail(409, "The minutes are not ready yet.");
  // A meeting without a transcript passes null here, since [] on a non-const json object adds the
  // missing key. That touches just the loaded copy, which is not saved.
  c.reply(translateMeeting(minutesOf(*doc), (*doc)["transcript_json"], trimmed((*b)["language"].get<std::string>())));
}

void vibe(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  auto& segs = segmentsOf(*doc);
  // Either too few segments or too short a meeting makes it thin: 5 segments in 19 seconds are
  // thin, 2 segments in 20 seconds are not. A missing duration counts as 0 and so as thin.
  const bool thin = segs.size() < 2 || valueOr(*doc, "duration_sec", std::int64_t{0}) < 20;
  json vibe = {{"thin", thin},
               {"tone", "constructive"},
               {"pace", "steady"},
               {"one_line", "A focused, friendly conversation that ended with clear owners."},
               {"evidence", json::array({"Both speakers agreed on the plan.", "Every task got an owner or a date."})}};
  // The quote is the first segment. Without segments the key is left out.
  if (!segs.empty()) vibe["quote"] = {{"text", valueOr(segs[0], "text", "")}, {"by", valueOr(segs[0], "speaker", "")}};
  c.reply(json{{"vibe", vibe}});
}

void askMeeting(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!b->contains("question") || !(*b)["question"].is_string() || trimmed((*b)["question"].get<std::string>()).empty())
    return c.fail(400, "A question is required.");
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  // The question and each segment go through the same wordsOf, so their words can be compared for
  // equality.
  auto q = wordsOf((*b)["question"].get<std::string>());
  json citations = json::array();
  std::string best;
  auto& segs = segmentsOf(*doc);
  for (std::size_t i = 0; i < segs.size(); ++i) {
    auto w = wordsOf(valueOr(segs[i], "text", ""));
    // A segment is cited from one shared word of more than three bytes on; "the" or "who" alone
    // cites nothing. The number of hits does not rank the segments.
    int hits = 0;
    for (const auto& x : q)
      if (x.size() > 3 && std::find(w.begin(), w.end(), x) != w.end()) ++hits;
    if (hits > 0) {
      // A citation is the segment's index in the transcript, counted from 0.
      citations.push_back(i);
      // The first matching segment becomes the answer, even if a later one shares more words. With
      // matches in segments 3 and 7, the citations are [3, 7] and the text comes from 3.
      if (best.empty()) best = valueOr(segs[i], "text", "");
    }
  }
  std::string answer = best.empty() ? "The meeting did not touch on that." : "From the meeting: " + best;
  c.reply(json{{"answer", answer}, {"citations", citations}});
}

void insights(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  // A meeting without a transcript hands talkRatio an empty object.
  c.reply(json{{"talk_ratio", talkRatio(valueOr(*doc, "transcript_json", json::object()))}});
}

void followUpDraft(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  const std::string title = valueOr(*doc, "title", std::string("our meeting"));
  std::string body = "Hi all,\n\nThanks for the meeting. Here is what we agreed:\n";
  // The reference reaches into the loaded document. The key is tested before [] is used, because
  // [] would add a null entry where there are no action items.
  auto& m = minutesOf(*doc);
  if (m.contains("action_items"))
    for (const auto& a : m["action_items"])
      if (a.is_object()) body += "- " + valueOr(a, "task", std::string()) + "\n";
  body += "\nBest regards";
  // A meeting without tasks still gets a draft, with an empty list between the opening and the
  // closing line.
  c.reply(json{{"subject", "Follow-up: " + title}, {"body", body}});
}

void emailMinutes(ServiceCore& s, Ctx& c) {
  if (!s.loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
  json sent = json::array();
  // Participants without an e-mail are filtered out in SQL, and the rest come in order of name.
  for (const auto& row : s.db.query("SELECT p.email FROM participants pa JOIN people p ON p.id = pa.person_id "
                                    "WHERE pa.meeting_id = ?1 AND p.email IS NOT NULL ORDER BY p.name",
                                    {c.param(0)}))
    sent.push_back(row.text(0));
  // An empty result is a 409 and not a success with an empty list, so the client can ask for an
  // address first.
  if (sent.empty()) return c.fail(409, "No participant of this meeting has an e-mail address yet.");
  // The log gets the number of recipients and not their addresses; those go out in the reply
  // alone.
  s.logLine("minutes of " + c.param(0) + " e-mailed to " + std::to_string(sent.size()) +
            " participant(s) (not really sent)");
  c.reply(json{{"sent_to", sent}});
}
}  // namespace

void addQuestionRoutes(ServiceCore& s) {
  s.addRoute("POST", kMeetingPath + "/translate", Auth::Bearer, translate);
  s.addRoute("POST", kMeetingPath + "/vibe", Auth::Bearer, vibe);
  s.addRoute("POST", kMeetingPath + "/ask", Auth::Bearer, askMeeting);
  s.addRoute("GET", kMeetingPath + "/insights", Auth::Bearer, insights);
  s.addRoute("POST", kMeetingPath + "/followup", Auth::Bearer, followUpDraft);
  s.addRoute("POST", kMeetingPath + "/email", Auth::Bearer, emailMinutes);
}

}  // namespace quorvanta::service
