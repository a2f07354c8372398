// The account's letterhead (logo, site colours), glossary and minutes templates.

#include "api/settings.h"
#include "api/transport.h"

#include "api/multipart.h"

QCoro::Task<> SettingsClient::uploadBrandLogo(QString imagePath) {
  const QString lower = imagePath.toLower();
  const QByteArray type = lower.endsWith(QLatin1String(".png"))    ? QByteArray("image/png")
                          : lower.endsWith(QLatin1String(".webp")) ? QByteArray("image/webp")
                                                                   : QByteArray("image/jpeg");
  auto body = std::make_shared<ProgressMultipartRequest>();
  body->addFile(QStringLiteral("logo"), imagePath, type);
  body->finish();
  // No recovery from a 401 (the upload is not repeated); a connection that fails or runs out of
  // time is a network failure of this request, as for every other request.
  std::optional<HttpAnswer> answer;
  try {
    answer = co_await _sendMultipart(QStringLiteral("/api/me/brand-logo"), body, body->contentType(), body->size(),
                                     logoHeadTimeout);
  } catch (const ConnectivityError&) {}
  if (!answer) throw ApiException::network(Request::uploadLogo);
  // Refused: the request's own text, kept without status or body.
  if (answer->status != 200) throw ApiException(errorKindOfStatus(answer->status), Request::uploadLogo);
}

QCoro::Task<> SettingsClient::deleteBrandLogo() {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/me/brand-logo"), std::nullopt, Request::removeLogo);
}

QCoro::Task<QStringList> SettingsClient::brandSiteColors(QString siteAddress) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/me/brand-site"),
                                         json::OrderedObject{{QStringLiteral("url"), siteAddress}}, Request::readSite);
  co_return json::optionalStringList(json::asObject(answer, QStringLiteral("the answer")), QStringLiteral("colors"));
}

QCoro::Task<QStringList> SettingsClient::setGlossary(QStringList terms) {
  const QJsonValue answer = co_await _op(
      QStringLiteral("PUT"), QStringLiteral("/api/me/glossary"),
      json::OrderedObject{{QStringLiteral("terms"), QJsonArray::fromStringList(terms)}}, Request::saveTerms);
  co_return stringListAt(answer, "glossary");
}

QCoro::Task<QList<qv::MeetingTemplate>> SettingsClient::getTemplates() {
  SendOptions options;
  options.withAuth = false;
  options.retry401 = false;
  options.request = Request::loadTemplates;
  const QJsonValue answer = co_await _send(QStringLiteral("GET"), QStringLiteral("/api/templates"), std::move(options));
  co_return modelsAt<qv::MeetingTemplate>(answer, "templates");
}
