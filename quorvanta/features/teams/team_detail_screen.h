#pragma once
// One team's page (its shared meetings, its open tasks grouped by owner, its members and join
// code) and the read-only view of a meeting shared to it.

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/meeting.h"
#include "api/models/team.h"
#include "core/bound_task.h"
#include "features/teams/teams_model.h"
#include "ui/navigator.h"

class Api;
class QAction;
class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class TranscriptModel;
namespace ui {
class AppBar;
class RowListView;
class Tabs;
struct ListRow;
}  // namespace ui

class TeamDetailScreen : public Page {
  Q_OBJECT
 public:
  explicit TeamDetailScreen(QString teamId, QWidget* parent = nullptr);

 private:
  friend class TeamDetailScreenTestPeer;
  // The one entry of the app bar's overflow menu: leave the team, or delete it for its owner.
  enum class MenuEntry { LeaveOrDelete };
  struct State {
    std::optional<qv::Team> team;
    std::optional<QList<qv::TeamTask>> tasks;
    std::optional<QString> displayName;
    std::optional<QString> loadError;
    // The current local time, for reminders.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  };

  // The service client of the window the screen is on.
  Api& _api() const;
  BoundTask<> _load();
  BoundTask<> _shareMeeting();
  BoundTask<> _shareCode();
  BoundTask<> _leaveOrDelete();
  BoundTask<> _removeMeeting(QString meetingId);
  BoundTask<> _teamTaskSheet(qv::TeamTask task);
  BoundTask<> _shareTeamTask(qv::TeamTask task);
  BoundTask<> _remindTeamTask(qv::TeamTask task);
  BoundTask<> _openTeamMeeting(qv::TeamTask task, bool focus);
  // The task reminders of the team's meetings follow the loaded tasks (the task list's as well).
  void _followReminders();
  void _meetingMenu(const QString& meetingId, const QRect& area);
  bool _isOwner() const;
  void refresh();
  // The members and the join code, made again.
  void _rebuildMembers();

  const QString _teamId;
  State _state;
  // How a team meeting is opened (replaced by tests).
  std::function<QCoro::Task<>(Navigator*, QString teamId, QString meetingId, std::optional<TeamTaskFocus> focus)>
      _openMeeting;

  ui::AppBar* _bar;
  // The bar's actions, made once: a reload that lands never takes the keyboard off them.
  QWidget* _shareAction;
  QWidget* _codeAction;
  QAction* _leaveOrDeleteEntry;
  QStackedWidget* _body;
  QLabel* _status;
  ui::Tabs* _tabs;
  ui::RowListView* _meetings;
  QStackedWidget* _tasksPage;  // a ring until the tasks are in, then their list
  ui::RowListView* _tasks;
  QList<qv::TeamTask> _taskRows;  // the task of each row of the task list (none for headers)
  QWidget* _membersPage;
  std::optional<qv::Team> _membersOf;  // the team the members page shows
};

class TeamMeetingScreen : public Page {
  Q_OBJECT
 public:
  TeamMeetingScreen(QString teamId, QString meetingId, std::optional<TeamTaskFocus> focus, QWidget* parent = nullptr);

 private:
  friend class TeamMeetingScreenTestPeer;
  struct State {
    std::optional<qv::Meeting> meeting;
    std::optional<QString> loadError;
    std::optional<qsizetype> highlight;
  };

  BoundTask<> _load();
  void refresh();

  const QString _teamId;
  const QString _meetingId;
  const std::optional<TeamTaskFocus> _focus;
  State _state;

  ui::AppBar* _bar;
  QStackedWidget* _body;
  QLabel* _status;
  ui::Tabs* _tabs;
  QVBoxLayout* _minutes;
  QListView* _transcript;
  TranscriptModel* _segments;
};

// Opens a team's page and completes when it closes.
QCoro::Task<> openTeamDetailScreen(Navigator* navigator, QString teamId);
// Opens a meeting shared to a team, focused on one of the team's tasks when given.
QCoro::Task<> openTeamMeetingScreen(Navigator* navigator, QString teamId, QString meetingId,
                                    std::optional<TeamTaskFocus> focus);
