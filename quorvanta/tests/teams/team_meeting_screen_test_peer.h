#pragma once
// The tests' way into the view of a meeting shared to a team: its state, the tabs and transcript
// list they look at, and its load.

#include "features/teams/team_detail_screen.h"

class TeamMeetingScreenTestPeer {
 public:
  static const std::optional<qv::Meeting>& meeting(const TeamMeetingScreen* s) { return s->_state.meeting; }
  static const std::optional<QString>& loadError(const TeamMeetingScreen* s) { return s->_state.loadError; }
  static std::optional<qsizetype> highlight(const TeamMeetingScreen* s) { return s->_state.highlight; }
  static ui::Tabs* tabs(const TeamMeetingScreen* s) { return s->_tabs; }
  static QListView* transcript(const TeamMeetingScreen* s) { return s->_transcript; }
  static QCoro::Task<> load(TeamMeetingScreen* s) { return s->_load(); }
};
