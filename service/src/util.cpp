/*
 * Turns raw bytes, clock values and request text into the forms the service works with, and checks
 * text that arrives from outside. Random tokens, ids and digit codes draw on one OpenSSL source
 * that throws on failure, so no caller gets a weak value. The UTF-8 helpers build on one another:
 * validUtf8 holds the rules, characterAt applies them to a single character, and cutText and
 * validText walk a string with it. parseQuery relies on percentDecode in the same way, and dayUtc
 * on isoUtc. The functions keep no state between calls.
 */
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>

#include "impl.h"

namespace quorvanta::service {

namespace {
// Fills `out` or throws. RAND_bytes returns 1 only on success, so any other result stops the
// caller before it can use an unfilled buffer.
void secureRandom(unsigned char* out, std::size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("secure random source failed");
}

// Uniform index below `bound` (bound <= 256) without modulo bias.
std::size_t uniformIndex(std::size_t bound) {
  // The largest multiple of `bound` that fits in 256; bytes from there up are drawn again. For 36
  // it is 252, so 252 to 255 are rejected and each remainder comes from exactly 7 byte values.
  // `bound` must be at least 1.
  const unsigned limit = 256 - (256 % bound);
  for (;;) {
    unsigned char b;
    secureRandom(&b, 1);
    if (b < limit) return b % bound;
  }
}
}  // namespace

// Encodes `bytes` random bytes in the URL-safe base64 alphabet without padding. 32 bytes are 256
// bits: 42 full characters plus one for the last 4 bits, 43 in all.
std::string randomToken(std::size_t bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::vector<unsigned char> raw(bytes);
  secureRandom(raw.data(), raw.size());
  std::string out;
  // 6 bits per character from the random bytes.
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char c : raw) {
    // Older bits run off the top of `acc`, which is harmless: the unsigned shift wraps and only
    // the lowest `bits` bits are still unread.
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      out.push_back(alphabet[(acc >> (bits - 6)) & 63]);
      bits -= 6;
    }
  }
  // Left-over bits (2 or 4) are moved to the top of a last 6-bit group and filled up with zeros.
  if (bits > 0) out.push_back(alphabet[(acc << (6 - bits)) & 63]);
  return out;
}

// `chars` counts the random part alone; the prefix comes on top of it.
std::string randomId(std::string_view prefix, std::size_t chars) {
  static const char* alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out(prefix);
  for (std::size_t i = 0; i < chars; ++i) out.push_back(alphabet[uniformIndex(36)]);
  return out;
}

// Builds text rather than a number, so leading zeros survive and the length is exactly `n`.
std::string randomDigits(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + uniformIndex(10)));
  return out;
}

// Gives 64 lowercase hex characters, high half of each byte first. Empty input has a digest too.
std::string sha256Hex(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7f would be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Text made up of blanks alone comes back empty.
std::string trimmed(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Decodes in one pass, so "%2541" becomes "%41" and is not decoded again. A '%' without two hex
// digits after it is kept as it stands, and '+' is left alone; parseQuery deals with that first.
std::string percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto hexv = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hexv(s[i + 1]), l = hexv(s[i + 2]);
      if (h >= 0 && l >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, the letter A.
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The first ten characters of isoUtc's text are yyyy-mm-dd.
std::string dayUtc(std::int64_t ms) { return isoUtc(ms).substr(0, 10); }

std::string isoUtc(std::int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  int frac = static_cast<int>(ms % 1000);
  // Division rounds toward zero, so times before 1970 need a borrow: -1 ms gives second 0 and -1,
  // turned into second -1 and 999, which is 1969-12-31T23:59:59.999Z.
  if (frac < 0) {
    frac += 1000;
    --secs;
  }
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
  return buf;
}

std::optional<std::int64_t> parseIsoMs(std::string_view text) {
  // yyyy-mm-ddThh:mm:ss[.fff...](Z|±hh:mm)?  — no zone means UTC.
  int Y, M, D, h = 0, m = 0, s = 0;
  std::string t(text);
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d", &Y, &M, &D) != 3) return std::nullopt;
  std::size_t pos = 10;
  std::int64_t fracMs = 0;
  int offsetMin = 0;
  if (t.size() > pos && (t[pos] == 'T' || t[pos] == ' ')) {
    if (std::sscanf(t.c_str() + pos + 1, "%2d:%2d:%2d", &h, &m, &s) < 2) return std::nullopt;
    pos += 9;
    if (t.size() > pos && t[pos] == '.') {
      ++pos;
      int digits = 0;
      std::int64_t v = 0;
      while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos]))) {
        // Digits after the third are read past but dropped, and short fractions are padded below:
        // ".5" becomes 500 and ".123456" becomes 123.
        if (digits < 3) {
          v = v * 10 + (t[pos] - '0');
          ++digits;
        }
        ++pos;
      }
      while (digits < 3) {
        v *= 10;
        ++digits;
      }
      fracMs = v;
    }
    if (t.size() > pos && (t[pos] == '+' || t[pos] == '-')) {
      int oh = 0, om = 0;
      std::sscanf(t.c_str() + pos + 1, "%2d:%2d", &oh, &om);
      offsetMin = (oh * 60 + om) * (t[pos] == '-' ? -1 : 1);
    }
  }
  if (M < 1 || M > 12 || D < 1 || D > 31 || h > 23 || m > 59 || s > 60) return std::nullopt;
  std::tm tm{};
  tm.tm_year = Y - 1900;
  tm.tm_mon = M - 1;
  tm.tm_mday = D;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // timegm reads the fields as UTC; mktime would apply the machine's own time zone.
  std::int64_t secs = timegm(&tm);
  // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00+02:00 is 10:00Z.
  return (secs - offsetMin * 60) * 1000 + fracMs;
}

bool methodMatches(std::string_view pattern, std::string_view method) {
  return pattern == "*" || lowerAscii(pattern) == lowerAscii(method);
}

bool pathMatches(std::string_view pattern, std::string_view path) {
  if (!pattern.empty() && pattern.back() == '*') {
    pattern.remove_suffix(1);
    return path.substr(0, pattern.size()) == pattern;
  }
  return pattern == path;
}

std::map<std::string, std::string> parseQuery(std::string_view query) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  // `<=` lets the last round start at the very end after a trailing '&'; that empty pair is
  // skipped and `i` then moves past the size.
  while (i <= query.size()) {
    std::size_t amp = query.find('&', i);
    if (amp == std::string_view::npos) amp = query.size();
    std::string_view pair = query.substr(i, amp - i);
    if (!pair.empty()) {
      auto eq = pair.find('=');
      auto plusToBlank = [](std::string_view v) {
        std::string t(v);
        std::replace(t.begin(), t.end(), '+', ' ');
        return t;
      };
      // Splitting comes before decoding, so "%26" and "%3D" can stand inside a value, and '+' is
      // replaced before decoding, so "%2B" stays a plus sign.
      std::string key = percentDecode(plusToBlank(pair.substr(0, eq)));
      std::string value =
          eq == std::string_view::npos ? std::string() : percentDecode(plusToBlank(pair.substr(eq + 1)));
      out.emplace(std::move(key), std::move(value));  // the first occurrence wins
    }
    i = amp + 1;
  }
  return out;
}

// A check of shape, not of existence: one '@' with something before it, and a domain with a dot
// that is neither its first nor its last character.
bool validEmail(std::string_view email) {
  if (email.size() < 3 || email.size() > 254) return false;
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
  auto domain = email.substr(at + 1);
  auto dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') return false;
  // Blanks, control characters and separators could change the meaning of a mail header or an
  // address list. Bytes above 0x7f pass.
  for (unsigned char c : email) {
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  }
  return true;
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      // `n` is the number of continuation bytes still to come and `cp` starts with the lead byte's
      // own bits. For C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9.
      n = 1;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      n = 2;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= text.size()) return false;  // cut off
    for (std::size_t k = 1; k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by `n`, so C0 80, which decodes to 0 in two bytes, falls below 0x80 and is
    // refused.
    if (cp < kMin[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return false;
    i += n + 1;
  }
  return true;
}

namespace {

// The length of the UTF-8 character that starts at text[i]; 0 when no whole, valid one starts there.
std::size_t characterAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const std::size_t n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
  // The size test comes before substr, which would otherwise shorten the slice without notice. `i`
  // must lie inside the text.
  if (n == 0 || i + n > text.size() || !validUtf8(text.substr(i, n))) return 0;
  return n;
}

}  // namespace

// Counts code points, not bytes. An invalid byte counts as one character, and the minimum step of
// 1 keeps the loop moving over it.
std::string cutText(std::string_view text, std::size_t maxChars) {
  std::size_t end = 0;
  for (std::size_t chars = 0; end < text.size() && chars < maxChars; ++chars)
    end += std::max<std::size_t>(characterAt(text, end), 1);
  return std::string(text.substr(0, end));
}

// Replaces each byte that starts no valid character, so "a\xD8" becomes "a" and U+FFFD, and a
// three-byte character cut after two bytes gives two marks.
std::string validText(std::string_view text) {
  if (validUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = characterAt(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out.append("\xef\xbf\xbd");  // U+FFFD
      ++i;
    }
  }
  return out;
}

}  // namespace quorvanta::service
