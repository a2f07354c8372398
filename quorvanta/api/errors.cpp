/*
 * Builds the exceptions in which service requests end and reads failures back for the code that
 * handles them. An answered status is first mapped to an error kind, then takes the same
 * constructor as a failure without an answer, where the descriptive text is composed.
 */
#include "api/errors.h"

namespace {

// The names are indexed by the enum's number, so their order must follow ErrorKind. Index 3 with
// status 404 and detail "gone" gives "request failed: not found (404): gone".
std::string describe(ErrorKind kind, std::optional<int> status, const std::optional<QString>& detail) {
  static const char* const kNames[] = {"network",  "unauthorized", "forbidden", "not found", "conflict",
                                       "too many", "refused",      "server",    "bad answer", "own meeting"};
  std::string out = std::string("request failed: ") + kNames[int(kind)];
  if (status) out += " (" + std::to_string(*status) + ")";
  if (detail) out += ": " + detail->toStdString();
  return out;
}

}  // namespace

// The detail is copied, not moved, because both the base and describe() read it.
ApiException::ApiException(ErrorKind kind_, Request request_, std::optional<int> statusCode_,
                           std::optional<QJsonObject> body_, std::optional<QString> detail_)
    : ApiError(kind_, request_, detail_, describe(kind_, statusCode_, detail_)),
      statusCode(statusCode_),
      body(std::move(body_)) {}

ApiException::ApiException(Request request_, int statusCode_, std::optional<QJsonObject> body_,
                           std::optional<QString> detail_)
    : ApiException(errorKindOfStatus(statusCode_), request_, statusCode_, std::move(body_), std::move(detail_)) {}

ApiException ApiException::network(Request request_, bool mayHaveArrived_) {
  ApiException error(ErrorKind::network, request_);
  error.mayHaveArrived = mayHaveArrived_;
  return error;
}

ConnectivityError::ConnectivityError(const QString& message, bool mayHaveArrived_)
    : std::runtime_error(message.toStdString()), mayHaveArrived(mayHaveArrived_) {}

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

std::optional<QString> serverErrorMessage(const QJsonValue& decoded) {
  if (!decoded.isObject()) return std::nullopt;
  const QJsonValue error = decoded.toObject().value(QStringLiteral("error"));
  // Trimming serves only the blank test.
  if (!error.isString() || error.toString().trimmed().isEmpty()) return std::nullopt;
  return error.toString();
}

bool isConnectivityFailure(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    // Rethrowing is how the type behind an exception_ptr is found out; an ApiException of kind
    // network is another type and gives false.
    std::rethrow_exception(error);
  } catch (const ConnectivityError&) { return true; } catch (...) {
  }
  return false;
}
