#pragma once
// The recording's seek slider: its value is the position in milliseconds. A press on the track
// moves the thumb under the pointer (and a drag goes on from there), the arrow keys step by 5 s and
// Page Up/Down by 30 s, and assistive technology reads the position as a time ("12:34").
//
// Usage:
//   auto* slider = new SeekSlider;
//   slider->setTimeText([](int ms) { return clockText(ms); });

#include <QSlider>

#include <functional>

class SeekSlider : public QSlider {
  Q_OBJECT
 public:
  static constexpr int kArrowStepMs = 5'000;
  static constexpr int kPageStepMs = 30'000;

  explicit SeekSlider(QWidget* parent = nullptr);

  // How a position (milliseconds) is said; the number of whole seconds when not set.
  void setTimeText(std::function<QString(int ms)> timeText) { _timeText = std::move(timeText); }
  QString timeText(int ms) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<QString(int)> _timeText;
};
