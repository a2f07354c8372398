// Exports: one meeting's minutes as PDF, Word or Markdown, a zip of PDFs of several meetings
// and the export of all the account's data.
#include <set>

#include "meeting_doc.h"
#include "minutes.h"

namespace quorvanta::service {

namespace {
// The PDF, Word or Markdown file of one meeting.
void meetingFile(ServiceCore& s, Ctx& c, const std::string& kind) {
  // A meeting that cannot be loaded for this user id ends here with 404, before its status,
  // sections or language are looked at.
  auto doc = s.loadMeeting(c.userId, c.param(0));
  if (!doc) return c.fail(404, "Meeting not found.");
  // A document without a status reads as "" and is refused like one still in processing.
  if (valueOr(*doc, "status", "") != "ready") return c.fail(409, "The minutes are not ready yet.");
  auto sections = parseSections(c.query.count("sections") ? c.query["sections"] : "", kind == "md");
  std::string lang = c.query.count("lang") ? c.query["lang"] : "";
  // "original" in any case means the same as no lang parameter: both leave lang empty.
  if (lowerAscii(lang) == "original") lang.clear();
  // Only the first letter is raised, so "german" becomes "German" while "GERMAN" stays as it is.
  // The empty check must come first because lang[0] is written, and the cast keeps a negative char
  // out of toupper.
  if (!lang.empty()) lang[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(lang[0])));
  auto lines = exportLines(publicMeeting(*doc, 0), sections, lang);
  const std::string base = safeFileName(valueOr(*doc, "title", std::string()), "meeting");
  if (kind == "pdf")
    c.bytes(writePdf(lines), "application/pdf", attachment(base + "-minutes.pdf"));
  else if (kind == "docx")
    c.bytes(writeDocx(lines), "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
            attachment(base + "-minutes.docx"));
  else
    c.bytes(writeMarkdown(lines), "text/markdown; charset=utf-8", attachment(base + "-transcript.md"));
}

void exportPdfs(ServiceCore& s, Ctx& c) {
  const std::string ids = c.query.count("ids") ? c.query["ids"] : "";
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> names, seen;
  std::size_t i = 0;
  // The bound is <= because a trailing comma leaves i equal to the size: for "a," the second pass
  // starts at 2, reads an empty id, skips it and ends. The 200 limits the files made, not the ids
  // named, so skipped ids do not use it up.
  while (i <= ids.size() && files.size() < 200) {
    auto comma = ids.find(',', i);
    std::string id = trimmed(ids.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
    if (!id.empty() && seen.insert(id).second) {  // each meeting once, however often it is named
      auto doc = s.loadMeeting(c.userId, id);
      if (doc && valueOr(*doc, "status", "") == "ready") {
        std::string base = safeFileName(valueOr(*doc, "title", std::string()), "meeting");
        std::string name = base + "-minutes.pdf";
        // The zip needs a different name for each file. Three meetings titled "Plan" give
        // Plan-minutes.pdf, Plan-2-minutes.pdf and Plan-3-minutes.pdf.
        for (int n = 2; names.count(name); ++n) name = base + "-" + std::to_string(n) + "-minutes.pdf";
        names.insert(name);
        files.emplace_back(name, writePdf(exportLines(*doc, parseSections("", false), "")));
      }
    }
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  // Ids that are unknown or not ready are passed over without a word; the request fails only when
  // no file is left.
  if (files.empty()) return c.fail(404, "None of these meetings has minutes to export.");
  c.bytes(writeZip(files), "application/zip", attachment("quorvanta-minutes-" + dayUtc(nowMs()) + ".zip"));
}

// The data export: the account, folders, people and every meeting as compact JSON (deeply
// nested values stay cheap to write), with each ready meeting's transcript as Markdown.
void exportAccount(ServiceCore& s, Ctx& c) {
  const auto now = nowMs();
  {
    // The check and the write of the new time happen under one lock. Without it two requests
    // arriving together could both find no recent export.
    std::lock_guard lock(s.db.mutex());
    auto last = s.db.queryOne("SELECT at FROM exports WHERE user_id = ?1", {c.userId});
    // Times are in milliseconds: with the last export at 100000, a request at 159999 is refused
    // and one at 160000 goes through.
    if (last && now - last->integer(0) < 60000)
      return c.fail(429, "An export was made a moment ago; try again in a minute.");
    // The time is stored before the files are built, so an attempt that fails further down still
    // counts.
    s.db.exec("INSERT OR REPLACE INTO exports (user_id, at) VALUES (?1, ?2)", {c.userId, now});
  }
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("account.json", s.profileOf(c.userId).dump());
  json folders = json::array();
  for (const auto& row : s.db.query("SELECT id, name FROM folders WHERE user_id = ?1", {c.userId}))
    folders.push_back({{"id", row.text(0)}, {"name", row.text(1)}});
  files.emplace_back("folders.json", folders.dump());
  json people = json::array();
  for (const auto& row : s.db.query("SELECT id, name, email FROM people WHERE user_id = ?1", {c.userId}))
    people.push_back({{"id", row.text(0)},
                      {"name", validText(row.text(1))},
                      {"email", row.isNull(2) ? json(nullptr) : json(validText(row.text(2)))}});
  files.emplace_back("people.json", people.dump());
  for (const auto& doc : s.listMeetingDocs(c.userId)) {
    json pub = json::object();
    // Keys that begin with an underscore, such as _ready_at, are the service's own and stay out of
    // the export. The empty test comes first so that [0] is read only from a key that has a
    // character.
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key().empty() || it.key()[0] != '_') pub[it.key()] = it.value();
    const std::string id = doc["id"];
    files.emplace_back("meetings/" + id + ".json", pub.dump());
    if (valueOr(doc, "status", "") == "ready")
      files.emplace_back("meetings/" + id + "-transcript.md", writeMarkdown(exportLines(pub, {"transcript"}, "")));
  }
  c.bytes(writeZip(files), "application/zip", attachment("quorvanta-export-" + dayUtc(now) + ".zip"));
}
}  // namespace

void addExportRoutes(ServiceCore& s) {
  // Each handler holds its kind as its own std::string. The kind is also the last part of the
  // path, and "md" is the one that reaches the final else of meetingFile.
  for (const char* kind : {"pdf", "docx", "md"})
    s.addRoute("GET", kMeetingPath + "/" + kind, Auth::BearerOrQuery,
               [kind = std::string(kind)](ServiceCore& core, Ctx& c) { meetingFile(core, c, kind); });
  s.addRoute("GET", "/api/export/pdfs", Auth::BearerOrQuery, exportPdfs);
  s.addRoute("GET", "/api/export", Auth::BearerOrQuery, exportAccount);
}

}  // namespace quorvanta::service
