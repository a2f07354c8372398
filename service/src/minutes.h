// Deterministic stand-in for transcription and minutes writing.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents.h"
#include "impl.h"

namespace quorvanta::service {

struct MinutesInput {
  std::string title;             // may be empty
  std::int64_t durationSec = 0;  // 0: unknown
  std::int64_t startedAtMs = 0;
  std::string templateId;             // "", "self", "interview", ...
  std::string language;               // "", "original" or an English language name
  std::optional<json> parentMinutes;  // the summary_json of the meeting this one follows up
};

// The transcript ({"segments": [...]}) of a processed recording: two speakers.
json makeTranscript(const MinutesInput& in);
// The minutes (summary_json) for that transcript.
json makeMinutes(const MinutesInput& in, const json& transcript);
// The title the service gives a meeting that has none.
std::string defaultTitle(const MinutesInput& in);
// Talk shares of a transcript: [{"speaker", "share", "seconds"}], most talkative first.
json talkRatio(const json& transcript);
// A translation of minutes and transcript texts (marked with the language).
json translateMeeting(const json& minutes, const json& transcript, const std::string& language);

// Export content of a meeting: the sections asked ("" = the default set), in the fixed order.
std::vector<DocLine> exportLines(const json& meeting, const std::set<std::string>& sections,
                                 const std::string& language);
std::set<std::string> parseSections(const std::string& param, bool transcriptOnly);

}  // namespace quorvanta::service
