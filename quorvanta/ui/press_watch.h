#pragma once
// Clicks that were made on what was there before. The pointer's presses are watched in every
// window; when what lies under the pointer is replaced (a layer opens over it, a page closes and the
// one under it shows), a press on the new content that continues the click sequence under way (the
// second click of a double click whose first click replaced it, or a third) is held back, with its
// moves and its release: it was aimed at what has gone. A sequence is the platform's: presses within
// its double-click interval of each other, in the pointer events' own time.
//
// Only the pointer's own events count: a press that a program sends (assistive technology's press
// action) and the keyboard are never held back.
//
// Usage:
//   ui::PressWatch::install();        // from the first click on (Theme::install and Navigator do it)
//   ui::PressWatch::replaced(area);   // what `area` shows has just been replaced under the pointer
// A layer (overlay.h) calls replaced() on itself as it opens: the click that opened it is not its.

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;

namespace ui {

class PressWatch : public QObject {
 public:
  // Starts watching (idempotent).
  static void install();
  // What `area` shows has just been replaced: until the click sequence under way ends, its presses
  // on `area` or its children are held back. Nothing is held when no press came before.
  static void replaced(QWidget* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
  static PressWatch* instance();
  // Whether a press at `at` on `target` continues the sequence that was under way when what it lands
  // on took the place of what was there; such a sequence then runs to `at`.
  bool continuesReplaced(QWidget* target, quint64 at);

  struct Area {
    QPointer<QWidget> widget;
    quint64 before;  // the last press of the sequence under way when it was replaced
  };
  std::optional<quint64> _lastPress;
  std::vector<Area> _areas;
  bool _holding = false;  // a press was held back and its button is still down
};

}  // namespace ui
