// Small document writers: PDF, Word (.docx), zip archives (stored), calendar events.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvanta::service {

// One line of a text document; headings are set larger and bold.
struct DocLine {
  enum class Kind { Title, Heading, Text, Bullet } kind;
  std::string text;  // UTF-8
};

// A valid PDF 1.4 of A4 pages with the lines in Helvetica; characters outside Latin-1 show as "?".
std::string writePdf(const std::vector<DocLine>& lines);
// A minimal valid Word document (Office Open XML) with one paragraph per line.
std::string writeDocx(const std::vector<DocLine>& lines);
// A zip archive of stored (uncompressed) entries: name → bytes.
std::string writeZip(const std::vector<std::pair<std::string, std::string>>& entries);
// Markdown text of the lines.
std::string writeMarkdown(const std::vector<DocLine>& lines);
// An iCalendar file with one all-day event (date "yyyy-MM-dd") or, without a date, a timed
// event starting at `startUtcMs`.
std::string writeIcs(const std::string& uid, const std::string& summary, const std::string& description,
                     const std::string& date, std::int64_t startUtcMs);

// A file name made of letters and digits of any script, "-" and "_" (blanks become "-"); other
// ASCII signs, control and direction characters and bytes that are not UTF-8 are dropped. Never
// empty (falls back to `fallback`), at most 80 characters.
std::string safeFileName(const std::string& text, const std::string& fallback);
// The Content-Disposition of a download under that name (a name from safeFileName): the name as
// UTF-8 in `filename`, and percent-encoded in `filename*` when it is not plain ASCII.
std::string attachment(const std::string& fileName);

}  // namespace quorvanta::service
