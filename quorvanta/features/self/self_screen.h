#pragma once
// The self space: private voice notes to self and the to-dos, reminders, ideas and decisions the
// service draws from them, in one painted list under a search field and section chips. It
// reloads every 6 s while notes are still being written up and the screen is on view.

#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "features/self/self_model.h"
#include "platform/notifications.h"
#include "ui/navigator.h"

class Api;
class AppLocalizations;
class QLabel;
class QStackedWidget;
class QTimer;
namespace ui {
class AppBar;
class Button;
template <typename T>
class ChipRow;
class IconButton;
class OnView;
class RowListView;
class TextField;
struct ListRow;
}  // namespace ui

class SelfScreen : public Page {
  Q_OBJECT
 public:
  explicit SelfScreen(QWidget* parent = nullptr);

 private:
  // What the page shows besides its widgets.
  struct State {
    std::optional<SelfSpaceCopy> selfData;  // none until the first good load
    std::optional<QString> loadError;
    SelfSection section;  // none: every section
    bool showCompleted = false;
    QString query;
    ListSort sort = ListSort::newest;
    // Meetings whose items wait for a reload after a delete (their positions may have shifted).
    QSet<QString> settling;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  };
  // A to-do's due label, worked out once per item and day.
  struct RowTexts {
    QDate day;
    std::optional<QString> due, dueDate;
    bool done = false;
    QString subtitle;
    bool overdue = false;
  };

 private:
  void refresh();
  // The screen's pieces, made once by the constructor: the bar's actions; the list's column (the
  // notes being written up, the empty space, the list), which `reload` loads again when pulled;
  // what a row's activation, actions, menu and Delete do.
  using Reload = std::function<QCoro::Task<>()>;
  void _addBarActions(const AppLocalizations& texts);
  void _buildListBody(const AppLocalizations& texts, const Reload& reload);
  void _connectList();
  // The service client of the window's application context.
  Api& _api() const;
  // Who asked for a load: a pull or F5 says when it failed over items already shown.
  enum class LoadAsked { byScreen, byUser };
  BoundTask<> _load(LoadAsked asked = LoadAsked::byScreen);
  void _managePoll();
  BoundTask<> _openNote(QString meetingId);
  BoundTask<> _itemMenu(SelfKind kind, SelfRef item);
  BoundTask<> _togglePin(SelfKind kind, SelfRef item);
  BoundTask<> _editItem(SelfKind kind, SelfRef item);
  BoundTask<> _deleteItem(SelfKind kind, SelfRef item);
  BoundTask<> _toggleTodo(SelfRef item);
  BoundTask<> _showRelated(SelfRef item);
  BoundTask<> _remindMe(QString key, NotificationText text = {});
  BoundTask<> _remindItem(SelfKind kind, SelfRef item);
  BoundTask<> _record();
  BoundTask<> _pickSort(QWidget* anchor);

  // Whether an action may touch the item now (its meeting is not waiting for a reload).
  bool _actionable(const SelfRef& item) const;
  const RowTexts& _rowTexts(SelfKind kind, const SelfRef& item, const QDateTime& now);
  ui::ListRow _row(SelfKind kind, const SelfRef& item, const QDateTime& now);
  ui::ListRow _talkRow(const qv::SelfTalk& talk);
  std::optional<std::pair<SelfKind, SelfRef>> _itemOf(const ui::ListRow& row) const;

  State _state;
  QPointer<QTimer> _pollTimer;  // the periodic reload while notes are written up
  ui::AppBar* _bar;
  QStackedWidget* _body;
  QLabel* _status;
  ui::TextField* _search;
  ui::ChipRow<SelfSection>* _chips;
  QWidget* _listBody;
  QWidget* _processing;
  QLabel* _processingText;
  QWidget* _empty;
  ui::RowListView* _list;
  ui::IconButton* _completedAction;
  ui::Button* _fab;
  QHash<const qv::SelfItem*, RowTexts> _texts;
  QHash<QString, std::pair<SelfKind, SelfRef>> _items;  // row key → kind and item
  QHash<QString, QString> _talks;                      // row key → the talk's meeting id
  ui::OnView* _onView;

  friend class SelfScreenTestPeer;
};

// Opens the self space on `navigator` and completes when it closes.
QCoro::Task<> openSelfScreen(Navigator* navigator);
