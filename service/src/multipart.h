// Streaming multipart/form-data parser: bounded memory whatever the size of the parts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvanta::service {

struct PartHead {
  std::vector<std::pair<std::string, std::string>> headers;
  std::string name;
  std::optional<std::string> filename;
};

class MultipartParser {
 public:
  // onBegin: a part's headers are complete; onData: a piece of its content; onEnd: it ended.
  // A callback returning false stops the parse with an error.
  struct Callbacks {
    std::function<bool(const PartHead&)> onBegin;
    std::function<bool(const char*, std::size_t)> onData;
    std::function<bool()> onEnd;
  };

  MultipartParser(std::string boundary, Callbacks callbacks);

  // Feeds the next bytes of the body. Returns false once the body is malformed.
  bool feed(const char* data, std::size_t size);
  // True when the closing boundary was seen.
  bool finished() const { return state_ == State::Done; }
  const std::string& error() const { return error_; }

  // The boundary parameter of a multipart Content-Type, or nullopt.
  static std::optional<std::string> boundaryOf(std::string_view contentType);

 private:
  enum class State { Preamble, AfterBoundary, Headers, Body, Done, Failed };
  bool fail(std::string message);
  bool parseHeaders(std::string_view block, PartHead& head);

  std::string dashBoundary_;  // "--" + boundary
  std::string delimiter_;     // "\r\n--" + boundary
  Callbacks cb_;
  State state_ = State::Preamble;
  std::string buf_;
  std::string error_;
};

}  // namespace quorvanta::service
