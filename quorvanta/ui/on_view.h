#pragma once
// Tells whether a widget can be seen (shown, in a window that is not minimised) and calls back
// each time that may have changed, so that a screen runs its timers only while someone can see it.
//
// Usage (in a screen's constructor):
//   _onView = new ui::OnView(this, [this] { _managePoll(); });
//   … if (_onView->isOnView()) start the timer, else stop it

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui {

class OnView : public QObject {
  Q_OBJECT
 public:
  OnView(QWidget* widget, std::function<void()> changed);
  bool isOnView() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _watchWindow();
  QWidget* _widget;
  std::function<void()> _changed;
  QPointer<QWidget> _window;
};

}  // namespace ui
