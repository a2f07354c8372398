/*
 * One routine, _place(), walks the items both to measure and to arrange: heightForWidth() calls it
 * without applying, setGeometry() with, so the height promised to the parent layout matches the
 * rows laid out. The list owns its items, and the destructor deletes those still in it.
 */
#include "features/meeting/wrap_layout.h"

#include <QWidget>

WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.takeAt(index);
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  _place(rect, true);
}

QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int WrapLayout::_place(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  int x = 0, y = area.y(), lineHeight = 0;
  for (QLayoutItem* item : _items) {
    const QSize hint = item->sizeHint();
    if (x > 0 && x + hint.width() > area.width()) {
      x = 0;
      y += lineHeight + _vGap;
      lineHeight = 0;
    }
    if (apply) {
      // Right to left, x counts from the right edge. QRect::right() is left + width - 1, so in an
      // area from 0 to 99 a first item 30 wide starts at 99 - 0 - 30 + 1 = 70.
      const int left = rtl ? area.right() - x - hint.width() + 1 : area.x() + x;
      item->setGeometry(QRect(QPoint(left, y), hint));
    }
    x += hint.width() + _hGap;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y() + m.bottom();
}
