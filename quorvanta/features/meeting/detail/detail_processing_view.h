#pragma once
// The whole-screen view of a meeting that the service is still processing: a progress bar that
// moves with the estimate, a headline for the recording's length or tier, the estimate, a short
// explanation and how long the work has been running.

#include <QWidget>

#include <optional>

#include "features/meeting/detail/detail_model.h"

class AppLocalizations;
class Page;
class QLabel;
class QVariantAnimation;

// The bar of the view: a fraction that animates to each new value, or an endless sweep.
class ProcessingBar : public QWidget {
  Q_OBJECT
 public:
  explicit ProcessingBar(QWidget* parent = nullptr);
  // Animates from the value shown to `fraction` (the first value shows at once); none sweeps.
  void setFraction(std::optional<double> fraction);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<double> _target;
  double _shown = 0;
  bool _first = true;
  double _phase = 0;
  QVariantAnimation* _move;
  QVariantAnimation* _sweep;
};

class ProcessingView : public QWidget {
  Q_OBJECT
 public:
  // The view sits under its page's bar, which shows the view's title.
  explicit ProcessingView(Page* page, QWidget* parent = nullptr);
  void show(const ProcessingState& state, const AppLocalizations& l10n);

 private:
  friend class DetailScreenTestPeer;

  ProcessingBar* _bar;
  QLabel* _headline;
  QLabel* _eta;
  QLabel* _body;
  QLabel* _worked;
};
