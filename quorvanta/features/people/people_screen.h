#pragma once
// The people the service knows from the user's meetings, with a search field: each row shows the
// person's e-mail address (or that there is none yet) and how often the user met them; a tap opens
// the person's page, the context menu (right click, the Menu key) the person's actions.

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "core/bound_task.h"
#include "features/people/people_model.h"
#include "ui/navigator.h"

class PersonRowsView;
class QLabel;
class QTimer;
namespace ui {
class Button;
class ProgressRing;
class RefreshArea;
class TextField;
}  // namespace ui

class PeopleScreen : public Page {
  Q_OBJECT
 public:
  explicit PeopleScreen(QWidget* parent = nullptr);
  ~PeopleScreen() override;

 private:
  friend class PeopleScreenTestPeer;

  // How long typing must pause before the list is searched.
  static constexpr int kSearchDelayMs = 300;

  struct State {
    std::optional<QList<PersonRef>> people;  // none until the first answer
    std::optional<QString> searchError;
    int searchSeq = 0;  // the latest search started; only its answer is shown
  };

 private:
  BoundTask<> _search();
  void _queued();
  void refresh();
  BoundTask<> _openPerson(PersonRef person);
  BoundTask<> _personActions(PersonRef person);

  State _state;

  ui::TextField* _searchController = nullptr;
  QTimer* _searchDebounce = nullptr;
  QLabel* _error = nullptr;
  ui::Button* _retry = nullptr;  // beside the error
  ui::RefreshArea* _refresh = nullptr;
  PersonRowsView* _list = nullptr;
  QWidget* _centre = nullptr;
  ui::ProgressRing* _ring = nullptr;
  QLabel* _centreText = nullptr;
};

// Opens the people screen and completes when it is closed.
QCoro::Task<> openPeopleScreen(Navigator* navigator);
