/*
 * Gives tolerant access to a meeting's JSON document and builds the copies that clients receive.
 * The functions that take a document they may change put an empty value where the transcript or
 * minutes are missing or of the wrong type, then return a reference into it. The const readers
 * leave it alone and return an empty list, object or zero instead.
 */
#include "meeting_doc.h"

#include <algorithm>

namespace quorvanta::service {

bool isInternalKey(const std::string& key) { return !key.empty() && key[0] == '_'; }

json publicMeeting(const json& doc, std::int64_t readyAt) {
  json out = json::object();
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!isInternalKey(it.key())) out[it.key()] = it.value();
  // Adding 999 rounds up to whole seconds: 1500 ms left gives 2 and 1 ms gives 1. A deadline
  // already past gives 0.
  if (valueOr(out, "status", "") == "processing")
    out["eta_seconds"] = std::max<std::int64_t>(0, (readyAt - nowMs() + 999) / 1000);
  return out;
}

json listItem(const json& doc, std::int64_t readyAt) {
  json out = json::object();
  // Only listed keys are copied, so a new document key stays out of the list until it is named
  // here.
  for (const char* k :
       {"id", "status", "title", "started_at", "created_at", "duration_sec", "folder_id", "folder_auto",
        "folder_suggested", "bookmarked", "shared_from", "parent_id", "error", "processing_tier", "queued"})
    if (doc.contains(k)) out[k] = doc[k];
  if (valueOr(out, "status", "") == "processing")
    out["eta_seconds"] = std::max<std::int64_t>(0, (readyAt - nowMs() + 999) / 1000);
  return out;
}

// Nine digits at most keep the value below 1000000000, so stoul in indexParam cannot overflow.
bool allDigits(const std::string& s) {
  return !s.empty() && s.size() < 10 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string baseNameOf(const std::string& name) {
  auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::optional<std::size_t> indexParam(const std::string& s) {
  if (!allDigits(s)) return std::nullopt;
  return static_cast<std::size_t>(std::stoul(s));
}

json& segmentsOf(json& doc) {
  if (!doc.contains("transcript_json") || !doc["transcript_json"].is_object())
    doc["transcript_json"] = json{{"segments", json::array()}};
  if (!doc["transcript_json"].contains("segments") || !doc["transcript_json"]["segments"].is_array())
    doc["transcript_json"]["segments"] = json::array();
  // The reference points inside doc. An ordered_json object keeps its members in a vector, so
  // adding a key to doc or to transcript_json can invalidate it.
  return doc["transcript_json"]["segments"];
}

json& minutesOf(json& doc) {
  if (!doc.contains("summary_json") || !doc["summary_json"].is_object()) doc["summary_json"] = json::object();
  return doc["summary_json"];
}

const json& itemsOf(const json& doc, const char* key) {
  // Static because callers get a reference, which must outlive the call.
  static const json empty = json::array();
  if (!doc.contains("summary_json") || !doc["summary_json"].is_object()) return empty;
  const auto& m = doc["summary_json"];
  if (!m.contains(key) || !m[key].is_array()) return empty;
  return m[key];
}

json* actionItemAt(json& minutes, const std::string& index) {
  const auto idx = indexParam(index);
  if (!idx || !minutes.contains("action_items") || !minutes["action_items"].is_array() ||
      *idx >= minutes["action_items"].size())
    return nullptr;
  return &minutes["action_items"][*idx];
}

json speakerNamesOf(const json& doc) {
  return doc.contains("speaker_names") && doc["speaker_names"].is_object() ? doc["speaker_names"] : json::object();
}

std::int64_t startedMs(const json& doc) {
  if (doc.contains("started_at") && doc["started_at"].is_string())
    if (auto ms = parseIsoMs(doc["started_at"].get<std::string>())) return *ms;
  if (doc.contains("created_at") && doc["created_at"].is_string())
    if (auto ms = parseIsoMs(doc["created_at"].get<std::string>())) return *ms;
  return 0;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (unsigned char c : text) {
    // Bytes from 0x80 up count as letters, which keeps UTF-8 words whole: "Don't e-mail" gives
    // "don't", "e", "mail".
    if (std::isalnum(c) || c >= 0x80 || c == '\'')
      w.push_back(static_cast<char>(std::tolower(c)));
    else if (!w.empty()) {
      out.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

}  // namespace quorvanta::service
