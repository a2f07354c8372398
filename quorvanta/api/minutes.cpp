// A meeting's minutes and transcript: edits, translation, mailing, and the answers the service
// composes from them.

#include "api/minutes.h"
#include "api/transport.h"

namespace {

// The service composes these answers with a language model: they take longer than a plain request.
constexpr std::chrono::seconds kComposeTimeout(90);

}  // namespace

// Hands on the task that _fetch makes, with the composing timeout as its last argument; without it
// the request would run under the default one.
QCoro::Task<qv::MeetingTranslation> MinutesClient::translateMeeting(QString id, QString language) {
  return _fetch<qv::MeetingTranslation>(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/translate"),
                                        json::OrderedObject{{QStringLiteral("language"), language}}, Request::translate,
                                        "the translation", kComposeTimeout);
}

// Calls _op itself instead of _fetch because the model sits one level down in the answer, under
// "vibe".
QCoro::Task<qv::Vibe> MinutesClient::getVibe(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/vibe"),
                                         json::OrderedObject(), Request::readVibe, kComposeTimeout);
  const QJsonObject object = objectAnswer(answer, "the vibe answer");
  // When there is no "vibe" object to read, an empty one takes its place, so the caller gets a
  // Vibe read from no fields.
  co_return qv::Vibe::fromJson(json::optionalObject(object, QStringLiteral("vibe")).value_or(QJsonObject()));
}

// A reply without a text under "answer" still gives a MeetingAnswer, but one whose answer is
// unset, so the caller has to check it before use.
QCoro::Task<qv::MeetingAnswer> MinutesClient::askMeeting(QString id, QString question) {
  return _fetch<qv::MeetingAnswer>(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/ask"),
                                   json::OrderedObject{{QStringLiteral("question"), question}}, Request::askMeeting,
                                   "the answer", kComposeTimeout);
}

// The shares are read from the list under "talk_ratio", and no composing timeout is passed, unlike
// in the calls around it.
QCoro::Task<QList<qv::TalkShare>> MinutesClient::getInsights(QString id) {
  return _list<qv::TalkShare>(meetingPath(id) + QStringLiteral("/insights"), "talk_ratio", Request::loadInsights);
}

// The draft is only returned to the caller. Its subject may be unset, while its body reads as an
// empty text when the service gives none.
QCoro::Task<qv::FollowupDraft> MinutesClient::followupDraft(QString id) {
  return _fetch<qv::FollowupDraft>(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/followup"), std::nullopt,
                                   Request::draftEmail, "the draft", kComposeTimeout);
}

// The result is what the service lists under "sent_to", not something worked out from the request,
// which names no recipients.
QCoro::Task<QStringList> MinutesClient::emailMinutes(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/email"),
                                         json::OrderedObject(), Request::send, kComposeTimeout);
  co_return stringListAt(answer, "sent_to");
}

// Only the fields given are sent: text alone leaves "speaker" out of the body, while an empty text
// is sent as a value. The index goes into the path as digits without a range check, so the caller
// must pass a position that exists.
QCoro::Task<> MinutesClient::editSegment(QString id, int index, std::optional<QString> text,
                                         std::optional<QString> speaker) {
  json::OrderedObject body;
  if (text) body.add(QStringLiteral("text"), *text);
  if (speaker) body.add(QStringLiteral("speaker"), *speaker);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/segments/") + QString::number(index),
               std::move(body), Request::saveFix);
}

// Returns the minutes as the service answers them under "summary_json", not the object passed in,
// so a caller should go on with the result.
QCoro::Task<qv::Minutes> MinutesClient::patchMinutes(QString id, QJsonObject minutes) {
  const QJsonValue answer = co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes"),
                                         json::OrderedObject::fromObject(minutes), Request::save);
  co_return qv::Minutes::fromJson(objectAt(answer, "summary_json"));
}

// "kind" and "idx" are sent each time, the rest only on request. Removing entry 2 sends its kind,
// "idx": 2 and "delete": true; with remove false the "delete" key is left out rather than sent as
// false.
QCoro::Task<> MinutesClient::updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text,
                                               bool remove) {
  json::OrderedObject body{{QStringLiteral("kind"), kind}, {QStringLiteral("idx"), idx}};
  if (text) body.add(QStringLiteral("text"), *text);
  if (remove) body.add(QStringLiteral("delete"), true);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/minutes/items"), std::move(body),
               Request::update);
}

// Only returns the variants. Replacing one of them takes a separate call of replaceTermEverywhere.
QCoro::Task<QList<qv::TermVariant>> MinutesClient::suggestTermVariants(QString id, QString term) {
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/fix-term/suggest"),
                                         json::OrderedObject{{QStringLiteral("term"), term}}, Request::getSuggestions);
  co_return modelsAt<qv::TermVariant>(answer, "variants");
}

// Both texts go out exactly as given, with no trimming or check for an empty one, and their order
// matters: from is the text to be replaced.
QCoro::Task<qv::TermReplacement> MinutesClient::replaceTermEverywhere(QString id, QString from, QString to) {
  return _fetch<qv::TermReplacement>(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/replace-term"),
                                     json::OrderedObject{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}},
                                     Request::replace, "the replacement");
}
