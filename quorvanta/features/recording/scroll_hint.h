#pragma once
// Shows that a horizontally scrolling row has more to offer: a fade towards the page's surface
// and a chevron at each edge behind which content is hidden. Put over the row's scroll area.

#include <QWidget>

class QAbstractScrollArea;

class ScrollHint : public QWidget {
 public:
  // Attaches to `area` (which must scroll horizontally) and follows its size and position.
  explicit ScrollHint(QAbstractScrollArea* area);
  bool moreBefore() const;
  bool moreAfter() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractScrollArea* _area;
};
