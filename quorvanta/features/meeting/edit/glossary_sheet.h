#pragma once
// The user's glossary: terms the service spells as given.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <utility>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

class Api;
class WrapLayout;
namespace ui {
class TextField;
class Button;
}  // namespace ui

// Opens the sheet over `page` with the user's `terms`; every change is saved at once. Completes
// once the sheet has closed and every change made in it has been answered, so that a caller that
// loads the glossary again then finds them all.
QCoro::Task<> showGlossarySheet(QWidget* page, QStringList terms);

// The saves of the changes made in one glossary sheet, sent one after another in the order made.
// They belong to what the user asked, not to the sheet: they live with the window and go on after
// the sheet has closed, and whoever listens tells their outcome (the sheet while it is shown, the
// window afterwards).
class GlossarySaves : public QObject {
  Q_OBJECT
 public:
  // Lives as long as `window`, at the longest; sends through the service client of its context.
  explicit GlossarySaves(QWidget* window);

  // Queues the list `next`; `previous` is the list it was made from, shown again should it fail.
  void save(QStringList next, QStringList previous);
  bool sending() const { return _sending; }

 signals:
  // The service's list, once the last change waiting has been saved.
  void saved(const QStringList& terms);
  // A save failed: the changes made on top of it are dropped with it, and `previous` is the list
  // before it.
  void failed(const QStringList& previous, const QString& message);
  // Every change made so far has been answered.
  void settled();

 private:
  BoundTask<> _send();

  Api& _api;
  // Saves waiting their turn: the list to send and the list to show again if it fails.
  std::deque<std::pair<QStringList, QStringList>> _waiting;
  bool _sending = false;
};

// The sheet's content: the terms as chips with a delete mark, and a field to add one. Each change
// is shown at once and handed to `saves`; an answer shows the service's list, and a failed save
// brings back the list shown before it.
class GlossarySheet : public QWidget {
  Q_OBJECT
 public:
  GlossarySheet(QStringList terms, GlossarySaves* saves, QWidget* parent = nullptr);

  // The field a term is typed in, which takes the keyboard as the sheet opens.
  ui::TextField* field() const { return _field; }

 private:
  friend class GlossarySheetTestPeer;

  struct State {
    QStringList terms;
  };

 private:
  void _add();
  void _remove(const QString& term);
  void _save(QStringList next, QStringList previous);
  void refresh();

  State _state;
  QPointer<GlossarySaves> _saves;
  ui::TextField* _field = nullptr;
  QWidget* _chips = nullptr;
  WrapLayout* _chipLayout = nullptr;
};
