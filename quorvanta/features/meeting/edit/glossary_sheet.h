#pragma once
// The user's glossary: terms the service spells as given.

#include <QStringList>
#include <QWidget>

#include <deque>
#include <utility>

#include <qcoro/qcorotask.h>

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

  // ---- state (read by tests) ----
  const QStringList& terms() const { return _terms; }
  ui::TextField* field() const { return _field; }
  bool saving() const { return _sending; }

  void _add();
  void _remove(const QString& term);

 private:
  void _save(QStringList next, QStringList previous);
  QCoro::Task<> _sendQueued();
  void refresh();

  QStringList _terms;
  // Saves waiting their turn: the list to send and the list to show again if it fails.
  std::deque<std::pair<QStringList, QStringList>> _queue;
  bool _sending = false;

  ui::TextField* _field = nullptr;
  QWidget* _chips = nullptr;
  WrapLayout* _chipLayout = nullptr;
};
