/*
 * Chooses a catalogue class for the user's interface languages and looks up a text in it as a wide
 * string. HostTextForUser runs the whole path: UserLanguages asks Windows for the tags,
 * HostLocaleFor finds the closest class, and HostTextIn reads that class's row of kPlainTexts.
 * Parse brings both the user's tags and the class names into the same form, so that separators and
 * letter case do not matter when they are compared.
 */
#include "host_texts.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

#include "host_texts_data.h"

namespace {

struct Tag {
  std::string language;  // lower case, deprecated codes replaced
  std::string script;    // "Hant", or empty
  std::string country;   // "TW", or empty
};

// Language codes the registry replaced, as the application reads them.
std::string Normalised(std::string language) {
  // Compared as a whole and in lower case, so Parse lowers the language before it calls this.
  static const struct {
    const char* old;
    const char* now;
  } replaced[] = {{"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"no", "nb"}, {"tl", "fil"}};
  for (const auto& r : replaced)
    if (language == r.old) return r.now;
  return language;
}

// "zh-Hant-TW", "zh_Hant_TW", "de-DE-u-co-phonebk": language, script and country; extensions and
// variants are dropped.
Tag Parse(const std::string& text) {
  Tag tag;
  size_t at = 0;
  for (int part = 0; at <= text.size(); ++part) {
    // With no separator left, the piece runs to the end of the text. An empty text gives an empty
    // language, which HostLocaleFor skips.
    const size_t end = std::min(text.find_first_of("-_.@", at), text.size());
    std::string piece = text.substr(at, end - at);
    at = end + 1;
    if (part == 0) {
      std::transform(piece.begin(), piece.end(), piece.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      tag.language = Normalised(piece);
    } else if (piece.size() == 4 && tag.script.empty() && tag.country.empty() &&
               std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isalpha(c); })) {
      // Brings "HANT" and "hant" both to "Hant". A script counts only ahead of the country.
      std::transform(piece.begin(), piece.end(), piece.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      piece[0] = char(std::toupper(static_cast<unsigned char>(piece[0])));
      tag.script = piece;
    } else if ((piece.size() == 2 &&
                std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isalpha(c); })) ||
               (piece.size() == 3 &&
                std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); }))) {
      std::transform(piece.begin(), piece.end(), piece.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      // The first country stays; a three-digit region such as "419" counts as one too.
      if (tag.country.empty()) tag.country = piece;
    } else {
      // Going on would misread what follows: in "de-u-co-phonebk" the "co" would pass for a
      // country.
      break;  // a variant or an extension: the rest is not read
    }
    if (end == text.size()) break;
  }
  return tag;
}

// The first catalogue class that `matches`.
template <typename Match>
std::optional<std::string> FirstClass(Match matches) {
  for (const auto& row : kPlainTexts) {
    const Tag tag = Parse(row[0]);
    // Returns the name as the table spells it, which HostTextIn needs for its exact comparison.
    // Among several matches, the table's order decides.
    if (matches(tag)) return std::string(row[0]);
  }
  return std::nullopt;
}

std::wstring Wide(const char* utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  // The length counts the closing zero, so 1 is an empty text and 0 a failed conversion. "de"
  // gives 3, and a string of 2.
  if (length <= 1) return {};
  std::wstring out(static_cast<size_t>(length - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), length);
  return out;
}

// The user's interface languages, the most preferred first.
std::vector<std::string> UserLanguages() {
  ULONG count = 0, size = 0;
  std::vector<std::string> tags;
  // The first call only asks for the size the buffer needs.
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return tags;
  std::wstring buffer(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size)) return tags;
  // The names lie one after another, each closed by a zero, with an empty one marking the end.
  for (const wchar_t* at = buffer.c_str(); *at; at += wcslen(at) + 1) {
    std::string tag;
    for (const wchar_t* c = at; *c; ++c) tag.push_back(*c < 0x80 ? char(*c) : '?');
    tags.push_back(tag);
  }
  return tags;
}

}  // namespace

std::string HostLocaleFor(const std::vector<std::string>& preferred) {
  // A language higher in the list wins even with a loose match: for "de-CH", "fr-FR", any German
  // class is taken before French is looked at.
  for (const std::string& text : preferred) {
    const Tag p = Parse(text);
    if (p.language.empty()) continue;
    const auto same = [&](const Tag& c) { return c.language == p.language; };
    // Empty parts must agree too: "de" matches a class without script and country here, while
    // "de-DE" does not and falls through to the looser steps.
    if (auto exact =
            FirstClass([&](const Tag& c) { return same(c) && c.script == p.script && c.country == p.country; }))
      return *exact;
    // Without this check, a tag with no script would match classes merely for having none either.
    if (!p.script.empty())
      if (auto m = FirstClass([&](const Tag& c) { return same(c) && c.script == p.script; })) return *m;
    if (!p.country.empty())
      if (auto m = FirstClass([&](const Tag& c) { return same(c) && c.country == p.country; })) return *m;
    if (auto m = FirstClass(same)) return *m;
  }
  return "en";
}

std::wstring HostTextIn(HostText text, const std::string& locale) {
  // Column 0 holds the class name, so the order of HostText must be that of the text columns after
  // it.
  const size_t column = 1 + static_cast<size_t>(text);
  const char* english = nullptr;
  for (const auto& row : kPlainTexts) {
    if (locale == row[0]) return Wide(row[column]);
    // Remembered on the way, so that an unknown class needs no second pass.
    if (std::string("en") == row[0]) english = row[column];
  }
  return english ? Wide(english) : std::wstring();
}

std::wstring HostTextForUser(HostText text) { return HostTextIn(text, HostLocaleFor(UserLanguages())); }
