#pragma once
// The errors of the service client. The texts shown for them are chosen by errorText()
// (l10n/error_texts.h), not here.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

#include "core/api_error.h"

// A request that failed: no answer arrived (kind network, no status), or the service answered
// with a status other than 200, or with a 200 answer that does not do what the request needs.
class ApiException : public ApiError {
 public:
  ApiException(ErrorKind kind, Request request, std::optional<int> statusCode = std::nullopt,
               std::optional<QJsonObject> body = std::nullopt, std::optional<QString> detail = std::nullopt);
  // An answered status: its kind follows from the status.
  ApiException(Request request, int statusCode, std::optional<QJsonObject> body = std::nullopt,
               std::optional<QString> detail = std::nullopt);
  // No answer arrived; `mayHaveArrived`: the request may have reached the service all the same.
  static ApiException network(Request request = Request::unnamed, bool mayHaveArrived = false);

  std::optional<int> statusCode;    // none when no answer arrived
  std::optional<QJsonObject> body;  // the decoded error body when it is a JSON object
  // No answer arrived although the request may have reached the service, which may still carry it
  // out (the time limit ran out, the connection closed once it was sent); false when it cannot
  // have (no connection could be made) and for every answered failure.
  bool mayHaveArrived = false;
};

// A connectivity failure of one attempt: a socket error, an error of the HTTP client (an aborted
// request included), a TLS handshake failure or the attempt's time-out. The network guard turns it
// into an ApiException of kind network; its own text never carries a request address.
class ConnectivityError : public std::runtime_error {
 public:
  // `mayHaveArrived`: the request may have reached the service (see ApiException::mayHaveArrived).
  explicit ConnectivityError(const QString& message, bool mayHaveArrived = true);

  bool mayHaveArrived;
};

// A file of an upload that cannot be opened or measured, or a download that cannot be written.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& message);
};

// The service's own error text: the "error" value of a JSON object answer when it is a text that is
// not blank (returned untrimmed); else none.
std::optional<QString> serverErrorMessage(const QJsonValue& decoded);

// True for a connectivity failure of one attempt.
bool isConnectivityFailure(const std::exception_ptr& error);
