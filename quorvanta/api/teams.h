/*
 * Declares the team calls, which run over the session's shared transport and keep no state of
 * their own.
 */
#pragma once
// Teams, their tasks and the meetings shared with them.

#include "api/domain_client.h"
#include "api/models/meeting.h"
#include "api/models/team.h"

class TeamsClient : public DomainClient {
 public:
  explicit TeamsClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<qv::Team>> listTeams();
  QCoro::Task<qv::Team> createTeam(QString name);
  QCoro::Task<qv::Team> joinTeam(QString code);
  QCoro::Task<qv::Team> getTeam(QString id);
  // Succeeds also when the team is already gone.
  QCoro::Task<> deleteTeam(QString id);
  QCoro::Task<> leaveTeam(QString id);
  QCoro::Task<QList<qv::TeamTask>> getTeamTasks(QString id);
  // The team's id comes first, here and in the two calls below; swapped ids would still compile.
  QCoro::Task<> shareMeetingToTeam(QString teamId, QString meetingId);
  QCoro::Task<qv::Meeting> getTeamMeeting(QString teamId, QString meetingId);
  QCoro::Task<> unshareTeamMeeting(QString teamId, QString meetingId);
};
