// What a request must satisfy before any route sees it: it is meant for this service on this
// computer (not a web page's request through a rebound name or from a foreign origin), and its
// body is what the routes read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "impl.h"

namespace quorvanta::service {

// Deepest nesting of arrays and objects a JSON body may have.
inline constexpr int kMaxJsonDepth = 64;

struct Refusal {
  int status;
  std::string message;
};

// 421 when the Host header does not name this service (127.0.0.1 or localhost with our port),
// 403 when an Origin header names anything else.
std::optional<Refusal> foreignRequest(const httplib::Request& req, int port);

// Whether the admin secret the request carries (header "X-Admin-Secret") is the service's.
bool adminSecretMatches(const httplib::Request& req, const std::string& secret);

// 415 for a body that is not JSON (multipart/form-data is taken where `multipart` is true),
// 400 for JSON nested deeper than kMaxJsonDepth.
std::optional<Refusal> unacceptableBody(std::string_view contentType, std::string_view body, bool multipart);

// Whether a JSON text nests arrays and objects deeper than `limit` (strings are skipped).
bool jsonDeeperThan(std::string_view text, int limit);

}  // namespace quorvanta::service
