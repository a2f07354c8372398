#pragma once
// The sheet that replaces a misheard term everywhere in a meeting.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "api/models/meeting_answers.h"
#include "core/bound_task.h"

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

  // The field for the correct spelling, which takes the keyboard as the sheet opens.
  ui::TextField* correctField() const { return _correct; }

 private:
  friend class FixTermSheetTestPeer;

  enum class Action { Find, Replace, ReplaceSelected };
  struct State {
    QString meetingId;
    bool busy = false;
    std::optional<QString> error;
    std::optional<QList<qv::TermVariant>> suggestions;
    QStringList selected;  // ticked texts, in the order ticked
    bool listDirty = true;
  };

 private:
  BoundTask<> _go();
  BoundTask<> _applySelected();
  void _setTicked(const QString& text, bool ticked);
  Action _action() const;
  void _press();
  void _close(int count);
  void _rebuildList();
  void refresh();

  State _state;
  ui::TextField* _correct = nullptr;
  ui::TextField* _misheard = nullptr;
  QLabel* _errorText = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _listLayout = nullptr;
  QHash<QString, QCheckBox*> _boxes;
  ui::Button* _button = nullptr;
};
