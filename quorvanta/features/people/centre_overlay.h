#pragma once
// What a list shows in its middle while it has no rows: a progress ring, or a short text. It lies
// over the list's viewport, follows its size and lets the mouse through, so pulling to refresh
// still works.

#include <QWidget>

class QLabel;
namespace ui {
class ProgressRing;
}

class CentreOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit CentreOverlay(QWidget* viewport);
  ui::ProgressRing* ring() const { return _ring; }
  QLabel* text() const { return _text; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::ProgressRing* _ring;
  QLabel* _text;
};
