#pragma once
// A layout that places its items in rows, wrapping to a new row when the width runs out (chips).

#include <QLayout>
#include <QList>

class WrapLayout : public QLayout {
 public:
  WrapLayout(int horizontalGap, int verticalGap) : _hGap(horizontalGap), _vGap(verticalGap) {}
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override { _items.append(item); }
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override { return _items.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;

 private:
  // Lays the items out in `rect` (only measuring unless `apply`); returns the height used.
  int _place(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> _items;
  int _hGap;
  int _vGap;
};
