// Operations on one meeting: loading, editing, deleting, its minutes, participants and the
// answers the service composes for it.

#include "api/transport.h"


QCoro::Task<QList<MeetingSummary>> Api::listMeetings() {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/meetings"), std::nullopt,
                                         Request::loadMeetings);
  const QJsonObject object = json::asObject(answer, QStringLiteral("the meeting list"));
  const QList<QJsonObject> meetings =
      json::asObjectList(object.value(QStringLiteral("meetings")), QStringLiteral("\"meetings\""));
  std::optional<HomeTip> newTip;
  if (object.value(QStringLiteral("tip")).isObject())
    newTip = HomeTip::fromJson(object.value(QStringLiteral("tip")).toObject());
  QList<HomeTip> newTips;
  for (const QJsonObject& t : json::optionalObjectList(object, QStringLiteral("tips"))) newTips << HomeTip::fromJson(t);
  QList<MeetingSummary> summaries;
  summaries.reserve(meetings.size());
  for (const QJsonObject& meeting : meetings) summaries << MeetingSummary::fromJson(meeting);
  tip = newTip;
  tips = newTips;
  co_return summaries;
}

QCoro::Task<Meeting> Api::getMeeting(QString id) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), meetingPath(id), std::nullopt, Request::loadMeeting);
  co_return Meeting::fromJson(objectAnswer(answer, "the meeting"));
}

QCoro::Task<> Api::patchMeeting(QString id, std::optional<QJsonObject> speakerNames, std::optional<bool> bookmarked) {
  json::OrderedObject body;
  if (speakerNames) body.add(QStringLiteral("speaker_names"), *speakerNames);
  if (bookmarked) body.add(QStringLiteral("bookmarked"), *bookmarked);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), Request::save);
}

QCoro::Task<> Api::moveMeeting(QString id, std::optional<QString> folderId) {
  json::OrderedObject body;
  body.add(QStringLiteral("folder_id"), folderId ? QJsonValue(*folderId) : QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), Request::move);
}

QCoro::Task<> Api::dismissFolderSuggestion(QString id) {
  json::OrderedObject body;
  body.add(QStringLiteral("folder_suggested"), QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), Request::dismiss);
}

QCoro::Task<> Api::deleteMeeting(QString id) {
  co_await _op(QStringLiteral("DELETE"), meetingPath(id), std::nullopt, Request::deleteItem);
}

QCoro::Task<> Api::retryMeeting(QString id) {
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/retry"), std::nullopt,
               Request::retry);
}

QCoro::Task<> Api::purgeCloud(QString id) {
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/purge-cloud"), std::nullopt,
               Request::save);
}

QCoro::Task<> Api::deleteAudio(QString id) {
  co_await _op(QStringLiteral("DELETE"), meetingPath(id) + QStringLiteral("/audio"), std::nullopt,
               Request::deleteRecording);
}

QCoro::Task<MeetingTranslation> Api::translateMeeting(QString id, QString language) {
  json::OrderedObject body;
  body.add(QStringLiteral("language"), language);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/translate"),
                                         std::move(body), Request::translate, std::chrono::seconds(90));
  co_return MeetingTranslation::fromJson(objectAnswer(answer, "the translation"));
}

QCoro::Task<Vibe> Api::getVibe(QString id) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/vibe"), json::OrderedObject(),
                   Request::readVibe, std::chrono::seconds(90));
  const QJsonObject object = objectAnswer(answer, "the vibe answer");
  co_return Vibe::fromJson(json::optionalObject(object, QStringLiteral("vibe")).value_or(QJsonObject()));
}

QCoro::Task<MeetingAnswer> Api::askMeeting(QString id, QString question) {
  json::OrderedObject body;
  body.add(QStringLiteral("question"), question);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/ask"),
                                         std::move(body), Request::askMeeting, std::chrono::seconds(90));
  co_return MeetingAnswer::fromJson(objectAnswer(answer, "the answer"));
}

QCoro::Task<QList<TalkShare>> Api::getInsights(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), meetingPath(id) + QStringLiteral("/insights"),
                                         std::nullopt, Request::loadInsights);
  QList<TalkShare> shares;
  for (const QJsonObject& share : objectListAt(answer, "talk_ratio")) shares << TalkShare::fromJson(share);
  co_return shares;
}

QCoro::Task<FollowupDraft> Api::followupDraft(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/followup"),
                                         std::nullopt, Request::draftEmail, std::chrono::seconds(90));
  co_return FollowupDraft::fromJson(objectAnswer(answer, "the draft"));
}

QCoro::Task<QStringList> Api::emailMinutes(QString id) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/email"), json::OrderedObject(),
                   Request::send, std::chrono::seconds(90));
  co_return stringListAt(answer, "sent_to");
}

QCoro::Task<> Api::editSegment(QString id, int index, std::optional<QString> text, std::optional<QString> speaker) {
  json::OrderedObject body;
  if (text) body.add(QStringLiteral("text"), *text);
  if (speaker) body.add(QStringLiteral("speaker"), *speaker);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/segments/") + QString::number(index),
               std::move(body), Request::saveFix);
}

QCoro::Task<Minutes> Api::patchMinutes(QString id, QJsonObject minutes) {
  const QJsonValue answer =
      co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes"),
                   json::OrderedObject::fromObject(minutes), Request::save);
  co_return Minutes::fromJson(objectAt(answer, "summary_json"));
}

QCoro::Task<> Api::updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text, bool remove) {
  json::OrderedObject body;
  body.add(QStringLiteral("kind"), kind);
  body.add(QStringLiteral("idx"), idx);
  if (text) body.add(QStringLiteral("text"), *text);
  if (remove) body.add(QStringLiteral("delete"), true);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes/items"), std::move(body),
               Request::update);
}

QCoro::Task<QList<TermVariant>> Api::suggestTermVariants(QString id, QString term) {
  json::OrderedObject body;
  body.add(QStringLiteral("term"), term);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/fix-term/suggest"),
                                         std::move(body), Request::getSuggestions);
  QList<TermVariant> variants;
  for (const QJsonObject& variant : objectListAt(answer, "variants")) variants << TermVariant::fromJson(variant);
  co_return variants;
}

QCoro::Task<TermReplacement> Api::replaceTermEverywhere(QString id, QString from, QString to) {
  json::OrderedObject body;
  body.add(QStringLiteral("from"), from);
  body.add(QStringLiteral("to"), to);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/replace-term"),
                                         std::move(body), Request::replace);
  co_return TermReplacement::fromJson(objectAnswer(answer, "the replacement"));
}

QCoro::Task<QList<QJsonObject>> Api::listParticipants(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), meetingPath(id) + QStringLiteral("/participants"),
                                         std::nullopt, Request::loadParticipants);
  co_return objectListAt(answer, "participants");
}

QCoro::Task<> Api::addParticipant(QString id, std::optional<QString> name, std::optional<QString> personId) {
  json::OrderedObject body;
  if (personId) body.add(QStringLiteral("person_id"), *personId);
  if (name) body.add(QStringLiteral("name"), *name);
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/participants"), std::move(body),
               Request::add);
}

QCoro::Task<> Api::removeParticipant(QString id, QString personId) {
  co_await _deleteUnlessGone(meetingPath(id) + QStringLiteral("/participants/") + encodePathSegment(personId),
                             Request::removeItem);
}
