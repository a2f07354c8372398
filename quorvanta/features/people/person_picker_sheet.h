#pragma once
// The person picker: a bottom sheet with a search field and the user's people, in which the user
// says who somebody is (who spoke under a label, who owns an action item, who else was in the
// room). It only answers with a choice; the caller does what the choice means.
//
// In a BoundTask of the screen (which ends at the co_await when the screen has gone):
//   auto choice = co_await showPersonPicker(this, l10n->whoIsSpeaker(label), currentName, suggestion);
//   if (!choice) co_return;
//   … choice->name, choice->id (only for a listed person) …

#include <QCoro/QCoroTask>
#include "api/models/person.h"
#include "core/bound_task.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class PersonRowsView;
namespace ui {
class TextField;
}

// The picker's answer: a listed person (name and id), a typed or suggested name (no id), or no one
// (only where the caller offered that row).
struct PersonChoice {
  QString name;
  std::optional<QString> id;
  bool noOne = false;
};

// Opens the picker over `anchor`'s window; none when it is dismissed. `noOne`, when given, is the
// title of a first row that answers "no one" (an owner taken off an action item).
QCoro::Task<std::optional<PersonChoice>> showPersonPicker(QWidget* anchor, QString title, QString initial = {},
                                                          std::optional<QString> suggestion = std::nullopt,
                                                          std::optional<QString> noOne = std::nullopt);

// The picker's content. Searches the service with the field's text when it opens and on every
// change of the text; only the answer of the latest search is shown.
class PersonPickerSheet : public QWidget {
  Q_OBJECT
 public:
  PersonPickerSheet(QString title, QString initial, std::optional<QString> suggestion,
                    std::optional<QString> noOne = std::nullopt, QWidget* parent = nullptr);

  ui::TextField* field() const { return _c; }
  PersonRowsView* list() const { return _list; }

 protected:
  // Down in the search field goes on to the list's first row.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class PersonPickerSheetTestPeer;

  struct State {
    QString title;
    std::optional<QString> suggestion;
    std::optional<QString> noOne;         // the title of the "no one" row; none: no such row
    std::optional<QList<qv::Person>> people;  // none until the first answer
    std::optional<QString> searchError;
    int searchSeq = 0;  // the latest search started; only its answer is shown
  };

 private:
  BoundTask<> _search();
  void refresh();
  void _choose(int action);
  void _submit();
  void _close(const PersonChoice& choice);

  State _state;

  ui::TextField* _c = nullptr;
  PersonRowsView* _list = nullptr;
};
