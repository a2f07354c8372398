#pragma once
// The tests' way into a team's page: its state, its steps (a load, leave or delete, the sharing), the
// widgets they look at, and the hook that opens a team meeting.

#include "features/teams/team_detail_screen.h"

class TeamDetailScreenTestPeer {
 public:
  static const std::optional<qv::Team>& team(const TeamDetailScreen* s) { return s->_state.team; }
  static const std::optional<QList<qv::TeamTask>>& tasks(const TeamDetailScreen* s) { return s->_state.tasks; }
  // Shows `team` and its `tasks` as if the service had answered them (the benchmarks' way in).
  static void show(TeamDetailScreen* s, qv::Team team, QList<qv::TeamTask> tasks) {
    s->_state.team = std::move(team);
    s->_state.tasks = std::move(tasks);
    s->refresh();
  }
  static QCoro::Task<> load(TeamDetailScreen* s) { return s->_load(); }
  static QCoro::Task<> leaveOrDelete(TeamDetailScreen* s) { return s->_leaveOrDelete(); }
  static QCoro::Task<> shareCode(TeamDetailScreen* s) { return s->_shareCode(); }
  static QCoro::Task<> shareMeeting(TeamDetailScreen* s) { return s->_shareMeeting(); }
  static QCoro::Task<> removeMeeting(TeamDetailScreen* s, QString id) { return s->_removeMeeting(std::move(id)); }
  static std::function<QDateTime()>& clock(TeamDetailScreen* s) { return s->_state.clock; }
  static QCoro::Task<> remindTeamTask(TeamDetailScreen* s, qv::TeamTask task) {
    return s->_remindTeamTask(std::move(task));
  }
  static QCoro::Task<> shareTeamTask(TeamDetailScreen* s, qv::TeamTask task) {
    return s->_shareTeamTask(std::move(task));
  }
  static auto& openMeeting(TeamDetailScreen* s) { return s->_openMeeting; }
  static ui::AppBar* appBar(const TeamDetailScreen* s) { return s->_bar; }
  static ui::Tabs* tabs(const TeamDetailScreen* s) { return s->_tabs; }
  static ui::RowListView* meetingList(const TeamDetailScreen* s) { return s->_meetings; }
};
