// Share links: creating one for a meeting, previewing and importing a received one.

#include "api/transport.h"

#include "l10n/l10n.h"

QCoro::Task<ShareLink> Api::createShareLink(QString id, std::optional<int> expiresInDays, bool redact) {
  json::OrderedObject body;
  body.add(QStringLiteral("redact"), redact);
  body.add(QStringLiteral("expires_in_days"),
           expiresInDays ? QJsonValue(*expiresInDays) : QJsonValue(QJsonValue::Null));
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/share-link"),
                                         std::move(body), systemL10n()->couldNotCreateLink());
  co_return ShareLink::fromJson(objectAnswer(answer, "the share link"));
}

QCoro::Task<SharePreview> Api::getSharePreview(QString shareToken) {
  SendOptions options;
  options.withAuth = false;
  options.retry401 = false;
  options.fallback = systemL10n()->shareLinkUnavailable();
  const QJsonValue answer = co_await _send(
      QStringLiteral("GET"), QStringLiteral("/api/shares/") + encodePathSegment(shareToken), std::move(options));
  co_return SharePreview::fromJson(objectAnswer(answer, "the share preview"));
}

QCoro::Task<QString> Api::importShare(QString shareToken) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"),
                   QStringLiteral("/api/shares/") + encodePathSegment(shareToken) + QStringLiteral("/import"),
                   std::nullopt, systemL10n()->couldNotImportMeeting());
  const QJsonObject object = objectAnswer(answer, "the import");
  co_return json::asString(object.value(QStringLiteral("id")), QStringLiteral("\"id\""));
}
