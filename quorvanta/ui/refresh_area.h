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
// duration of the run, so a lambda's captures stay alive while it is awaited; a callback that
// awaits its screen's BoundTask ends with the screen (core/bound_task.h).
//
// A failed load is said to a screen reader as it appears: the retry button sits inside a
// notification named by the failure's text (the text of `beside`, or the `said` text), announced
// as a message bar is, and again when the text changes.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QAbstractScrollArea;
class QTimer;
class QVariantAnimation;

namespace ui {

// A refresh area's measures: the pull that starts a refresh; the puck that carries the ring (its
// diameter, its box with the room for its shadow, where it sits in that box, its shadow's drop);
// the ring, raised a little in the puck; the puck's place while refreshing; the retry notice below
// what it stands for.
struct RefreshAreaStyle {
  qreal threshold;
  int puck;
  int puckBox;
  qreal puckLeft;
  qreal puckTop;
  qreal shadowDrop;
  int ring;
  int ringRaise;
  int refreshingTop;
  int retryGap;
};

namespace st {
inline constexpr RefreshAreaStyle refreshArea{.threshold = 96,
                                              .puck = 40,
                                              .puckBox = 48,
                                              .puckLeft = 4,
                                              .puckTop = 3,
                                              .shadowDrop = 1.5,
                                              .ring = 22,
                                              .ringRaise = 1,
                                              .refreshingTop = 16,
                                              .retryGap = 16};
}  // namespace st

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
  // the error's text `beside` (a widget in the area, whose text is said), or under the rectangle
  // that `where` answers in the area's coordinates, or in the middle of the area, saying `said`.
  // An empty text takes the button away.
  void offerRetry(const QString& text, QWidget* beside = nullptr);
  void offerRetry(const QString& text, std::function<QRect()> where, const QString& said = {});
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
  // Names the retry's notification by the failure's text and announces it when that text is new.
  void announceFailure();
  QAbstractScrollArea* _scroll;
  QWidget* _indicator;
  std::function<QCoro::Task<>()> _onRefresh;
  bool _refreshing = false;
  double _pull = 0;  // pulled distance in pixels
  bool _mouseDown = false;
  double _pressY = 0;
  QTimer* _wheelIdle;
  QVariantAnimation* _springBack;
  QWidget* _notice = nullptr;  // the notification the retry button sits in
  QAbstractButton* _retry = nullptr;
  std::function<QRect()> _retryWhere;
  QPointer<QWidget> _failureText;  // the widget whose text is the failure's
  QString _said;                   // the failure's text when no widget holds it
  QString _announced;              // the failure's text last announced
};

}  // namespace ui
