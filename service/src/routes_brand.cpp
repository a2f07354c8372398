// The account's extras: the glossary, the letterhead logo, brand colours from a web site and
// campaign taps.
#include <fstream>
#include <set>

#include "impl.h"
#include "multipart.h"

namespace quorvanta::service {

namespace {
// Replaces the whole glossary with a cleaned copy of the list, so an empty list clears it. An
// entry that is not text refuses the request, while unsuitable texts are skipped silently; the
// reply carries what was kept.
void setGlossary(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  if (!b->contains("terms") || !(*b)["terms"].is_array()) return c.fail(400, "terms must be a list of texts.");
  json terms = json::array();
  std::set<std::string> seen;
  for (const auto& t : (*b)["terms"]) {
    if (!t.is_string()) return c.fail(400, "terms must be a list of texts.");
    std::string term = trimmed(t.get<std::string>());
    // Lengths are bytes after trimming.
    if (term.size() < 2 || term.size() > 200) continue;
    // Duplicates are found without regard to ASCII case and the first spelling wins: "Acme",
    // "ACME" keeps "Acme".
    if (!seen.insert(lowerAscii(term)).second) continue;
    terms.push_back(term);
    // Entries after the fiftieth kept term are ignored and not checked either.
    if (terms.size() >= 50) break;
  }
  json doc = s.loadProfileDoc(c.userId);
  doc["glossary"] = terms;
  s.saveProfileDoc(c.userId, doc);
  c.reply(json{{"glossary", terms}});
}

// Collects the logo from a multipart body in memory, checks it, writes it to one file per user and
// then marks the profile. The three callbacks share the local variables: a part's head decides
// whether its data is kept, and its end switches that off again.
void uploadBrandLogo(ServiceCore& s, Ctx& c) {
  auto boundary = MultipartParser::boundaryOf(c.reqContentType);
  if (!boundary) return c.fail(400, "The logo must be sent as multipart/form-data.");
  std::string logo, type;
  bool inLogo = false, found = false, tooBig = false;
  MultipartParser parser(*boundary, {[&](const PartHead& h) {
                                       // Takes the first part named "logo" that has a file name;
                                       // plain fields and later files are passed over.
                                       inLogo = h.name == "logo" && h.filename.has_value() && !found;
                                       if (inLogo) {
                                         found = true;
                                         for (const auto& [k, v] : h.headers)
                                           if (lowerAscii(k) == "content-type") type = lowerAscii(trimmed(v));
                                       }
                                       return true;
                                     },
                                     [&](const char* d, std::size_t n) {
                                       if (!inLogo) return true;
                                       // The limit is 2 * 1,048,576 = 2,097,152 bytes, and exactly
                                       // that many still fit.
                                       if (logo.size() + n > 2u << 20) {
                                         tooBig = true;
                                         // Parsing goes on without storing the piece, so an
                                         // oversized upload is answered with 413 and not as
                                         // malformed.
                                         return true;
                                       }
                                       logo.append(d, n);
                                       return true;
                                     },
                                     [&] {
                                       inLogo = false;
                                       return true;
                                     }});
  if (!parser.feed(c.body.data(), c.body.size()) || !parser.finished()) return c.fail(400, "The upload is malformed.");
  if (!found || logo.empty()) return c.fail(400, "No logo in the upload.");
  if (tooBig) return c.fail(413, "The logo may be at most 2 MB.");
  // This is the type the client declared in the part's own header, compared whole; a part without
  // one is refused.
  if (type != "image/png" && type != "image/jpeg" && type != "image/webp")
    return c.fail(415, "The logo must be PNG, JPEG or WebP.");
  std::ofstream out(s.logoDir() / c.userId, std::ios::binary | std::ios::trunc);
  out.write(logo.data(), static_cast<std::streamsize>(logo.size()));
  // A file that did not open leaves the stream failed and the write without effect, so this one
  // test covers both steps. The flag is set only afterwards, so a failure here does not mark a
  // logo as present.
  if (!out) return c.fail(500, "The logo could not be stored.");
  json doc = s.loadProfileDoc(c.userId);
  doc["brand_logo"] = true;
  s.saveProfileDoc(c.userId, doc);
  c.reply(json{{"brand_logo", true}});
}

void deleteBrandLogo(ServiceCore& s, Ctx& c) {
  std::error_code ec;
  // A missing file is no error, so the call can be repeated.
  std::filesystem::remove(s.logoDir() / c.userId, ec);
  json doc = s.loadProfileDoc(c.userId);
  doc["brand_logo"] = false;
  s.saveProfileDoc(c.userId, doc);
  c.reply(json::object());
}

// Computes three colours from the text of the address alone; the site is not contacted. The same
// address gives the same colours, whatever the case of its ASCII letters.
void brandSiteColors(ServiceCore&, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  std::string url = trimmed(valueOr(*b, "url", std::string()));
  const std::string l = lowerAscii(url);
  if (url.empty() || url.size() > 2000 || url.find(' ') != std::string::npos ||
      (l.rfind("http://", 0) != 0 && l.rfind("https://", 0) != 0 && l.find('.') == std::string::npos))
    return c.fail(400, "That web address looks wrong.");
  const std::string h = sha256Hex(l);
  json colors = json::array();
  for (int i = 0; i < 3; ++i) {
    // Takes hash digits 0 to 5, 6 to 11 and 12 to 17, one group for each colour.
    std::string hex = h.substr(static_cast<std::size_t>(i) * 6, 6);
    for (auto& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    colors.push_back("#" + hex);
  }
  c.reply(json{{"colors", colors}});
}

// Records one row per tap, so repeated taps add up. The name is cut to 100 bytes, and names
// starting with two underscores are refused.
void campaignTap(ServiceCore& s, Ctx& c) {
  const json* b = c.object();
  if (!b) return;
  const std::string campaign = trimmed(valueOr(*b, "campaign", std::string())).substr(0, 100);
  if (campaign.empty() || campaign.rfind("__", 0) == 0) return c.fail(400, "A campaign is required.");
  s.db.exec("INSERT INTO campaign_taps (user_id, campaign, at) VALUES (?1, ?2, ?3)", {c.userId, campaign, nowMs()});
  c.reply(json::object());
}
}  // namespace

void addBrandRoutes(ServiceCore& s) {
  s.addRoute("PUT", "/api/me/glossary", Auth::Bearer, setGlossary);
  s.addRoute("POST", "/api/me/brand-logo", Auth::Bearer, uploadBrandLogo);
  s.addRoute("DELETE", "/api/me/brand-logo", Auth::Bearer, deleteBrandLogo);
  s.addRoute("POST", "/api/me/brand-site", Auth::Bearer, brandSiteColors);
  s.addRoute("POST", "/api/campaign-tap", Auth::Bearer, campaignTap);
}

}  // namespace quorvanta::service
