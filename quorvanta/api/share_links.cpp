// Share links: creating one for a meeting, previewing and importing a received one.

#include "api/share_links.h"
#include "api/transport.h"

namespace {

// The service tells a share of the user's own meeting apart only by its text ("This is your own
// meeting; ..."): such a refusal becomes an error of kind ownMeeting.
[[noreturn]] void rethrowShareFailure(const ApiException& e) {
  if (e.kind != ErrorKind::network && e.detail && e.detail->contains(QLatin1String("your own")))
    throw ApiException(ErrorKind::ownMeeting, e.request, e.statusCode, e.body, e.detail);
  throw e;
}

}  // namespace

QCoro::Task<qv::ShareLink> SharesClient::createShareLink(QString id, std::optional<int> expiresInDays, bool redact) {
  json::OrderedObject body{
      {QStringLiteral("redact"), redact},
      {QStringLiteral("expires_in_days"), expiresInDays ? QJsonValue(*expiresInDays) : QJsonValue(QJsonValue::Null)}};
  return _fetch<qv::ShareLink>(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/share-link"), std::move(body),
                               Request::createLink, "the share link");
}

QCoro::Task<qv::SharePreview> SharesClient::getSharePreview(QString shareToken) {
  SendOptions options;
  options.withAuth = false;
  options.retry401 = false;
  options.request = Request::openShareLink;
  QJsonValue answer;
  try {
    answer = co_await _send(QStringLiteral("GET"), QStringLiteral("/api/shares/") + encodePathSegment(shareToken),
                            std::move(options));
  } catch (const ApiException& e) { rethrowShareFailure(e); }
  co_return qv::SharePreview::fromJson(objectAnswer(answer, "the share preview"));
}

QCoro::Task<QString> SharesClient::importShare(QString shareToken) {
  QJsonValue answer;
  try {
    answer = co_await _op(QStringLiteral("POST"),
                          QStringLiteral("/api/shares/") + encodePathSegment(shareToken) + QStringLiteral("/import"),
                          std::nullopt, Request::importMeeting);
  } catch (const ApiException& e) { rethrowShareFailure(e); }
  const QJsonObject object = objectAnswer(answer, "the import");
  co_return json::asString(object.value(QStringLiteral("id")), QStringLiteral("\"id\""));
}
