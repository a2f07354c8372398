// Search and questions across meetings, meeting briefs, statistics and campaign taps.

#include "api/search.h"
#include "api/transport.h"

namespace {

// Sends queries, questions and title lists to the service and turns the JSON answers into model
// objects. Failures reach the caller as exceptions, except for the campaign tap, whose task is
// wrapped in a coroutine that awaits it and swallows whatever it throws.
QCoro::Task<> ignoreOutcome(QCoro::Task<QJsonValue> task) {
  try {
    co_await task;
  } catch (...) {}
}

}  // namespace

QCoro::Task<QList<qv::SearchHit>> SearchClient::search(QString query) {
  return _list<qv::SearchHit>(QStringLiteral("/api/search?q=") + encodeQueryValue(query), "results", Request::search);
}

QCoro::Task<qv::AccountAnswer> SearchClient::ask(QString question) {
  SendOptions options;
  options.jsonBody = json::OrderedObject{{QStringLiteral("question"), question}};
  // Answering gets 45 seconds, more than the 30 that _op allows by default.
  options.timeout = std::chrono::seconds(45);
  options.request = Request::askAcrossMeetings;
  const QJsonValue answer = co_await _send(QStringLiteral("POST"), QStringLiteral("/api/ask"), std::move(options));
  co_return qv::AccountAnswer::fromJson(objectAnswer(answer, "the answer"));
}

QCoro::Task<qv::PrepBriefs> SearchClient::prepBriefs(QStringList titles) {
  const QJsonValue answer = co_await _op(
      QStringLiteral("POST"), QStringLiteral("/api/prep"),
      json::OrderedObject{{QStringLiteral("titles"), QJsonArray::fromStringList(titles)}}, Request::loadBriefs);
  // An answer without "briefs" gives the briefs of an empty object instead of an error; an answer
  // that is no object still fails.
  co_return qv::prepBriefsFromJson(
      json::optionalObject(json::asObject(answer, QStringLiteral("the answer")), QStringLiteral("briefs"))
          .value_or(QJsonObject()));
}

QCoro::Task<qv::UsageStats> SearchClient::getStats() {
  return _fetch<qv::UsageStats>(QStringLiteral("GET"), QStringLiteral("/api/stats"), std::nullopt, Request::loadStats,
                                "the statistics");
}

void SearchClient::campaignTap(QString campaign) {
  // Guards what is thrown while the request is being built; failures of the sending itself end in
  // ignoreOutcome.
  try {
    SendOptions options;
    options.jsonBody = json::OrderedObject{{QStringLiteral("campaign"), campaign}};
    ignoreOutcome(_send(QStringLiteral("POST"), QStringLiteral("/api/campaign-tap"), std::move(options)));
  } catch (...) {}
}
