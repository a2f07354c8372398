// Teams: creating, joining and leaving them, their tasks and the meetings shared with them.

#include "api/teams.h"
#include "api/transport.h"

QCoro::Task<QList<qv::Team>> TeamsClient::listTeams() {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/teams"), std::nullopt,
                                         Request::loadTeams);
  QList<qv::Team> teams;
  for (const QJsonObject& team : objectListAt(answer, "teams")) teams.append(qv::Team::fromJson(team));
  co_return teams;
}

QCoro::Task<qv::Team> TeamsClient::createTeam(QString name) {
  json::OrderedObject body;
  body.add(QStringLiteral("name"), name);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/teams"), std::move(body),
                                         Request::createTeam);
  co_return qv::Team::fromJson(objectAnswer(answer, "the team"));
}

QCoro::Task<qv::Team> TeamsClient::joinTeam(QString code) {
  json::OrderedObject body;
  body.add(QStringLiteral("code"), code);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/teams/join"), std::move(body),
                                         Request::joinTeam);
  co_return qv::Team::fromJson(objectAnswer(answer, "the team"));
}

QCoro::Task<qv::Team> TeamsClient::getTeam(QString id) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/teams/") + encodePathSegment(id),
                                         std::nullopt, Request::loadTeam);
  co_return qv::Team::fromJson(objectAnswer(answer, "the team"));
}

QCoro::Task<> TeamsClient::deleteTeam(QString id) {
  // A team that is already gone counts as deleted; every other failure is the caller's to show.
  co_await _deleteUnlessGone(QStringLiteral("/api/teams/") + encodePathSegment(id),
                             Request::deleteItem);
}

QCoro::Task<> TeamsClient::leaveTeam(QString id) {
  co_await _op(QStringLiteral("POST"), QStringLiteral("/api/teams/") + encodePathSegment(id) + QStringLiteral("/leave"),
               std::nullopt, Request::leaveTeam);
}

QCoro::Task<QList<qv::TeamTask>> TeamsClient::getTeamTasks(QString id) {
  const QJsonValue answer = co_await _op(
      QStringLiteral("GET"), QStringLiteral("/api/teams/") + encodePathSegment(id) + QStringLiteral("/tasks"),
      std::nullopt, Request::loadTeamTasks);
  QList<qv::TeamTask> tasks;
  for (const QJsonObject& task : objectListAt(answer, "tasks")) tasks.append(qv::TeamTask::fromJson(task));
  co_return tasks;
}

QCoro::Task<> TeamsClient::shareMeetingToTeam(QString teamId, QString meetingId) {
  json::OrderedObject body;
  body.add(QStringLiteral("meeting_id"), meetingId);
  co_await _op(QStringLiteral("POST"),
               QStringLiteral("/api/teams/") + encodePathSegment(teamId) + QStringLiteral("/meetings"), std::move(body),
               Request::share);
}

QCoro::Task<qv::Meeting> TeamsClient::getTeamMeeting(QString teamId, QString meetingId) {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"),
                                         QStringLiteral("/api/teams/") + encodePathSegment(teamId) +
                                             QStringLiteral("/meetings/") + encodePathSegment(meetingId),
                                         std::nullopt, Request::loadMeeting);
  co_return qv::Meeting::fromJson(objectAnswer(answer, "the team meeting"));
}

QCoro::Task<> TeamsClient::unshareTeamMeeting(QString teamId, QString meetingId) {
  co_await _deleteUnlessGone(QStringLiteral("/api/teams/") + encodePathSegment(teamId) + QStringLiteral("/meetings/") +
                                 encodePathSegment(meetingId),
                             Request::removeItem);
}
