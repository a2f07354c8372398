#include "features/recording/clock_label.h"

#include <QPainter>

ClockLabel::ClockLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
}

qreal ClockLabel::_cell(QChar c) const {
  const QFontMetricsF metrics(font());
  if (!c.isDigit()) return metrics.horizontalAdvance(c);
  qreal widest = 0;
  for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(d)));
  return widest;
}

QSize ClockLabel::sizeHint() const {
  // Room for the longest clock of a working day ("8:88:88") so that the hour never moves it.
  qreal width = 0;
  for (QChar c : QStringLiteral("8:88:88")) width += _cell(c);
  const QMargins m = contentsMargins();
  return QSize(int(std::ceil(width)) + m.left() + m.right(), QFontMetrics(font()).height() + m.top() + m.bottom());
}

void ClockLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(foregroundRole()));
  const QString clock = text();
  qreal width = 0;
  for (QChar c : clock) width += _cell(c);
  const QRectF area = contentsRect();
  // A clock reads left to right in every language.
  qreal x = area.center().x() - width / 2;
  for (QChar c : clock) {
    const qreal cell = _cell(c);
    p.drawText(QRectF(x, area.top(), cell, area.height()), Qt::AlignCenter, QString(c));
    x += cell;
  }
}
