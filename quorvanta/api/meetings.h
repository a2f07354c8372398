#pragma once
// Operations on meetings: the list, loading, editing, moving, deleting and participants.

#include "api/domain_client.h"
#include "api/models/home_tip.h"
#include "api/models/meeting.h"
#include <QJsonObject>
#include <QList>

// One answer of the meeting list: the meetings and the tips shown above them.
struct MeetingList {
  QList<qv::MeetingSummary> meetings;
  std::optional<qv::HomeTip> tip;
  QList<qv::HomeTip> tips;
};

class MeetingsClient : public DomainClient {
 public:
  explicit MeetingsClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<qv::MeetingSummary>> listMeetings();
  // The meeting list with the tips that came with it.
  QCoro::Task<MeetingList> listMeetingsWithTips();
  QCoro::Task<qv::Meeting> getMeeting(QString id);
  QCoro::Task<> patchMeeting(QString id, std::optional<QJsonObject> speakerNames = std::nullopt,
                             std::optional<bool> bookmarked = std::nullopt);
  QCoro::Task<> moveMeeting(QString id, std::optional<QString> folderId);
  QCoro::Task<> dismissFolderSuggestion(QString id);
  QCoro::Task<> deleteMeeting(QString id);
  QCoro::Task<> retryMeeting(QString id);
  QCoro::Task<> purgeCloud(QString id);
  QCoro::Task<> deleteAudio(QString id);
  QCoro::Task<QList<QJsonObject>> listParticipants(QString id);
  QCoro::Task<> addParticipant(QString id, std::optional<QString> name, std::optional<QString> personId);
  QCoro::Task<> removeParticipant(QString id, QString personId);
};
