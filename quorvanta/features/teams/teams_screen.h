#pragma once
// The teams the user belongs to: one card per team, a way to create a team and to join one with
// a code. A team's card opens its page.

#include "api/models/team.h"

#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "ui/navigator.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;
namespace ui {
class AppBar;
class Button;
}  // namespace ui

class TeamsScreen : public Page {
  Q_OBJECT
 public:
  explicit TeamsScreen(QWidget* parent = nullptr);

 private:
  friend class TeamsScreenTestPeer;
  struct State {
    std::optional<QList<qv::Team>> teams;  // none until the first good load
    std::optional<QString> loadError;
  };

  BoundTask<> _load();
  BoundTask<> _open(QString teamId);
  // Puts the keyboard on the team's card, if it is listed.
  void _focusTeam(const QString& teamId);
  BoundTask<> _create();
  BoundTask<> _join();
  // A one-field dialog; the text trimmed, or none when cancelled. `caps` asks for capitals.
  BoundTask<std::optional<QString>> _promptText(QString action, QString hint, QString title, bool caps = false);
  void refresh();

  State _state;
  // How a team's page is opened (replaced by tests).
  std::function<QCoro::Task<>(Navigator*, QString)> _openTeam;

  ui::AppBar* _bar;
  QStackedWidget* _body;
  QLabel* _error;
  QWidget* _cards;
  QVBoxLayout* _cardColumn;
  ui::Button* _fab;
};

// Opens the teams list on `navigator` and completes when it closes.
QCoro::Task<> openTeamsScreen(Navigator* navigator);
