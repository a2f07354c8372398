// Search and questions across meetings, meeting briefs, statistics and campaign taps.

#include "api/search.h"
#include "api/transport.h"

namespace {

QCoro::Task<> ignoreOutcome(QCoro::Task<QJsonValue> task) {
  try {
    co_await task;
  } catch (...) {}
}

}  // namespace

QCoro::Task<QList<qv::SearchHit>> SearchClient::search(QString query) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/search?q=") + encodeQueryValue(query), std::nullopt,
                   Request::search);
  QList<qv::SearchHit> hits;
  for (const QJsonObject& hit : objectListAt(answer, "results")) hits << qv::SearchHit::fromJson(hit);
  co_return hits;
}

QCoro::Task<qv::AccountAnswer> SearchClient::ask(QString question) {
  json::OrderedObject body;
  body.add(QStringLiteral("question"), question);
  SendOptions options;
  options.jsonBody = std::move(body);
  options.timeout = std::chrono::seconds(45);
  options.request = Request::askAcrossMeetings;
  const QJsonValue answer = co_await _send(QStringLiteral("POST"), QStringLiteral("/api/ask"), std::move(options));
  co_return qv::AccountAnswer::fromJson(objectAnswer(answer, "the answer"));
}

QCoro::Task<qv::PrepBriefs> SearchClient::prepBriefs(QStringList titles) {
  json::OrderedObject body;
  body.add(QStringLiteral("titles"), QJsonArray::fromStringList(titles));
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/prep"), std::move(body),
                                         Request::loadBriefs);
  co_return qv::prepBriefsFromJson(
      json::optionalObject(json::asObject(answer, QStringLiteral("the answer")), QStringLiteral("briefs"))
          .value_or(QJsonObject()));
}

QCoro::Task<qv::UsageStats> SearchClient::getStats() {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/stats"), std::nullopt,
                                         Request::loadStats);
  co_return qv::UsageStats::fromJson(objectAnswer(answer, "the statistics"));
}

void SearchClient::campaignTap(QString campaign) {
  try {
    json::OrderedObject body;
    body.add(QStringLiteral("campaign"), campaign);
    SendOptions options;
    options.jsonBody = std::move(body);
    ignoreOutcome(_send(QStringLiteral("POST"), QStringLiteral("/api/campaign-tap"), std::move(options)));
  } catch (...) {}
}
