#pragma once
// Pull-to-refresh for mouse and keyboard: wraps a scroll area; pulling past the top (wheel or
// touchpad over-scroll, or dragging down with the mouse while at the top) or pressing F5 runs an
// awaited refresh callback, with a progress ring shown until it finishes.
//
// Usage:
//   auto* list = new QScrollArea;  …
//   auto* area = new ui::RefreshArea(list);          // takes the scroll area as its child
//   area->setOnRefresh([this]() -> QCoro::Task<> { co_await _load(false); });
//   layout->addWidget(area);
//   co_await area->refresh();                        // run it from code, ring included
//   area->offerRetry(l10n->retryAction(), errorLabel);  // a load failed: a button that refreshes
//   area->offerRetry({});                                // loaded: the button goes
//
// One refresh at a time: a trigger while one runs is ignored. The callback is copied for the
// duration of the run, so a lambda's captures stay alive while it is awaited; check your own
// QPointer guard after each co_await inside it.

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QAbstractScrollArea;
class QTimer;
class QVariantAnimation;

namespace ui {

class RefreshArea : public QWidget {
  Q_OBJECT
 public:
  explicit RefreshArea(QAbstractScrollArea* scroll, QWidget* parent = nullptr);
  // The area that `widget` lies in, or null.
  static RefreshArea* containing(QWidget* widget);
  void setOnRefresh(std::function<QCoro::Task<>()> callback);
  QCoro::Task<> refresh();
  bool isRefreshing() const { return _refreshing; }
  QAbstractScrollArea* scrollArea() const { return _scroll; }
  // Whether the refresh ring is on screen (pulling or refreshing).
  bool isIndicatorShown() const;
  // A load behind the area failed: a button with `text` that refreshes (as F5 and pulling do), under
  // the error's text `beside` (a widget in the area), or under the rectangle that `where` answers in
  // the area's coordinates, or in the middle of the area. An empty text takes the button away.
  void offerRetry(const QString& text, QWidget* beside = nullptr);
  void offerRetry(const QString& text, std::function<QRect()> where);
  // The retry button, or null while none is offered.
  QAbstractButton* retryButton() const;

 signals:
  void refreshStarted();
  void refreshFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool atTop() const;
  void setPull(double px);
  void release();
  void trigger();
  void placeIndicator();
  void placeRetry();
  QAbstractScrollArea* _scroll;
  QWidget* _indicator;
  std::function<QCoro::Task<>()> _onRefresh;
  bool _refreshing = false;
  double _pull = 0;  // pulled distance in pixels
  bool _mouseDown = false;
  double _pressY = 0;
  QTimer* _wheelIdle;
  QVariantAnimation* _springBack;
  QAbstractButton* _retry = nullptr;
  std::function<QRect()> _retryWhere;
};

}  // namespace ui
