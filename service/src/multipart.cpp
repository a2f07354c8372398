/*
 * Cuts a multipart/form-data body into parts while it arrives, whatever the size of the pieces.
 * feed() appends them to buf_ and runs a state machine until the buffer holds too little to decide
 * the next step, then waits for the next call. A part goes through Headers, which ends in onBegin,
 * and Body, which gives onData as often as content comes and then onEnd; its delimiter leads back
 * to AfterBoundary. Done and Failed are final, so one parser serves one body.
 */
#include "multipart.h"

#include <algorithm>
#include <cctype>

namespace quorvanta::service {

namespace {
// Bounds what buf_ may gather while the blank line that ends a part's headers has not come.
constexpr std::size_t kMaxHeaderBlock = 64 * 1024;

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Value of a parameter (name="value" or name=value) inside a header value such as
// Content-Disposition; parameters are separated by ";".
std::optional<std::string> headerParam(std::string_view value, std::string_view param) {
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t semi = value.find(';', i);
    // A quoted value may hold ";": find the end of the parameter respecting quotes.
    std::size_t eq = value.find('=', i);
    if (eq == std::string_view::npos) break;
    // A piece without "=" is skipped. In form-data; name="a;b" the first ";" is at 9 and the first
    // "=" at 15, so the search restarts at 10 and finds name.
    if (semi != std::string_view::npos && semi < eq) {
      i = semi + 1;
      continue;
    }
    std::string key = lower(trim(value.substr(i, eq - i)));
    std::size_t j = eq + 1;
    while (j < value.size() && value[j] == ' ') ++j;
    std::string v;
    if (j < value.size() && value[j] == '"') {
      ++j;
      while (j < value.size() && value[j] != '"') {
        // A backslash makes the next character literal, so an escaped quote does not end the
        // value.
        if (value[j] == '\\' && j + 1 < value.size()) ++j;
        v.push_back(value[j]);
        ++j;
      }
      j = value.find(';', j);
    } else {
      std::size_t end = value.find(';', j);
      v = std::string(trim(value.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j)));
      j = end;
    }
    // The first match wins. Only the key is lowered, so callers pass param in lower case.
    if (key == param) return v;
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return std::nullopt;
}
}  // namespace

// The line break before a boundary belongs to the delimiter, not to the content. The first
// boundary may open the body without one, hence the two forms.
MultipartParser::MultipartParser(std::string boundary, Callbacks callbacks)
    : dashBoundary_("--" + boundary), delimiter_("\r\n--" + boundary), cb_(std::move(callbacks)) {}

std::optional<std::string> MultipartParser::boundaryOf(std::string_view contentType) {
  std::string l = lower(contentType);
  if (l.rfind("multipart/", 0) != 0) return std::nullopt;
  auto semi = contentType.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  // Read from the original text, not the lowered copy: boundaries are case-sensitive.
  auto b = headerParam(contentType.substr(semi + 1), "boundary");
  if (!b || b->empty() || b->size() > 200) return std::nullopt;
  return b;
}

// Returns false so that callers can fail and return in one statement.
bool MultipartParser::fail(std::string message) {
  state_ = State::Failed;
  error_ = std::move(message);
  return false;
}

bool MultipartParser::parseHeaders(std::string_view block, PartHead& head) {
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t end = block.find("\r\n", pos);
    // feed() cuts the block before its final line break, so the last line ends at the block's end;
    // pos then passes the size and the loop stops.
    if (end == std::string_view::npos) end = block.size();
    std::string_view line = block.substr(pos, end - pos);
    pos = end + 2;
    if (line.empty()) continue;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return fail("malformed part header");
    std::string name(trim(line.substr(0, colon)));
    std::string value(trim(line.substr(colon + 1)));
    if (lower(name) == "content-disposition") {
      if (lower(value).rfind("form-data", 0) != 0) return fail("part is not form-data");
      auto n = headerParam(value, "name");
      if (!n) return fail("part without a name");
      head.name = *n;
      head.filename = headerParam(value, "filename");
    }
    head.headers.emplace_back(std::move(name), std::move(value));
  }
  if (head.name.empty()) return fail("part without Content-Disposition");
  return true;
}

// True means only that nothing is wrong so far; a body cut short shows by finished() still being
// false after the last call.
bool MultipartParser::feed(const char* data, std::size_t size) {
  if (state_ == State::Failed) return false;
  if (state_ == State::Done) return true;  // epilogue is ignored
  buf_.append(data, size);
  for (;;) {
    switch (state_) {
      case State::Preamble: {
        auto at = buf_.find(dashBoundary_);
        if (at == std::string::npos) {
          // Keeps a tail as long as the boundary, so one split between two calls is still found.
          if (buf_.size() > dashBoundary_.size()) buf_.erase(0, buf_.size() - dashBoundary_.size());
          return true;
        }
        buf_.erase(0, at + dashBoundary_.size());
        state_ = State::AfterBoundary;
        break;
      }
      case State::AfterBoundary: {
        if (buf_.size() < 2) return true;
        if (buf_.compare(0, 2, "--") == 0) {
          state_ = State::Done;
          buf_.clear();
          return true;
        }
        // Transport padding (blanks) may follow the boundary before the line break.
        std::size_t i = 0;
        while (i < buf_.size() && (buf_[i] == ' ' || buf_[i] == '\t')) ++i;
        // Waits for both bytes of the line break: with a blank and "\r" buffered, i is 1 and three
        // bytes are needed.
        if (buf_.size() < i + 2) return true;
        if (buf_.compare(i, 2, "\r\n") != 0) return fail("malformed boundary line");
        buf_.erase(0, i + 2);
        state_ = State::Headers;
        break;
      }
      case State::Headers: {
        auto end = buf_.find("\r\n\r\n");
        if (end == std::string::npos) {
          // A part without header lines starts directly with the blank line.
          if (buf_.compare(0, 2, "\r\n") == 0 && buf_.size() >= 2) { return fail("part without Content-Disposition"); }
          if (buf_.size() > kMaxHeaderBlock) return fail("part headers too long");
          return true;
        }
        PartHead head;
        if (!parseHeaders(std::string_view(buf_).substr(0, end), head)) return false;
        // Only now, as parseHeaders() reads through a view into buf_; head holds its own copies.
        buf_.erase(0, end + 4);
        if (cb_.onBegin && !cb_.onBegin(head)) return fail("part refused");
        state_ = State::Body;
        break;
      }
      case State::Body: {
        auto at = buf_.find(delimiter_);
        if (at == std::string::npos) {
          if (buf_.size() >= delimiter_.size()) {
            // The last bytes may be the start of a delimiter, so one less than its length is held
            // back. With a 6-byte delimiter and 10 bytes buffered, 5 go out and 5 stay.
            std::size_t emit = buf_.size() - (delimiter_.size() - 1);
            if (cb_.onData && !cb_.onData(buf_.data(), emit)) return fail("write failed");
            buf_.erase(0, emit);
          }
          return true;
        }
        // at is 0 for an empty part, or when the content has all been handed over; onData is then
        // skipped.
        if (at > 0 && cb_.onData && !cb_.onData(buf_.data(), at)) return fail("write failed");
        if (cb_.onEnd && !cb_.onEnd()) return fail("part refused");
        buf_.erase(0, at + delimiter_.size());
        state_ = State::AfterBoundary;
        break;
      }
      case State::Done: return true;
      case State::Failed: return false;
    }
  }
}

}  // namespace quorvanta::service
