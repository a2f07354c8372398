#pragma once
// Teams, their tasks and the meetings shared with them.

#include "api/domain_client.h"
#include "api/models/meeting.h"
#include "api/models/team.h"

class TeamsClient : public DomainClient {
 public:
  explicit TeamsClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<Team>> listTeams();
  QCoro::Task<Team> createTeam(QString name);
  QCoro::Task<Team> joinTeam(QString code);
  QCoro::Task<Team> getTeam(QString id);
  QCoro::Task<> deleteTeam(QString id);
  QCoro::Task<> leaveTeam(QString id);
  QCoro::Task<QList<TeamTask>> getTeamTasks(QString id);
  QCoro::Task<> shareMeetingToTeam(QString teamId, QString meetingId);
  QCoro::Task<Meeting> getTeamMeeting(QString teamId, QString meetingId);
  QCoro::Task<> unshareTeamMeeting(QString teamId, QString meetingId);
};
