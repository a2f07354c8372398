// A meeting's minutes and transcript: edits, translation, mailing, and the answers the service
// composes from them.

#include "api/minutes.h"
#include "api/transport.h"

QCoro::Task<qv::MeetingTranslation> MinutesClient::translateMeeting(QString id, QString language) {
  json::OrderedObject body;
  body.add(QStringLiteral("language"), language);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/translate"),
                                         std::move(body), Request::translate, std::chrono::seconds(90));
  co_return qv::MeetingTranslation::fromJson(objectAnswer(answer, "the translation"));
}

QCoro::Task<qv::Vibe> MinutesClient::getVibe(QString id) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/vibe"), json::OrderedObject(),
                   Request::readVibe, std::chrono::seconds(90));
  const QJsonObject object = objectAnswer(answer, "the vibe answer");
  co_return qv::Vibe::fromJson(json::optionalObject(object, QStringLiteral("vibe")).value_or(QJsonObject()));
}

QCoro::Task<qv::MeetingAnswer> MinutesClient::askMeeting(QString id, QString question) {
  json::OrderedObject body;
  body.add(QStringLiteral("question"), question);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/ask"),
                                         std::move(body), Request::askMeeting, std::chrono::seconds(90));
  co_return qv::MeetingAnswer::fromJson(objectAnswer(answer, "the answer"));
}

QCoro::Task<QList<qv::TalkShare>> MinutesClient::getInsights(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), meetingPath(id) + QStringLiteral("/insights"),
                                         std::nullopt, Request::loadInsights);
  QList<qv::TalkShare> shares;
  for (const QJsonObject& share : objectListAt(answer, "talk_ratio")) shares << qv::TalkShare::fromJson(share);
  co_return shares;
}

QCoro::Task<qv::FollowupDraft> MinutesClient::followupDraft(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/followup"),
                                         std::nullopt, Request::draftEmail, std::chrono::seconds(90));
  co_return qv::FollowupDraft::fromJson(objectAnswer(answer, "the draft"));
}

QCoro::Task<QStringList> MinutesClient::emailMinutes(QString id) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/email"), json::OrderedObject(),
                   Request::send, std::chrono::seconds(90));
  co_return stringListAt(answer, "sent_to");
}

QCoro::Task<> MinutesClient::editSegment(QString id, int index, std::optional<QString> text, std::optional<QString> speaker) {
  json::OrderedObject body;
  if (text) body.add(QStringLiteral("text"), *text);
  if (speaker) body.add(QStringLiteral("speaker"), *speaker);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/segments/") + QString::number(index),
               std::move(body), Request::saveFix);
}

QCoro::Task<qv::Minutes> MinutesClient::patchMinutes(QString id, QJsonObject minutes) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes"),
                   json::OrderedObject::fromObject(minutes), Request::save);
  co_return qv::Minutes::fromJson(objectAt(answer, "summary_json"));
}

QCoro::Task<> MinutesClient::updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text, bool remove) {
  json::OrderedObject body;
  body.add(QStringLiteral("kind"), kind);
  body.add(QStringLiteral("idx"), idx);
  if (text) body.add(QStringLiteral("text"), *text);
  if (remove) body.add(QStringLiteral("delete"), true);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes/items"), std::move(body),
               Request::update);
}

QCoro::Task<QList<qv::TermVariant>> MinutesClient::suggestTermVariants(QString id, QString term) {
  json::OrderedObject body;
  body.add(QStringLiteral("term"), term);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/fix-term/suggest"),
                                         std::move(body), Request::getSuggestions);
  QList<qv::TermVariant> variants;
  for (const QJsonObject& variant : objectListAt(answer, "variants")) variants << qv::TermVariant::fromJson(variant);
  co_return variants;
}

QCoro::Task<qv::TermReplacement> MinutesClient::replaceTermEverywhere(QString id, QString from, QString to) {
  json::OrderedObject body;
  body.add(QStringLiteral("from"), from);
  body.add(QStringLiteral("to"), to);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/replace-term"),
                                         std::move(body), Request::replace);
  co_return qv::TermReplacement::fromJson(objectAnswer(answer, "the replacement"));
}
