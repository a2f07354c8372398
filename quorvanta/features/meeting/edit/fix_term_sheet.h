#pragma once
// The sheet that replaces a misheard term everywhere in a meeting.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "api/models/meeting_answers.h"

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QVBoxLayout;
namespace ui {
class Button;
class TextField;
}  // namespace ui

// Completes with the number of replacements made: 0 when dismissed or nothing was replaced.
QCoro::Task<int> showFixTermSheet(QWidget* page, QString meetingId);

// The sheet's content. The user types the correct spelling and, optionally, the wrong form: a
// wrong form is replaced directly; without one the service proposes the forms it finds, all
// ticked, and the ticked ones are replaced one after another. Closes with the places replaced.
class FixTermSheet : public QWidget {
  Q_OBJECT
 public:
  explicit FixTermSheet(QString meetingId, QWidget* parent = nullptr);

  // ---- state (read by tests) ----
  ui::TextField* correctField() const { return _correct; }
  ui::TextField* misheardField() const { return _misheard; }
  ui::Button* button() const { return _button; }
  bool busy() const { return _busy; }
  const std::optional<QString>& error() const { return _error; }
  const std::optional<QList<TermVariant>>& suggestions() const { return _suggestions; }
  const QStringList& selected() const { return _selected; }
  void setTicked(const QString& text, bool ticked);

  QCoro::Task<> _go();
  QCoro::Task<> _applySelected();

 private:
  enum class Action { Find, Replace, ReplaceSelected };
  Action _action() const;
  void _press();
  void _close(int count);
  void _rebuildList();
  void refresh();

  QString _meetingId;
  bool _busy = false;
  std::optional<QString> _error;
  std::optional<QList<TermVariant>> _suggestions;
  QStringList _selected;  // ticked texts, in the order ticked
  bool _listDirty = true;

  ui::TextField* _correct = nullptr;
  ui::TextField* _misheard = nullptr;
  QLabel* _errorText = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _listLayout = nullptr;
  QHash<QString, QCheckBox*> _boxes;
  ui::Button* _button = nullptr;
};
