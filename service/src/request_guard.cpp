/*
 * Decides from a request's headers and raw body whether it may go on, without parsing the JSON.
 * foreignRequest checks the Host and, when one is sent, the Origin through the same authority
 * test, while unacceptableBody settles the media type before it has the nesting depth scanned.
 * Both return nullopt to let the request pass or a Refusal with the status to answer. No state is
 * kept between calls.
 */
#include "request_guard.h"

#include <openssl/crypto.h>

namespace quorvanta::service {

namespace {
// The media type of a Content-Type value, lower-cased, without parameters.
std::string mediaType(std::string_view contentType) {
  return lowerAscii(trimmed(contentType.substr(0, contentType.find(';'))));
}

bool ourAuthority(std::string_view authority, int port) {
  const std::string a = lowerAscii(authority);
  const std::string p = ":" + std::to_string(port);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    if (a == std::string(host) + p) return true;
    // Clients leave out the default HTTP port, so the bare host counts only on port 80: with 8080,
    // "localhost:8080" matches and "localhost" does not.
    if (port == 80 && a == host) return true;
  }
  return false;
}
}  // namespace

std::optional<Refusal> foreignRequest(const httplib::Request& req, int port) {
  if (!ourAuthority(trimmed(req.get_header_value("Host")), port))
    return Refusal{421, "This service answers only requests addressed to 127.0.0.1:" + std::to_string(port) + "."};
  if (req.has_header("Origin")) {
    const std::string origin = trimmed(req.get_header_value("Origin"));
    const std::string scheme = "http://";
    // The prefix test must come first, because substr relies on the scheme being there. An https
    // origin or the literal "null" is refused here.
    if (lowerAscii(origin).rfind(scheme, 0) != 0 || !ourAuthority(origin.substr(scheme.size()), port))
      return Refusal{403, "Requests from web pages are not accepted."};
  }
  return std::nullopt;
}

bool adminSecretMatches(const httplib::Request& req, const std::string& secret) {
  const std::string given = req.get_header_value("X-Admin-Secret");
  // An empty configured secret matches nothing. The sizes must agree before CRYPTO_memcmp, which
  // reads secret.size() bytes from both buffers in constant time.
  return !secret.empty() && given.size() == secret.size() &&
         CRYPTO_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

std::optional<Refusal> unacceptableBody(std::string_view contentType, std::string_view body, bool multipart) {
  if (body.empty()) return std::nullopt;
  const std::string type = mediaType(contentType);
  if (multipart && type == "multipart/form-data") return std::nullopt;
  if (type != "application/json") return Refusal{415, "The request body must be JSON (application/json)."};
  if (jsonDeeperThan(body, kMaxJsonDepth))
    return Refusal{400, "The request body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels."};
  return std::nullopt;
}

bool jsonDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Stray closers never take the depth below zero, otherwise "]]" would buy two extra levels.
      --depth;
    }
  }
  return false;
}

}  // namespace quorvanta::service
