/*
 * Sorts HTTP statuses into error kinds and builds the exceptions that carry a kind, the failed
 * request and an optional detail text.
 */
#include "core/api_error.h"

ErrorKind errorKindOfStatus(int status) {
  switch (status) {
    case 401: return ErrorKind::unauthorized;
    case 403: return ErrorKind::forbidden;
    case 404: return ErrorKind::notFound;
    case 409: return ErrorKind::conflict;
    case 429: return ErrorKind::tooMany;
    default: break;
  }
  if (status >= 400 && status < 500) return ErrorKind::refused;
  if (status >= 500) return ErrorKind::server;
  // Anything below 400 lands here, so a 204 or 302 passed in counts as badAnswer.
  return ErrorKind::badAnswer;
}

ApiError::ApiError(ErrorKind kind_, Request request_, std::optional<QString> detail_, const std::string& what)
    : std::runtime_error(what), kind(kind_), request(request_), detail(std::move(detail_)) {}

namespace {

// What a reader's error shows: its text with the first "Exception: " removed.
QString readerDetail(const QString& message) {
  QString out = message;
  const int at = out.indexOf(QLatin1String("Exception: "));
  // 11 is the length of the removed text; a second occurrence stays.
  if (at >= 0) out.remove(at, 11);
  return out;
}

}  // namespace

// what() keeps the full message; only detail is trimmed.
JsonTypeError::JsonTypeError(const QString& message)
    : ApiError(ErrorKind::badAnswer, Request::unnamed, readerDetail(message), message.toStdString()) {}
