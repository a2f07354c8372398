// Teams: creating, joining and leaving them, their tasks and the meetings shared with them.

#include "api/teams.h"
#include "api/transport.h"

namespace {

// Builds the address of a team and hangs its tasks, meetings and membership calls below it. Ids
// are percent-encoded as single segments, so "a/b" becomes "a%2Fb" and cannot reach another path.
// Reads, creation and joining return models; the other calls report only success or an exception.
QString teamPath(const QString& id) { return QStringLiteral("/api/teams/") + encodePathSegment(id); }

}  // namespace

QCoro::Task<QList<qv::Team>> TeamsClient::listTeams() {
  return _list<qv::Team>(QStringLiteral("/api/teams"), "teams", Request::loadTeams);
}

QCoro::Task<qv::Team> TeamsClient::createTeam(QString name) {
  return _fetch<qv::Team>(QStringLiteral("POST"), QStringLiteral("/api/teams"),
                          json::OrderedObject{{QStringLiteral("name"), name}}, Request::createTeam, "the team");
}

// The code travels in the body, not in the path, so it needs no percent-encoding.
QCoro::Task<qv::Team> TeamsClient::joinTeam(QString code) {
  return _fetch<qv::Team>(QStringLiteral("POST"), QStringLiteral("/api/teams/join"),
                          json::OrderedObject{{QStringLiteral("code"), code}}, Request::joinTeam, "the team");
}

QCoro::Task<qv::Team> TeamsClient::getTeam(QString id) {
  return _fetch<qv::Team>(QStringLiteral("GET"), teamPath(id), std::nullopt, Request::loadTeam, "the team");
}

QCoro::Task<> TeamsClient::deleteTeam(QString id) {
  // A team that is already gone counts as deleted; every other failure is the caller's to show.
  return _deleteUnlessGone(teamPath(id), Request::deleteItem);
}

// Unlike deleteTeam, a 404 here is thrown to the caller and does not count as having left.
QCoro::Task<> TeamsClient::leaveTeam(QString id) {
  co_await _op(QStringLiteral("POST"), teamPath(id) + QStringLiteral("/leave"), std::nullopt, Request::leaveTeam);
}

QCoro::Task<QList<qv::TeamTask>> TeamsClient::getTeamTasks(QString id) {
  return _list<qv::TeamTask>(teamPath(id) + QStringLiteral("/tasks"), "tasks", Request::loadTeamTasks);
}

QCoro::Task<> TeamsClient::shareMeetingToTeam(QString teamId, QString meetingId) {
  co_await _op(QStringLiteral("POST"), teamPath(teamId) + QStringLiteral("/meetings"),
               json::OrderedObject{{QStringLiteral("meeting_id"), meetingId}}, Request::share);
}

// The meeting is addressed below the team, with both ids encoded separately.
QCoro::Task<qv::Meeting> TeamsClient::getTeamMeeting(QString teamId, QString meetingId) {
  return _fetch<qv::Meeting>(QStringLiteral("GET"),
                             teamPath(teamId) + QStringLiteral("/meetings/") + encodePathSegment(meetingId),
                             std::nullopt, Request::loadMeeting, "the team meeting");
}

// Removes the meeting from below the team's path, not at the meeting's own address. A 404 counts
// as done, so repeating the call does no harm; other failures are thrown.
QCoro::Task<> TeamsClient::unshareTeamMeeting(QString teamId, QString meetingId) {
  return _deleteUnlessGone(teamPath(teamId) + QStringLiteral("/meetings/") + encodePathSegment(meetingId),
                           Request::removeItem);
}
