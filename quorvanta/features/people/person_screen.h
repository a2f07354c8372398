#pragma once
// One person's page: who they are, how often and how long the user met them, their open and
// delivered action items and the meetings the two had together; every row opens its meeting.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "core/bound_task.h"
#include "features/people/people_model.h"
#include "ui/navigator.h"

class PersonRowsView;
class QLabel;
namespace ui {
class AppBar;
class ProgressRing;
class RefreshArea;
}  // namespace ui

class PersonScreen : public Page {
  Q_OBJECT
 public:
  PersonScreen(QString personId, std::optional<QString> initialName = std::nullopt, QWidget* parent = nullptr);

 private:
  friend class PersonScreenTestPeer;

  struct State {
    QString personId;
    std::optional<QString> initialName;
    std::optional<PersonRef> person;
    QList<qv::PersonMeeting> meetings;
    QList<qv::PersonTask> openTasks, doneTasks;
    bool loaded = false;
    std::optional<QString> loadError;
    QStringList rowMeetings;  // the meeting each tappable row opens, by its action number
    bool editShown = false;
  };

 private:
  BoundTask<> _load();
  BoundTask<> _openMeeting(QString meetingId);
  BoundTask<> _editPerson();
  void refresh();
  void _onRow(int action);

  State _state;

  ui::AppBar* _bar = nullptr;
  ui::RefreshArea* _refresh = nullptr;
  PersonRowsView* _list = nullptr;
  QWidget* _centre = nullptr;
  ui::ProgressRing* _ring = nullptr;
  QLabel* _centreText = nullptr;
};

// Opens the page of the person with `personId`, titled `initialName` until it has loaded, and
// completes when it is closed.
QCoro::Task<> openPersonScreen(Navigator* navigator, QString personId,
                               std::optional<QString> initialName = std::nullopt);
