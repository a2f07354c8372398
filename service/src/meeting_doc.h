// Reading and shaping the JSON document of a meeting, shared by the route files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "impl.h"

namespace quorvanta::service {

// The path of one meeting; its id is the first capture.
inline const std::string kMeetingPath = "/api/meetings/([^/]+)";

// Keys starting with "_" are the service's own and never leave it.
bool isInternalKey(const std::string& key);
// The meeting as the client sees it (with eta_seconds while it is processing).
json publicMeeting(const json& doc, std::int64_t readyAt);
// One entry of the meeting list.
json listItem(const json& doc, std::int64_t readyAt);

bool allDigits(const std::string& s);  // 1 to 9 digits
// A list index given as text in a path.
std::optional<std::size_t> indexParam(const std::string& s);
std::string baseNameOf(const std::string& name);  // the part after the last "/" or "\"

// The transcript's segments and the minutes, created empty when missing.
json& segmentsOf(json& doc);
json& minutesOf(json& doc);
// A list of the minutes ("action_items", "key_points", ...); an empty list when missing.
const json& itemsOf(const json& doc, const char* key);
// The action item a task route names by its index in the minutes, or null when there is none.
json* actionItemAt(json& minutes, const std::string& index);
// The speaker names of a meeting ({} when missing).
json speakerNamesOf(const json& doc);
// The words of a text, lower-cased (ASCII), for matching questions and terms.
std::vector<std::string> wordsOf(const std::string& text);
// When the meeting started (or was created), in ms since the epoch; 0 when unknown.
std::int64_t startedMs(const json& doc);

}  // namespace quorvanta::service
