#pragma once
// The level circle of the recording page: an accent disc with a microphone (or, while paused, a
// pause) symbol, and behind it a halo whose size and strength follow the live level, animated.

#include <QWidget>

class QVariantAnimation;

class LevelCircle : public QWidget {
 public:
  explicit LevelCircle(QWidget* parent = nullptr);
  // The live level, 0..1 (clamped); the halo moves to it over 200 ms.
  void setLevel(double level);
  void setPaused(bool paused);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QVariantAnimation* _halo;
  double _shown = 0, _target = 0;
  bool _paused = false;
};
