#include "api/errors.h"

#include "l10n/l10n.h"

ApiException::ApiException(QString message_, std::optional<int> statusCode_, std::optional<QJsonObject> body_)
    : message(std::move(message_)), statusCode(statusCode_), body(std::move(body_)), _what(message.toUtf8()) {}

ConnectivityError::ConnectivityError(const QString& message) : std::runtime_error(message.toStdString()) {}

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

// Read at every call, so the text follows the system's languages as they change.
QString kNetworkErrorMessage() { return systemL10n()->networkError(); }

QString friendlyError(const QString& text) {
  QString out = text;
  const int at = out.indexOf(QLatin1String("Exception: "));
  if (at >= 0) out.remove(at, 11);
  return out;
}

QString friendlyError(const std::exception& error) {
  if (const auto* api = dynamic_cast<const ApiException*>(&error)) return api->message;
  return friendlyError(QString::fromUtf8(error.what()));
}

QString friendlyError(const std::exception_ptr& error) {
  if (!error) return friendlyError(QString());
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) { return friendlyError(e); } catch (...) {
    return friendlyError(QStringLiteral("Unknown error"));
  }
}

std::optional<QString> serverErrorMessage(const QJsonValue& decoded) {
  if (!decoded.isObject()) return std::nullopt;
  const QJsonValue error = decoded.toObject().value(QStringLiteral("error"));
  if (!error.isString() || error.toString().trimmed().isEmpty()) return std::nullopt;
  return error.toString();
}

std::optional<QString> connectivityMessage(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const ConnectivityError&) { return kNetworkErrorMessage(); } catch (...) {
  }
  return std::nullopt;
}
