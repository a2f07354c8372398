#pragma once
// Hands an address or a file to the system's default program (the browser, the mail program, the
// viewer of a document). Shared by the share and URL-launcher plugins.

#include <functional>
#include <string>
#include <string_view>

namespace qv_plugins {

// Opens `target` (an address or an absolute file path, UTF-8) with the system's default program:
// ShellExecuteW "open" on Windows, xdg-open (started directly, no shell) elsewhere. True when the
// system accepted it; it does not wait for the program.
bool OpenWithSystem(const std::string& target);

// What the plugins call to open something; tests replace it.
using Opener = std::function<bool(const std::string& target)>;

// True for text without control characters (below 0x20, and 0x7f) and without blanks.
bool HasNoBlankOrControl(std::string_view text);

// Lower-cases ASCII letters.
std::string AsciiLower(std::string_view text);

// Percent-encodes every byte outside the unreserved set (RFC 3986: letters, digits, "-._~").
std::string PercentEncode(std::string_view text);

#if defined(_WIN32)
// UTF-8 and UTF-16 conversions; strict: invalid input gives an empty text.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8Text(std::wstring_view text);
#endif

}  // namespace qv_plugins
