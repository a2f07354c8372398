#pragma once
// The self space: private voice notes to self and the to-dos, reminders, ideas and decisions the
// service draws from them, in one scrolling list under a search field and section chips. It
// reloads every 6 s while notes are still being written up.

#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/self/self_model.h"
#include "platform/notifications.h"
#include "ui/navigator.h"

class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
namespace ui {
class AppBar;
class Button;
class ChipRow;
class TextField;
}  // namespace ui

class SelfScreen : public Page {
  Q_OBJECT
 public:
  explicit SelfScreen(QWidget* parent = nullptr);

  // ---- state ----
  std::optional<SelfSpace> selfData;  // none until the first good load
  std::optional<QString> loadError;
  QString section = QStringLiteral("All");
  bool showCompleted = false;
  QPointer<QTimer> pollTimer;  // the periodic reload while notes are written up
  QString query;
  ListSort sort = ListSort::newest;
  // Meetings whose items wait for a reload after a delete (their positions may have shifted).
  QSet<QString> settling;
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

  QCoro::Task<> _load();
  void _managePoll();
  QCoro::Task<> _openNote(QString meetingId);
  QCoro::Task<> _itemMenu(QString kind, SelfRef item);
  QCoro::Task<> _togglePin(QString kind, SelfRef item);
  QCoro::Task<> _editItem(QString kind, SelfRef item);
  QCoro::Task<> _deleteItem(QString kind, SelfRef item);
  QCoro::Task<> _toggleTodo(SelfRef item);
  QCoro::Task<> _showRelated(SelfRef item);
  QCoro::Task<> _remindMe(QString key, NotificationText text = {});
  QCoro::Task<> _record();
  QCoro::Task<> _pickSort(QWidget* anchor);
  void refresh();

  // Whether an action may touch the item now (its meeting is not waiting for a reload).
  bool actionable(const SelfRef& item) const;

  // ---- widgets (read by tests) ----
  QWidget* listBody() const { return _list; }
  ui::ChipRow* chips() const { return _chips; }
  ui::TextField* searchField() const { return _search; }

 private:
  void _addRows(QVBoxLayout* column, const QString& kind, const QList<SelfRef>& rows);
  ui::AppBar* _bar;
  QStackedWidget* _body;
  QLabel* _status;
  ui::TextField* _search;
  ui::ChipRow* _chips;
  QWidget* _list;
  ui::Button* _fab;
};

// Opens the self space on `navigator` and completes when it closes.
QCoro::Task<> openSelfScreen(Navigator* navigator);
