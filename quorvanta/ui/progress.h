#pragma once
// Progress indicators: a small ring (spinning, or showing a fraction) and a determinate bar.
//
// Usage:
//   auto* ring = new ui::ProgressRing();          // spinning, 20 × 20, primary colour
//   ring->setDiameter(16);
//   ring->setValue(0.4);                           // a fraction 0…1 …
//   ring->setValue(std::nullopt);                  // … or spinning again
//   auto* bar = new ui::ProgressBar();             // 4 high, stretches
//   bar->setValue(0.25);
//   bar->setFixedSize(220, 8);                     // the bar's height sets its thickness
//   bar->setColor(ui::Theme::scheme().accent());   // colour override (default primary)

#include <QColor>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace ui {

// A ring's measures: its diameter unless set, the least it takes, and its line: a ninth of the
// diameter (`strokeDivisor`), never thinner than `minStroke`.
struct ProgressRingStyle {
  int diameter;
  int minDiameter;
  qreal minStroke;
  qreal strokeDivisor;
};

// A bar's measures: the width it asks for and its height (its ends are round).
struct ProgressBarStyle {
  int width;
  int height;
};

namespace st {
inline constexpr ProgressRingStyle progressRing{.diameter = 20, .minDiameter = 8, .minStroke = 2, .strokeDivisor = 9};
inline constexpr ProgressBarStyle progressBar{.width = 160, .height = 4};
}  // namespace st

// The endless 0→1 animation of a spinning ring, owned by `widget`: while it runs, `*phase`
// follows it and the widget repaints. Start and stop it as the ring shows and hides.
QVariantAnimation* spinAnimation(QWidget* widget, double* phase);

class ProgressRing : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressRing(QWidget* parent = nullptr);
  void setDiameter(int px);
  int diameter() const { return _diameter; }
  void setValue(std::optional<double> fraction);
  std::optional<double> value() const { return _value; }
  void setColor(QColor color);  // invalid colour = the theme's primary
  QSize sizeHint() const override;

  // Paints one ring frame: `phase` 0…1 cycles the spinning arc; `fraction` draws a determinate arc.
  static void paintRing(QPainter& painter, const QRectF& rect, const QColor& color, double phase,
                        std::optional<double> fraction, double stroke);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void updateAnimation();
  int _diameter = st::progressRing.diameter;
  std::optional<double> _value;
  QColor _color;
  double _phase = 0;
  QVariantAnimation* _spin;
};

class ProgressBar : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  void setValue(double fraction);  // clamped to 0…1
  double value() const { return _value; }
  void setColor(QColor color);  // invalid colour = the theme's primary
  QSize sizeHint() const override { return {st::progressBar.width, st::progressBar.height}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double _value = 0;
  QColor _color;
};

}  // namespace ui
