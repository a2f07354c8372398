// Share links: creating one for a meeting; its preview is open to anyone holding the link, its
// import needs an account.
#include "meeting_doc.h"

namespace quorvanta::service {

namespace {
// The meeting and whether it is redacted, for a live share token.
std::optional<std::pair<std::string, bool>> shareOf(ServiceCore& s, const std::string& token) {
  // The table holds the token's hash, so the token given is hashed in the same way and looked up
  // by that.
  auto row =
      s.db.queryOne("SELECT meeting_id, redact, expires_at FROM shares WHERE token_hash = ?1", {sha256Hex(token)});
  if (!row) return std::nullopt;
  // A null expiry never runs out. A link is dead from the very millisecond it names, and callers
  // cannot tell it from an unknown one.
  if (!row->isNull(2) && row->integer(2) <= nowMs()) return std::nullopt;
  return std::make_pair(row->text(0), row->integer(1) != 0);
}

void createShareLink(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!s.loadMeeting(c.userId, c.param(0))) return c.fail(404, "Meeting not found.");
  const bool redact = valueOr(*b, "redact", false);
  std::optional<std::int64_t> expires;
  // Leaving the key out and sending null both make a link without an end.
  if (b->contains("expires_in_days") && !(*b)["expires_in_days"].is_null()) {
    if (!(*b)["expires_in_days"].is_number() || (*b)["expires_in_days"].get<double>() <= 0 ||
        (*b)["expires_in_days"].get<double>() > 3650)
      return c.fail(400, "expires_in_days must be a positive number of days or null.");
    // Parts of a day work too: 0.5 gives 43,200,000 ms, twelve hours. The upper bound checked
    // above keeps the product far inside 64 bits.
    expires = nowMs() + static_cast<std::int64_t>((*b)["expires_in_days"].get<double>() * 86400000.0);
  }
  // The plain token leaves in this reply and is not stored, so a lost link cannot be shown again;
  // a new one has to be made.
  const std::string token = randomToken(18);
  s.db.exec(
      "INSERT INTO shares (token_hash, meeting_id, user_id, redact, expires_at, created_at) VALUES (?1, ?2, ?3, ?4, "
      "?5, ?6)",
      {sha256Hex(token), c.param(0), c.userId, std::int64_t{redact ? 1 : 0},
       expires ? DbValue(*expires) : DbValue(std::monostate{}), nowMs()});
  // The app opens "quorvanta://share/<token>" links itself (the token is the first path segment).
  c.reply(json{{"url", "quorvanta://share/" + token},
               {"token", token},
               {"expires_at", expires ? json(isoUtc(*expires)) : json(nullptr)}});
}

void sharePreview(ServiceCore& s, Ctx& c) {
  auto share = shareOf(s, c.param(0));
  if (!share) return c.fail(404, "This link has expired or does not exist.");
  // The token stands in for ownership here, so the meeting is loaded without a user id. If it is
  // gone, the answer is the same as for an expired link.
  auto doc = s.loadMeetingAnyOwner(share->first);
  if (!doc) return c.fail(404, "This link has expired or does not exist.");
  json preview = {{"title", valueOr(*doc, "title", std::string("Meeting"))}};
  if (doc->contains("duration_sec")) preview["duration_sec"] = (*doc)["duration_sec"];
  if (doc->contains("started_at")) preview["started_at"] = (*doc)["started_at"];
  preview["redacted"] = share->second;
  c.reply(preview);
}

void importShare(ServiceCore& s, Ctx& c) {
  auto share = shareOf(s, c.param(0));
  if (!share) return c.fail(404, "This link has expired or does not exist.");
  std::string owner;
  auto doc = s.loadMeetingAnyOwner(share->first, &owner);
  // A meeting that no longer loads answers 409 like one still in the making.
  if (!doc || valueOr(*doc, "status", "") == "processing") return c.fail(409, "The shared meeting is not ready yet.");
  // Checked before anything is written, so owners do not get a second copy of their own meeting.
  if (owner == c.userId) return c.fail(409, "This is your own meeting; it is in your list already.");
  // The import is a copy with an id of its own, so later changes to either meeting do not reach
  // the other.
  json copy = publicMeeting(*doc, 0);
  const std::string id = randomId("m_", 16);
  copy["id"] = id;
  // What belongs to the owner's account is reset: no audio is copied here, and a bookmark, folder
  // or parent of the owner means nothing in the importer's list. Erasing a key that is missing
  // does nothing.
  copy["has_audio"] = false;
  copy["bookmarked"] = false;
  copy["folder_id"] = nullptr;
  copy.erase("parent_id");
  auto ownerRow = s.db.queryOne("SELECT email FROM users WHERE id = ?1", {owner});
  // The owner's address is named only for a link that is not redacted and an owner who has one;
  // otherwise "by" is null.
  copy["shared_from"] = {
      {"meeting_id", share->first},
      {"by", share->second || !ownerRow || ownerRow->isNull(0) ? json(nullptr) : json(ownerRow->text(0))}};
  if (share->second) {
    // Redacted: no names, speakers stay anonymous labels.
    copy["speaker_names"] = json::object();
    copy.erase("voice_suggestions");
  }
  // The row's status is taken from the copy, so column and document agree, with "ready" where the
  // document names none.
  s.db.exec("INSERT INTO meetings (id, user_id, status, ready_at, doc, created_at) VALUES (?1, ?2, ?3, 0, ?4, ?5)",
            {id, c.userId, valueOr(copy, "status", std::string("ready")), copy.dump(), nowMs()});
  c.reply(json{{"id", id}});
}
}  // namespace

void addShareRoutes(ServiceCore& s) {
  // param(0) is a meeting's id for the first route and the share token for the other two.
  s.addRoute("POST", kMeetingPath + "/share-link", Auth::Bearer, createShareLink);
  s.addRoute("GET", "/api/shares/([^/]+)", Auth::None, sharePreview);
  s.addRoute("POST", "/api/shares/([^/]+)/import", Auth::Bearer, importShare);
}

}  // namespace quorvanta::service
