// A meeting's recording: served with ranges, or deleted from the service.
#include "audio_format.h"
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
void deleteAudio(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  std::error_code ec;
  std::filesystem::remove_all(s.audioDir() / c.param(0), ec);
  (*doc)["has_audio"] = false;
  (*doc)["_audio"] = json::array();
  s.saveMeeting(c.param(0), *doc);
  c.reply(json::object());
}

void getAudio(ServiceCore& s, Ctx& c) {
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  if (!valueOr(*doc, "has_audio", false) || !(*doc).contains("_audio") || (*doc)["_audio"].empty())
    return c.fail(404, "The recording is no longer stored.");
  const std::string name = (*doc)["_audio"][0];
  const std::string ext = lowerAscii(std::filesystem::path(name).extension().string());
  // Served as what it was recognised as when it was stored, never as what a browser guesses.
  c.headers.emplace_back("X-Content-Type-Options", "nosniff");
  c.file = FileAnswer{s.audioDir() / c.param(0) / name, audioContentType(ext), "", true};
}
}  // namespace

void addAudioRoutes(ServiceCore& s) {
  s.addRoute("DELETE", kMeetingPath + "/audio", Auth::Bearer, deleteAudio);
  s.addRoute("GET", kMeetingPath + "/audio", Auth::BearerOrQuery, getAudio);
}

}  // namespace quorvanta::service
