// Operations on meetings: the list, loading, editing, moving, deleting and participants.

#include "api/meetings.h"
#include "api/transport.h"

// Shares listMeetingsWithTips, so the checks on the answer are the same for both calls; the tips
// are read there too and dropped here.
QCoro::Task<QList<qv::MeetingSummary>> MeetingsClient::listMeetings() {
  co_return (co_await listMeetingsWithTips()).meetings;
}

// Reads the checked parts first ("meetings" must pass asObjectList) and the tips leniently, then
// turns each entry into a summary. The whole result is built before anything is returned, so a
// failure on the way gives the caller no partial list.
QCoro::Task<MeetingList> MeetingsClient::listMeetingsWithTips() {
  const QJsonValue answer =
      co_await _op(QStringLiteral("GET"), QStringLiteral("/api/meetings"), std::nullopt, Request::loadMeetings);
  const QJsonObject object = json::asObject(answer, QStringLiteral("the meeting list"));
  const QList<QJsonObject> meetings =
      json::asObjectList(object.value(QStringLiteral("meetings")), QStringLiteral("\"meetings\""));
  std::optional<qv::HomeTip> newTip;
  // A "tip" that is missing, null or of another kind leaves newTip unset instead of failing the
  // list. An empty object still counts as a tip, one whose texts are all empty.
  if (object.value(QStringLiteral("tip")).isObject())
    newTip = qv::HomeTip::fromJson(object.value(QStringLiteral("tip")).toObject());
  // "tips" is read independently of "tip": an answer with both fills both, and neither replaces
  // the other.
  QList<qv::HomeTip> newTips;
  for (const QJsonObject& t : json::optionalObjectList(object, QStringLiteral("tips")))
    newTips << qv::HomeTip::fromJson(t);
  QList<qv::MeetingSummary> summaries;
  summaries.reserve(meetings.size());
  // An entry whose id is, say, a boolean makes MeetingSummary::fromJson throw, and that fails the
  // whole list rather than skipping the entry.
  for (const QJsonObject& meeting : meetings) summaries << qv::MeetingSummary::fromJson(meeting);
  co_return MeetingList{std::move(summaries), std::move(newTip), std::move(newTips)};
}

QCoro::Task<qv::Meeting> MeetingsClient::getMeeting(QString id) {
  return _fetch<qv::Meeting>(QStringLiteral("GET"), meetingPath(id), std::nullopt, Request::loadMeeting, "the meeting");
}

// The optionals are tested for presence, not for their value: bookmarked = false is sent as false,
// while std::nullopt leaves the key out. With neither given, the request still goes out with an
// empty body.
QCoro::Task<> MeetingsClient::patchMeeting(QString id, std::optional<QJsonObject> speakerNames,
                                           std::optional<bool> bookmarked) {
  json::OrderedObject body;
  if (speakerNames) body.add(QStringLiteral("speaker_names"), *speakerNames);
  if (bookmarked) body.add(QStringLiteral("bookmarked"), *bookmarked);
  co_await _op(QStringLiteral("PATCH"), meetingPath(id), std::move(body), Request::save);
}

// Unlike in patchMeeting, a missing argument is not left out here: no folderId sends "folder_id":
// null, which takes the meeting out of its folder.
QCoro::Task<> MeetingsClient::moveMeeting(QString id, std::optional<QString> folderId) {
  co_await _op(QStringLiteral("PATCH"), meetingPath(id),
               json::OrderedObject{
                   {QStringLiteral("folder_id"), folderId ? QJsonValue(*folderId) : QJsonValue(QJsonValue::Null)}},
               Request::move);
}

// Sends null for the suggestion alone; "folder_id" is not in the body, and MeetingSummary reads
// the null back as no suggestion.
QCoro::Task<> MeetingsClient::dismissFolderSuggestion(QString id) {
  co_await _op(QStringLiteral("PATCH"), meetingPath(id),
               json::OrderedObject{{QStringLiteral("folder_suggested"), QJsonValue(QJsonValue::Null)}},
               Request::dismiss);
}

QCoro::Task<> MeetingsClient::deleteMeeting(QString id) {
  co_await _op(QStringLiteral("DELETE"), meetingPath(id), std::nullopt, Request::deleteItem);
}

QCoro::Task<> MeetingsClient::retryMeeting(QString id) {
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/retry"), std::nullopt, Request::retry);
}

QCoro::Task<> MeetingsClient::purgeCloud(QString id) {
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/purge-cloud"), std::nullopt, Request::save);
}

// The "/audio" suffix is all that sets this path apart from the one deleteMeeting sends its DELETE
// to, so it must not get lost.
QCoro::Task<> MeetingsClient::deleteAudio(QString id) {
  co_await _op(QStringLiteral("DELETE"), meetingPath(id) + QStringLiteral("/audio"), std::nullopt,
               Request::deleteRecording);
}

QCoro::Task<QList<QJsonObject>> MeetingsClient::listParticipants(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), meetingPath(id) + QStringLiteral("/participants"),
                                         std::nullopt, Request::loadParticipants);
  // A record that is no object is left out: one broken record does not hide the others.
  QList<QJsonObject> participants;
  for (const QJsonValue& participant : arrayAt(answer, "participants"))
    if (participant.isObject()) participants.append(participant.toObject());
  co_return participants;
}

// Either argument may be missing and both may be given; each one present is sent under its own
// key.
QCoro::Task<> MeetingsClient::addParticipant(QString id, std::optional<QString> name, std::optional<QString> personId) {
  json::OrderedObject body;
  if (personId) body.add(QStringLiteral("person_id"), *personId);
  if (name) body.add(QStringLiteral("name"), *name);
  co_await _op(QStringLiteral("POST"), meetingPath(id) + QStringLiteral("/participants"), std::move(body),
               Request::add);
}

// personId becomes one segment of the path, so it is encoded: a "/" inside it would otherwise
// split the path.
QCoro::Task<> MeetingsClient::removeParticipant(QString id, QString personId) {
  co_await _deleteUnlessGone(meetingPath(id) + QStringLiteral("/participants/") + encodePathSegment(personId),
                             Request::removeItem);
}
