#pragma once
// The user's glossary: terms the service spells as given.

#include <QStringList>
#include <QWidget>

#include <deque>
#include <utility>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

class WrapLayout;
namespace ui {
class TextField;
class Button;
}  // namespace ui

// Opens the sheet over `page` with the user's `terms`; every change is saved at once. Completes
// when the sheet closes.
QCoro::Task<> showGlossarySheet(QWidget* page, QStringList terms);

// The sheet's content: the terms as chips with a delete mark, and a field to add one. Each change
// is shown at once and saved; saves reach the service one after another, in the order made, and
// a failed one brings back the list shown before it.
class GlossarySheet : public QWidget {
  Q_OBJECT
 public:
  explicit GlossarySheet(QStringList terms, QWidget* parent = nullptr);

  // The field a term is typed in, which takes the keyboard as the sheet opens.
  ui::TextField* field() const { return _field; }

 private:
  friend class GlossarySheetTestPeer;

  struct State {
    QStringList terms;
    // Saves waiting their turn: the list to send and the list to show again if it fails.
    std::deque<std::pair<QStringList, QStringList>> queue;
    bool sending = false;
  };

 private:
  void _add();
  void _remove(const QString& term);
  void _save(QStringList next, QStringList previous);
  BoundTask<> _sendQueued();
  void refresh();

  State _state;
  ui::TextField* _field = nullptr;
  QWidget* _chips = nullptr;
  WrapLayout* _chipLayout = nullptr;
};
