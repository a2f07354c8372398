/*
 * Builds complete files in memory as byte strings: PDF, Word, Markdown, zip and iCalendar, plus
 * the names and headers they are downloaded under. The PDF, Word and Markdown writers take the
 * same list of DocLine and switch on its kind. Text passes through the escaping of its target
 * format on the way, and the Word writer ends by packing its XML parts with writeZip. Nothing is
 * shared between calls, and for a download safeFileName comes before attachment.
 */
#include "documents.h"

#include "impl.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <ctime>

namespace quorvanta::service {

namespace {

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::vector<std::uint32_t> codePoints(const std::string& s) {
  // The lead byte gives the sequence length and its own payload bits, and each continuation byte
  // adds six more. For example C3 A9 starts with 0x03, then (0x03 << 6) | 0x29 gives 0xE9, "é".
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1f;
      n = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0f;
      n = 3;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      n = 4;
    } else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    if (i + n > s.size()) {
      // A sequence cut off by the end of the string yields a single replacement mark and ends the
      // decoding.
      out.push_back(0xfffd);
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3f);
    }
    if (!ok) {
      out.push_back(0xfffd);
      // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
      // possible start: C3 41 gives U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Text for a PDF string in WinAnsi: Latin-1 plus the common typographic marks.
std::string pdfString(const std::string& utf8) {
  std::string out;
  for (std::uint32_t cp : codePoints(utf8)) {
    unsigned char b;
    switch (cp) {
      case 0x2014: b = 0x97; break;  // em dash
      case 0x2013: b = 0x96; break;  // en dash
      case 0x2018: b = 0x91; break;
      case 0x2019: b = 0x92; break;
      case 0x201C: b = 0x93; break;
      case 0x201D: b = 0x94; break;
      case 0x2022: b = 0x95; break;  // bullet
      case 0x2026: b = 0x85; break;  // ellipsis
      case 0x20AC: b = 0x80; break;  // euro
      default:
        // Control characters, line breaks included, become blanks, so a string stays on one line.
        // Codes 0xa0 to 0xff are the same in Latin-1 and WinAnsi and pass through unchanged.
        if (cp < 0x20)
          b = ' ';
        else if (cp < 0x7f || (cp >= 0xa0 && cp <= 0xff))
          b = static_cast<unsigned char>(cp);
        else
          b = '?';
    }
    // Parentheses delimit a PDF string and the backslash escapes in it, so these three need a
    // backslash in front.
    if (b == '(' || b == ')' || b == '\\') out.push_back('\\');
    out.push_back(static_cast<char>(b));
  }
  return out;
}

// Greedy word wrap by character count (Helvetica at the given size, approximate widths).
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t lineLen = 0;
  std::size_t start = 0;
  // Counts characters, not bytes, by leaving out UTF-8 continuation bytes (10xxxxxx).
  auto cpLen = [](const std::string& w) {
    std::size_t n = 0;
    for (unsigned char c : w) n += (c & 0xc0) != 0x80;
    return n;
  };
  // The "<=" lets a text that is empty or ends in a blank take one last round with an empty word;
  // substr accepts a start equal to the size.
  while (start <= text.size()) {
    std::size_t sp = text.find(' ', start);
    std::string word = text.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
    std::size_t wl = cpLen(word);
    // The 1 is the joining blank: with width 5, "aaa bbb" needs 3 + 1 + 3 = 7 and is split. A word
    // longer than the width is not broken and gets a line of its own.
    if (lineLen > 0 && lineLen + 1 + wl > width) {
      lines.push_back(line);
      line.clear();
      lineLen = 0;
    }
    if (lineLen > 0) {
      line += ' ';
      ++lineLen;
    }
    line += word;
    lineLen += wl;
    if (sp == std::string::npos) break;
    start = sp + 1;
  }
  // Empty text still gives one empty line, so a blank DocLine keeps its height in the PDF.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Goes through code points so that broken UTF-8 comes out as valid U+FFFD. Control characters
// except tab become blanks, because XML 1.0 forbids most of them; a line break is therefore a
// blank too.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (std::uint32_t cp : codePoints(s)) {
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (cp < 0x20 && cp != '\t') {
          out += ' ';
          break;
        }
        // These two are not XML characters either, so the UTF-8 bytes of U+FFFD take their place.
        if (cp == 0xfffe || cp == 0xffff) {
          out += "\xEF\xBF\xBD";
          break;
        }
        // re-encode as UTF-8
        if (cp < 0x80)
          out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
          out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
          out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
          out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
          out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
          out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
          out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
          out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
          out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
          out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
  }
  return out;
}

// Zip fields are little-endian, so the low byte goes first whatever the byte order of the machine.
void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Makes a text value fit one content line: a line feed becomes a backslash and "n", and carriage
// returns are dropped, so CR LF counts as one break. Use it before icsLine, whose folds must not
// be escaped.
std::string icsEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == ';' || c == ',') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      continue;
    else
      out.push_back(c);
  }
  return out;
}

// Folds an iCalendar content line at 75 octets without splitting a UTF-8 sequence.
std::string icsLine(const std::string& line) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // A break is made only in front of a byte that starts a character, so a sequence in progress
    // is finished first.
    if (count >= 73 && (c & 0xc0) != 0x80) {
      out += "\r\n ";
      // The blank that marks a continuation line already takes up one octet.
      count = 1;
    }
    out.push_back(static_cast<char>(c));
    ++count;
  }
  return out + "\r\n";
}

// Milliseconds since the Unix epoch, cut to whole seconds and written in UTC as the trailing "Z"
// demands: 0 gives 19700101T000000Z.
std::string utcStamp(std::int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

std::string writePdf(const std::vector<DocLine>& lines) {
  // Lay the lines out on A4 pages (595 x 842 pt), 50 pt margins.
  struct Placed {
    double size;
    bool bold;
    std::string text;
    int indent;
    double y;
  };
  // Starting with one page means that an empty list still gives a document with a page in it.
  std::vector<std::vector<Placed>> pages(1);
  // PDF measures y upward from the bottom edge, so the top margin is at 842 - 50 = 792 and y falls
  // with each line.
  double y = 792;
  auto place = [&](double size, bool bold, int indent, const std::string& t, double before) {
    // A line takes its leading gap plus 1.25 times the font size. The first title line needs 6 +
    // 25 = 31, which puts its baseline at 792 - 31 = 761. If it would fall below the bottom margin
    // of 50, a new page starts and the gap is dropped.
    if (y - before - size * 1.25 < 50) {
      pages.emplace_back();
      y = 792;
      before = 0;
    }
    y -= before + size * 1.25;
    // The text is converted after wrapping, so escaping backslashes do not count toward the line
    // width.
    pages.back().push_back({size, bold, pdfString(t), indent, y});
  };
  for (const auto& l : lines) {
    switch (l.kind) {
      case DocLine::Kind::Title:
        // The wrap width shrinks as the font grows: 40 characters at 20 pt, 55 at 14 pt, 90 at
        // 10.5 pt.
        for (const auto& w : wrap(l.text, 40)) place(20, true, 0, w, 6);
        break;
      case DocLine::Kind::Heading:
        for (const auto& w : wrap(l.text, 55)) place(14, true, 0, w, 10);
        break;
      case DocLine::Kind::Text:
        for (const auto& w : wrap(l.text, 90)) place(10.5, false, 0, w, 2);
        break;
      case DocLine::Kind::Bullet: {
        bool first = true;
        for (const auto& w : wrap(l.text, 85)) {
          // Only the first wrapped line carries the bullet; the following ones get two blanks
          // instead. The bullet is UTF-8 here and becomes WinAnsi 0x95 in pdfString.
          place(10.5, false, 1, (first ? std::string("\xE2\x80\xA2 ") : std::string("  ")) + w, 2);
          first = false;
        }
        break;
      }
    }
  }

  std::vector<std::string> objects;  // object bodies, numbered from 1
  // 1: catalog, 2: pages, 3: regular font, 4: bold font, then page/content pairs
  const std::size_t n = pages.size();
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 5 + 2i and its content 6 + 2i, so two pages use 5, 6 and 7, 8. These numbers
  // are written before the objects exist, so the order of the push_back calls below must match
  // them.
  for (std::size_t i = 0; i < n; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < n; ++i) {
    std::string content;
    for (const auto& p : pages[i]) {
      char head[128];
      // Each line is its own text block, so Td counts from the page origin. An indent step is 14
      // pt, which puts bullets at x = 64.
      std::snprintf(head, sizeof head, "BT /%s %.1f Tf %.1f %.1f Td (", p.bold ? "F2" : "F1", p.size,
                    50.0 + p.indent * 14, p.y);
      content += head;
      // Appended apart from the fixed-size buffer, since its length is not bounded by it.
      content += p.text;
      content += ") Tj ET\n";
    }
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> "
        "/Contents " +
        std::to_string(6 + 2 * i) + " 0 R >>");
    // Length covers the content only, without the stream keywords around it.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  // The second line is a comment of bytes above 127, the usual hint to transfer tools that the
  // file is binary.
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken just before the object is appended, as the xref table needs the byte position where "N
    // 0 obj" begins.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The table counts one entry more than there are objects, because entry 0 is the head of the
  // free list.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (auto off : offsets) {
    char buf[24];
    // An xref entry must be exactly 20 bytes, so the blank before the line feed is needed.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string writeMarkdown(const std::vector<DocLine>& lines) {
  std::string out;
  for (const auto& l : lines) {
    switch (l.kind) {
      case DocLine::Kind::Title: out += "# " + l.text + "\n\n"; break;
      // The leading line feed sets the heading apart from a bullet list, whose items end in a
      // single line feed.
      case DocLine::Kind::Heading: out += "\n## " + l.text + "\n\n"; break;
      case DocLine::Kind::Text: out += l.text + "\n\n"; break;
      case DocLine::Kind::Bullet: out += "- " + l.text + "\n"; break;
    }
  }
  return out;
}

std::string writeDocx(const std::vector<DocLine>& lines) {
  std::string body;
  for (const auto& l : lines) {
    std::string props, runProps;
    std::string text = xmlEscape(l.text);
    switch (l.kind) {
      // Word counts font sizes in half points, so 40 and 28 are the 20 pt and 14 pt of the PDF.
      case DocLine::Kind::Title: runProps = "<w:b/><w:sz w:val=\"40\"/>"; break;
      case DocLine::Kind::Heading:
        runProps = "<w:b/><w:sz w:val=\"28\"/>";
        // Spacing and indents are in twentieths of a point: 240 is 12 pt.
        props = "<w:spacing w:before=\"240\"/>";
        break;
      case DocLine::Kind::Text: break;
      case DocLine::Kind::Bullet:
        props = "<w:ind w:left=\"360\" w:hanging=\"240\"/>";
        // The bullet is plain text, which avoids a separate numbering part in the package; the
        // hanging indent sets wrapped lines in from it.
        text = "\xE2\x80\xA2 " + text;
        break;
    }
    body += "<w:p>";
    if (!props.empty()) body += "<w:pPr>" + props + "</w:pPr>";
    body += "<w:r>";
    if (!runProps.empty()) body += "<w:rPr>" + runProps + "</w:rPr>";
    // Without xml:space="preserve" Word would drop blanks at the ends of the text.
    body += "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
  }
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
      body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "</Types>";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"word/document.xml\"/>"
      "</Relationships>";
  // The three parts depend on each other: the content types name the main document's type, and the
  // relationship points to word/document.xml. A renamed part has to be changed in all these
  // places.
  return writeZip({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document}});
}

// Each entry is written as a local header, name and data, while its directory record is collected
// in central and appended at the end. Sizes and offsets have 32-bit fields and the entry count and
// name lengths 16-bit ones, so the input has to fit those.
std::string writeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, central;
  // A fixed DOS time (1 Jan 2024 00:00) keeps archives reproducible.
  const std::uint16_t dosTime = 0, dosDate = static_cast<std::uint16_t>(((2024 - 1980) << 9) | (1 << 5) | 1);
  for (const auto& [name, data] : entries) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // Taken before the header is written, since the directory must point to its first byte. With a
    // first entry "a" holding two bytes, the second starts at 30 + 1 + 2 = 33.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint16_t utf8Flag = 0x0800;
    out += "PK\x03\x04";
    put16(out, 20);
    put16(out, utf8Flag);
    // Method 0 means stored, which is why both size fields below hold the same number.
    put16(out, 0);
    put16(out, dosTime);
    put16(out, dosDate);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, static_cast<std::uint32_t>(data.size()));
    put16(out, static_cast<std::uint16_t>(name.size()));
    put16(out, 0);
    out += name;
    out += data;
    central += "PK\x01\x02";
    put16(central, 20);
    put16(central, 20);
    put16(central, utf8Flag);
    put16(central, 0);
    put16(central, dosTime);
    put16(central, dosDate);
    put32(central, crc);
    put32(central, static_cast<std::uint32_t>(data.size()));
    put32(central, static_cast<std::uint32_t>(data.size()));
    put16(central, static_cast<std::uint16_t>(name.size()));
    put16(central, 0);
    // Comment length, disk number, internal and external attributes, all unused.
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += name;
  }
  // Must be read before the directory is appended, because the end record gives the position where
  // it starts.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  out += "PK\x05\x06";
  put16(out, 0);
  put16(out, 0);
  // The count appears twice, for this disk and for the whole archive, which are the same here.
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

std::string writeIcs(const std::string& uid, const std::string& summary, const std::string& description,
                     const std::string& date, std::int64_t startUtcMs) {
  std::string out =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorvanta//Local "
      "service//EN\r\nCALSCALE:GREGORIAN\r\nBEGIN:VEVENT\r\n";
  out += icsLine("UID:" + icsEscape(uid));
  out += "DTSTAMP:" + utcStamp(startUtcMs) + "\r\n";
  // The length alone selects an all-day event, and the separators are skipped by position:
  // "2024-03-05" gives 20240305. Any other length, including empty, gives a 30-minute event at
  // startUtcMs.
  if (date.size() == 10) {
    std::string d = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
    out += "DTSTART;VALUE=DATE:" + d + "\r\n";
  } else {
    out += "DTSTART:" + utcStamp(startUtcMs) + "\r\n";
    out += "DURATION:PT30M\r\n";
  }
  out += icsLine("SUMMARY:" + icsEscape(summary));
  if (!description.empty()) out += icsLine("DESCRIPTION:" + icsEscape(description));
  out += "END:VEVENT\r\nEND:VCALENDAR\r\n";
  return out;
}

namespace {
// The code point of the UTF-8 sequence at text[i] and its length; length 0 when it is not one.
std::pair<std::uint32_t, std::size_t> codePointAt(const std::string& text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The lead byte suggests a length, and validUtf8 then judges the whole sequence. A stray
  // continuation byte falls under length 1 and is refused together with ASCII.
  const std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
  if (n == 1 || i + n > text.size() || !validUtf8(std::string_view(text).substr(i, n))) return {0, 0};
  // Keeps the payload bits of the lead byte: for n = 3 the mask is 0xff >> 4 = 0x0f.
  std::uint32_t cp = c & (0xff >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
  return {cp, n};
}

// Characters beyond ASCII that have no place in a file name: C1 controls, invisible direction
// and format marks, line and paragraph separators, the byte order mark and non-characters.
bool unsafeBeyondAscii(std::uint32_t cp) {
  // The last test looks at the low 16 bits only and so catches the final two code points of every
  // plane, such as U+1FFFE.
  return cp < 0xa0 || cp == 0xad || (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) ||
         (cp >= 0x2060 && cp <= 0x206f) || cp == 0xfeff || (cp >= 0xfff0 && cp <= 0xffff) ||
         (cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe;
}
}  // namespace

std::string safeFileName(const std::string& text, const std::string& fallback) {
  std::string out;
  bool dash = false;
  std::size_t chars = 0;
  // The limit counts characters, so a name in another script can be longer than 80 bytes.
  for (std::size_t i = 0; i < text.size() && chars < 80;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const auto [cp, n] = codePointAt(text, i);
      if (n > 0 && !unsafeBeyondAscii(cp)) {
        out.append(text, i, n);
        dash = false;
        ++chars;
      }
      // An invalid byte has length 0, and the minimum step of 1 keeps the loop moving past it.
      i += std::max<std::size_t>(n, 1);
      continue;
    }
    if (std::isalnum(c) || c == '_' || c == '-') {
      out.push_back(static_cast<char>(c));
      dash = false;
      ++chars;
    } else if ((c == ' ' || c == '\t') && !out.empty() && !dash) {
      out.push_back('-');
      dash = true;
      ++chars;
    }
    ++i;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? fallback : out;
}

// The name goes between the quotes unescaped, so it must hold no quote, backslash or line break.
std::string attachment(const std::string& fileName) {
  std::string value = "attachment; filename=\"" + fileName + "\"";
  if (std::all_of(fileName.begin(), fileName.end(), [](unsigned char c) { return c < 0x80; })) return value;
  static const char* hex = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : fileName) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (plain || c == '-' || c == '_' || c == '.') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded += '%';
      // Each UTF-8 byte is encoded on its own, high half first: "é" is C3 A9 and becomes %C3%A9.
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return value + "; filename*=UTF-8''" + encoded;
}

}  // namespace quorvanta::service
