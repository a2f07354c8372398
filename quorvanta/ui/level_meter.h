#pragma once
// The level meter of the recording page: a row of slim rounded bars, oldest on the left.
//
// Usage:
//   auto* meter = new ui::LevelMeter;            // 36 slots
//   meter->setLevels(_levels);                   // QList<double> 0…1, at most the slot count used
//   meter->setColor(ui::Theme::scheme().accent());
//
// Slot i shows entry i when there is one (bar 4 + 28 × level high, opacity 0.85), else an empty
// bar 4 high at opacity 0.2. Bars are 3 wide with 1.5 on either side.

#include <QColor>
#include <QList>
#include <QWidget>

namespace ui {

// A level meter's measures: a bar's width and the room on each side of it, a bar's height at
// silence and how much it grows at full level (together the meter's height), and its corners.
struct LevelMeterStyle {
  qreal barWidth;
  qreal barGap;
  qreal quietHeight;
  qreal growth;
  qreal radius;
};

namespace st {
inline constexpr LevelMeterStyle levelMeter{
    .barWidth = 3, .barGap = 1.5, .quietHeight = 4, .growth = 28, .radius = 1.5};
}  // namespace st

class LevelMeter : public QWidget {
  Q_OBJECT
 public:
  explicit LevelMeter(QWidget* parent = nullptr);
  void setLevels(const QList<double>& levels);
  const QList<double>& levels() const { return _levels; }
  void setSlotCount(int count);
  int slotCount() const { return _slots; }
  void setColor(QColor color);  // invalid = the accent colour
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QList<double> _levels;
  int _slots = 36;
  QColor _color;
};

}  // namespace ui
