#pragma once
// The errors of the service client and the texts shown for them.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

// The service client's one error kind for a failed request.
class ApiException : public std::exception {
 public:
  ApiException(QString message, std::optional<int> statusCode = std::nullopt,
               std::optional<QJsonObject> body = std::nullopt);
  const char* what() const noexcept override { return _what.constData(); }

  QString message;                  // the text to show, already in the user's language
  std::optional<int> statusCode;    // none when no answer arrived
  std::optional<QJsonObject> body;  // the decoded error body when it is a JSON object

 private:
  QByteArray _what;
};

// A connectivity failure of one attempt: a socket error, an error of the HTTP client (an aborted
// request included), a TLS handshake failure or the attempt's time-out. The network guard turns it
// into ApiException(networkError); its own text never carries a request address.
class ConnectivityError : public std::runtime_error {
 public:
  explicit ConnectivityError(const QString& message);
};

// A file of an upload that cannot be opened or measured, or a download that cannot be written.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& message);
};

// The text to show for any error: an ApiException's message; otherwise the error's text with its
// first "Exception: " removed.
QString friendlyError(const std::exception& error);
QString friendlyError(const std::exception_ptr& error);
QString friendlyError(const QString& text);

// The service's own error text: the "error" value of a JSON object answer when it is a text that is
// not blank (returned untrimmed); else none.
std::optional<QString> serverErrorMessage(const QJsonValue& decoded);

// The catalogue text "networkError" of the system's languages.
QString kNetworkErrorMessage();
// kNetworkErrorMessage() for a connectivity failure, else none.
std::optional<QString> connectivityMessage(const std::exception_ptr& error);
