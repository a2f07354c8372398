/*
 * Builds the transcript and minutes of a meeting from fixed scripts, then derives speaking shares,
 * translations and export lines from such JSON. makeTranscript comes first, because makeMinutes
 * reads the segments it returns. Both choose the self note or the meeting by the template id, so
 * they must get the same input. exportLines prints the sections that parseSections selects and
 * goes through translateMeeting when another language is asked for. Nothing is stored here:
 * results are returned and the inputs stay unchanged.
 */
#include "minutes.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace quorvanta::service {

namespace {
// The weight is a relative share of the recording's length, not a number of seconds: the first
// meeting line has 3 of a total of 12, a quarter of the time.
struct ScriptLine {
  int speaker;
  int weight;
  const char* text;
};

// The conversation every processed meeting holds; times are spread over the recording.
const ScriptLine kMeetingScript[] = {
    {1, 3, "Thanks for joining. Let's go through the launch plan and agree on the next steps."},
    {2, 2, "Sure. The beta build is ready, but the onboarding copy still needs a final review."},
    {1, 3, "Then we ship the beta on Friday. I will send the release notes to the team by Thursday."},
    {2, 1, "Agreed. I'll finish the onboarding review by Wednesday."},
    {1, 2, "We also keep the pricing page as it is for now. Someone should check the support inbox after launch."},
    {2, 1, "Good. Let's meet again next week to look at the first feedback."},
};

const ScriptLine kSelfScript[] = {
    {1, 3, "Note to self: I need to renew the passport before the trip in March."},
    {1, 2, "Idea: a weekly summary e-mail for the whole team could save a meeting."},
    {1, 2, "Remind me to call the dentist on Monday. I decided to start running twice a week."},
};

// This exact text is the key under which speaker_names holds a chosen name, and makeMinutes writes
// the same form as the owner of its action items. Changing it here alone would break the lookup in
// exportLines.
std::string label(int speaker) { return "Speaker " + std::to_string(speaker); }

bool isSelf(const MinutesInput& in) { return in.templateId == "self"; }

// The scripts are in English, so no language, or "original" in any letter case, is recorded as
// "English". exportLines compares the requested language with this value to decide whether to
// translate.
std::string languageOf(const MinutesInput& in) {
  if (in.language.empty() || lowerAscii(in.language) == "original") return "English";
  return in.language;
}
}  // namespace

std::string defaultTitle(const MinutesInput& in) {
  if (isSelf(in)) return "Note to self";
  if (in.templateId == "interview") return "Interview";
  return "Launch plan review";
}

json makeTranscript(const MinutesInput& in) {
  const bool self = isSelf(in);
  const ScriptLine* lines = self ? kSelfScript : kMeetingScript;
  // The count has to come from the arrays themselves, since `lines` is only a pointer and carries
  // no length.
  const std::size_t count = self ? std::size(kSelfScript) : std::size(kMeetingScript);
  int totalWeight = 0;
  for (std::size_t i = 0; i < count; ++i) totalWeight += lines[i].weight;
  // A zero or negative duration is taken as one minute, so segments still get increasing times.
  const double duration = in.durationSec > 0 ? static_cast<double>(in.durationSec) : 60.0;
  json segments = json::array();
  double t = 0;
  // t adds up unrounded lengths and only the stored times are rounded to tenths, so errors do not
  // build up and each segment starts where the one before it ended. The self script over 60 s has
  // weights 3, 2, 2 of 7, which gives 0 to 25.7, 25.7 to 42.9 and 42.9 to 60.
  for (std::size_t i = 0; i < count; ++i) {
    double len = duration * lines[i].weight / totalWeight;
    double start = std::round(t * 10) / 10, end = std::round((t + len) * 10) / 10;
    segments.push_back({{"speaker", label(lines[i].speaker)}, {"start", start}, {"end", end}, {"text", lines[i].text}});
    t += len;
  }
  return json{{"segments", segments}};
}

json makeMinutes(const MinutesInput& in, const json& transcript) {
  // Reads "segments" without a check, so the transcript must be an object that has it, as
  // makeTranscript returns.
  const auto& seg = transcript["segments"];
  auto quote = [&](std::size_t i, std::size_t from, std::size_t len) {
    std::string t = seg[i]["text"];
    return t.substr(from, len);
  };
  const std::int64_t day = 24 * 3600 * 1000LL;
  // Due dates count from the start of the recording, or from now when that is unknown. With a
  // start on 2026-01-02, an item due in 3 days gets 2026-01-05, in UTC.
  const std::int64_t base = in.startedAtMs > 0 ? in.startedAtMs : nowMs();
  json m;
  if (isSelf(in)) {
    m["summary"] = "A voice note with a to-do, an idea, a reminder and a decision.";
    m["key_points"] = json::array({"A weekly summary e-mail for the whole team could save a meeting."});
    m["decisions"] = json::array({"Start running twice a week."});
    m["notes"] = json::array();
    m["action_items"] = json::array({json{{"task", "Renew the passport"},
                                          {"owner", "Speaker 1"},
                                          {"due", "before March"},
                                          {"due_date", dayUtc(base + 30 * day)},
                                          {"done", false},
                                          {"source", quote(0, 14, 33)}}});
    m["follow_ups"] = json::array({"Call the dentist on Monday."});
    m["kind"] = "voice note";
  } else {
    // An empty title leaves out the whole "for" clause instead of printing empty quotation marks.
    m["summary"] = "The team reviewed the launch plan" +
                   (in.title.empty() ? std::string() : " for \u201C" + in.title + "\u201D") +
                   " and agreed to ship the beta on Friday after a final review of the onboarding copy.";
    m["key_points"] = json::array({"The beta build is ready.", "The onboarding copy needs a final review.",
                                   "The pricing page stays as it is for now."});
    m["decisions"] = json::array({"Ship the beta on Friday.", "Keep the current pricing page."});
    m["notes"] = json::array(
        {json{{"theme", "Launch"},
              {"points",
               json::array({json{{"text", "Beta build is ready"}, {"detail", json::array({"Ships on Friday"})}},
                            "Release notes go to the team on Thursday"})}},
         json{{"theme", "Support"}, {"points", json::array({"Watch the support inbox after launch"})}}});
    // The last item has neither "due" nor "due_date", so readers must treat both as optional. Its
    // owner "Unassigned" is also what exportLines prints for an item without an owner.
    m["action_items"] = json::array({
        json{{"task", "Send the release notes to the team"},
             {"owner", "Speaker 1"},
             {"due", "Thursday"},
             {"due_date", dayUtc(base + 3 * day)},
             {"done", false},
             {"source", "I will send the release notes to the team by Thursday"}},
        json{{"task", "Finish the onboarding review"},
             {"owner", "Speaker 2"},
             {"due", "Wednesday"},
             {"due_date", dayUtc(base + 2 * day)},
             {"done", false},
             {"source", "I'll finish the onboarding review by Wednesday"}},
        json{{"task", "Check the support inbox after launch"},
             {"owner", "Unassigned"},
             {"done", false},
             {"source", "Someone should check the support inbox after launch"}},
    });
    m["follow_ups"] = json::array({"Meet next week to look at the first feedback."});
    m["kind"] = in.templateId == "interview" ? "interview" : "call";
  }
  // A meeting with a parent reports what became of the parent's action items. An item with "done"
  // true becomes status "done"; one with false, null or no "done" becomes "open" with the note
  // "not discussed". An empty parent list still gives an empty "previous_action_items", while
  // without a parent the key is absent.
  if (in.parentMinutes && in.parentMinutes->is_object() && (*in.parentMinutes).contains("action_items")) {
    json prev = json::array();
    for (const auto& item : (*in.parentMinutes)["action_items"]) {
      if (!item.is_object()) continue;
      const bool done = valueOr(item, "done", false);
      json p{{"task", valueOr(item, "task", "")}, {"status", done ? "done" : "open"}};
      if (!done) p["note"] = "not discussed";
      prev.push_back(p);
    }
    m["previous_action_items"] = prev;
  }
  m["language"] = languageOf(in);
  return m;
}

json talkRatio(const json& transcript) {
  // A vector instead of a map keeps speakers in the order they first speak, which the stable sort
  // below preserves between equal totals.
  std::vector<std::pair<std::string, double>> totals;
  double all = 0;
  if (transcript.is_object() && transcript.contains("segments") && transcript["segments"].is_array()) {
    for (const auto& s : transcript["segments"]) {
      if (!s.is_object() || !s.contains("speaker") || !s["speaker"].is_string()) continue;
      // A missing end falls back to the start, so the segment adds no time; an end before the
      // start also counts as 0. The speaker is still listed.
      double start = valueOr(s, "start", 0.0), end = valueOr(s, "end", start);
      double len = std::max(0.0, end - start);
      std::string who = s["speaker"];
      auto it = std::find_if(totals.begin(), totals.end(), [&](auto& p) { return p.first == who; });
      if (it == totals.end())
        totals.emplace_back(who, len);
      else
        it->second += len;
      all += len;
    }
  }
  std::stable_sort(totals.begin(), totals.end(), [](auto& a, auto& b) { return a.second > b.second; });
  json out = json::array();
  // Shares are fractions rounded to three decimals, so they may not add up to exactly 1. The
  // meeting script over 60 s gives "Speaker 1" 40 s and 0.667, "Speaker 2" 20 s and 0.333. When
  // all lengths are 0 the share is 0, which avoids dividing by zero.
  for (const auto& [who, secs] : totals)
    out.push_back({{"speaker", who},
                   {"share", all > 0 ? std::round(secs / all * 1000) / 1000 : 0.0},
                   {"seconds", std::round(secs)}});
  return out;
}

// Marks texts with the language instead of changing their words: for "German", "The beta build is
// ready." becomes "[German] The beta build is ready." It works on a copy of the minutes. Notes,
// owners, due texts and sources keep their text.
json translateMeeting(const json& minutes, const json& transcript, const std::string& language) {
  const std::string mark = "[" + language + "] ";
  json tm = minutes.is_object() ? minutes : json::object();
  for (const char* k : {"key_points", "decisions", "follow_ups"}) {
    if (!tm.contains(k) || !tm[k].is_array()) continue;
    for (auto& v : tm[k])
      if (v.is_string()) v = mark + v.get<std::string>();
  }
  if (tm.contains("summary") && tm["summary"].is_string()) tm["summary"] = mark + tm["summary"].get<std::string>();
  if (tm.contains("action_items") && tm["action_items"].is_array())
    for (auto& a : tm["action_items"])
      if (a.is_object() && a.contains("task") && a["task"].is_string()) a["task"] = mark + a["task"].get<std::string>();
  tm["language"] = language;
  json texts = json::array();
  // Each segment adds one entry, even one without a text, so that entry i belongs to segment i.
  // exportLines pairs the two lists by this index.
  if (transcript.is_object() && transcript.contains("segments") && transcript["segments"].is_array())
    for (const auto& s : transcript["segments"])
      texts.push_back(mark + (s.is_object() && s.contains("text") && s["text"].is_string()
                                  ? s["text"].get<std::string>()
                                  : std::string()));
  return json{{"summary_json", tm}, {"segment_texts", texts}};
}

std::set<std::string> parseSections(const std::string& param, bool transcriptOnly) {
  static const std::set<std::string> known = {"summary",      "key_points", "decisions", "notes",
                                              "action_items", "follow_ups", "transcript"};
  std::set<std::string> out;
  std::size_t i = 0;
  // i may equal the size, after a trailing comma or for an empty parameter; substr allows that
  // position and gives an empty key, which is dropped as unknown. "summary, foo,decisions" yields
  // summary and decisions.
  while (i <= param.size()) {
    auto comma = param.find(',', i);
    std::string key = trimmed(param.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
    if (known.count(key)) out.insert(key);
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  // Reached also when every given name was unknown. transcriptOnly changes only this default: a
  // request that names "summary" gets the summary either way. Otherwise the default is every
  // section but the transcript.
  if (out.empty()) {
    if (transcriptOnly) return {"transcript"};
    out = known;
    out.erase("transcript");
  }
  return out;
}

std::vector<DocLine> exportLines(const json& meeting, const std::set<std::string>& sections,
                                 const std::string& language) {
  using K = DocLine::Kind;
  // Minutes and transcript are copies, so the translated texts written into them below never reach
  // the caller's meeting.
  json minutes = meeting.contains("summary_json") && meeting["summary_json"].is_object() ? meeting["summary_json"]
                                                                                         : json::object();
  json transcript = meeting.contains("transcript_json") && meeting["transcript_json"].is_object()
                        ? meeting["transcript_json"]
                        : json::object();
  // Translates only when the minutes are in another language. Letter case is ignored in that
  // comparison, so "english" leaves minutes marked "English" as they are.
  if (!language.empty() && language != "original" &&
      lowerAscii(valueOr(minutes, "language", "")) != lowerAscii(language)) {
    json tr = translateMeeting(minutes, transcript, language);
    minutes = tr["summary_json"];
    auto texts = tr["segment_texts"];
    if (transcript.contains("segments") && transcript["segments"].is_array())
      for (std::size_t i = 0; i < transcript["segments"].size() && i < texts.size(); ++i)
        transcript["segments"][i]["text"] = texts[i];
  }
  json names = meeting.contains("speaker_names") && meeting["speaker_names"].is_object() ? meeting["speaker_names"]
                                                                                         : json::object();
  // Falls back to the label itself when no name was chosen. It serves action item owners as well
  // as transcript speakers, so a renamed speaker appears alike in both.
  auto nameOf = [&](const std::string& label) {
    return names.contains(label) && names[label].is_string() ? names[label].get<std::string>() : label;
  };
  std::vector<DocLine> out;
  out.push_back({K::Title, valueOr(meeting, "title", std::string("Meeting"))});
  if (meeting.contains("started_at") && meeting["started_at"].is_string())
    out.push_back({K::Text, meeting["started_at"].get<std::string>()});
  // Adds a heading and bullets for one list of the minutes, or nothing at all when the section was
  // not asked for or the list is missing or empty.
  auto strings = [&](const char* key, const char* heading) {
    if (!sections.count(key) || !minutes.contains(key) || !minutes[key].is_array() || minutes[key].empty()) return;
    out.push_back({K::Heading, heading});
    for (const auto& v : minutes[key])
      if (v.is_string()) out.push_back({K::Bullet, v.get<std::string>()});
  };
  if (sections.count("summary") && minutes.contains("summary") && minutes["summary"].is_string()) {
    out.push_back({K::Heading, "Summary"});
    out.push_back({K::Text, minutes["summary"].get<std::string>()});
  }
  strings("key_points", "Key takeaways");
  strings("decisions", "Decisions");
  if (sections.count("notes") && minutes.contains("notes") && minutes["notes"].is_array() &&
      !minutes["notes"].empty()) {
    out.push_back({K::Heading, "Notes"});
    for (const auto& theme : minutes["notes"]) {
      if (!theme.is_object()) continue;
      out.push_back({K::Text, valueOr(theme, "theme", std::string())});
      if (theme.contains("points") && theme["points"].is_array())
        for (const auto& p : theme["points"]) {
          // A point is either a plain string or an object with a "text"; makeMinutes writes both
          // forms. The "detail" list of an object is not printed.
          if (p.is_string())
            out.push_back({K::Bullet, p.get<std::string>()});
          else if (p.is_object() && p.contains("text") && p["text"].is_string())
            out.push_back({K::Bullet, p["text"].get<std::string>()});
        }
    }
  }
  if (sections.count("action_items") && minutes.contains("action_items") && minutes["action_items"].is_array() &&
      !minutes["action_items"].empty()) {
    out.push_back({K::Heading, "Action items"});
    for (const auto& a : minutes["action_items"]) {
      if (!a.is_object()) continue;
      std::string line = valueOr(a, "task", std::string());
      std::string owner = valueOr(a, "owner", std::string("Unassigned"));
      // With "Speaker 1" named "Host", the first meeting item reads "Send the release notes to the
      // team — Host (due Thursday)". Without a due text the bracket is left out.
      line += " \u2014 " + nameOf(owner);
      if (a.contains("due") && a["due"].is_string()) line += " (due " + a["due"].get<std::string>() + ")";
      out.push_back({K::Bullet, line});
    }
  }
  // The order of these blocks fixes the order of the export, since the set of sections does not
  // keep the order of the request.
  strings("follow_ups", "Follow-ups");
  // Unlike the lists above, an empty segment list still gets its heading.
  if (sections.count("transcript") && transcript.contains("segments") && transcript["segments"].is_array()) {
    out.push_back({K::Heading, "Transcript"});
    for (const auto& s : transcript["segments"]) {
      if (!s.is_object()) continue;
      out.push_back(
          {K::Text, nameOf(valueOr(s, "speaker", std::string("Speaker"))) + ": " + valueOr(s, "text", std::string())});
    }
  }
  return out;
}

}  // namespace quorvanta::service
