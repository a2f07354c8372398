#pragma once
// The recording clock: a label whose digits each take the width of the widest digit, so that
// the text keeps its width while the seconds change ("tabular figures").

#include <QLabel>

class ClockLabel : public QLabel {
 public:
  explicit ClockLabel(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The width of one character cell: the widest digit for digits, the character itself else.
  qreal _cell(QChar c) const;
};
