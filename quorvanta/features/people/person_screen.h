#pragma once
// One person's page: who they are, how often and how long the user met them, their open and
// delivered action items and the meetings the two had together; every row opens its meeting.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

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

  // ---- state (read by tests) ----
  const std::optional<PersonRef>& person() const { return _person; }
  const QList<PersonMeeting>& meetings() const { return _meetings; }
  const QList<PersonTask>& openTasks() const { return _openTasks; }
  const QList<PersonTask>& doneTasks() const { return _doneTasks; }
  bool loaded() const { return _loaded; }
  const std::optional<QString>& loadError() const { return _loadError; }
  PersonRowsView* list() const { return _list; }
  ui::AppBar* appBar() const { return _bar; }

  QCoro::Task<> _load();
  QCoro::Task<> _openMeeting(QString meetingId);
  QCoro::Task<> _editPerson();
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _onRow(int action);

  QString _personId;
  std::optional<QString> _initialName;
  std::optional<PersonRef> _person;
  QList<PersonMeeting> _meetings;
  QList<PersonTask> _openTasks, _doneTasks;
  bool _loaded = false;
  std::optional<QString> _loadError;
  QStringList _rowMeetings;  // the meeting each tappable row opens, by its action number

  ui::AppBar* _bar = nullptr;
  bool _editShown = false;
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
