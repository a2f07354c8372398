#pragma once
// The tests' way into the teams list: its state, its steps (load, create, join, the prompt), the
// widgets they look at, and the hook that opens a team's page.

#include "features/teams/teams_screen.h"

class TeamsScreenTestPeer {
 public:
  static const std::optional<QList<qv::Team>>& teams(const TeamsScreen* s) { return s->_state.teams; }
  static QCoro::Task<> create(TeamsScreen* s) { return s->_create(); }
  static QCoro::Task<> join(TeamsScreen* s) { return s->_join(); }
  static QCoro::Task<std::optional<QString>> promptText(TeamsScreen* s, QString action, QString hint, QString title,
                                                        bool caps = false) {
    return s->_promptText(std::move(action), std::move(hint), std::move(title), caps);
  }
  static auto& openTeam(TeamsScreen* s) { return s->_openTeam; }
  static QWidget* cardList(const TeamsScreen* s) { return s->_cards; }
  static ui::Button* newTeamButton(const TeamsScreen* s) { return s->_fab; }
};
