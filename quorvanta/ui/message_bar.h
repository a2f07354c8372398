#pragma once
// The transient message bar ("snackbar"): one at a time per window, plain text, an optional
// action, hidden after a while.
//
// Usage:
//   ui::showMessage(this, errorText(e));                          // 4 s, no action
//   ui::showMessage(this, tr("Meeting deleted"), tr("Undo"), boundTo(this, [this] { undoDelete(); }));
//   auto* bar = ui::MessageBar::current(this);   // the one shown in this window, or null
//
// A message belongs to the page that showed it (the page of the navigator that holds `anchor`,
// or the sheet or dialog it sits in): it goes when that page is hidden or closed, and a page
// that is not on screen shows none. A message anchored on the window or the navigator itself
// (from a page that is closing) stays over whichever page is shown. On a page it sits in a strip
// that the page gives up at its bottom while it is shown, so the page's controls (floating buttons
// too) move up instead of being covered; over a sheet or dialog it sits clear of the layer's
// surface, and so does a page's message when a sheet or dialog opens over the page while it is
// shown. A new message replaces the one on screen at once; a message times out whether or not the
// pointer is on it: its time runs from when it was shown and starts again, in full, at its first
// frame (a busy program may draw it late; one that is never drawn still goes).

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace ui {

// A message bar's measures: its distance from its area's edges, its least height, its content's
// margins (one line with an action, and a taller bar of text alone), the room between its text
// and its action, and its corners with the shadow under them.
struct MessageBarStyle {
  int margin;
  int minHeight;
  QMargins margins;
  QMargins marginsTall;
  int spacing;
  qreal radius;
  qreal shadowDrop;
};

namespace st {
inline constexpr MessageBarStyle messageBar{.margin = 12,
                                            .minHeight = 48,
                                            .margins = {16, 6, 8, 6},
                                            .marginsTall = {16, 14, 16, 14},
                                            .spacing = 4,
                                            .radius = 6,
                                            .shadowDrop = 1.5};
}  // namespace st

class Button;

class MessageBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultDurationMs = 4000;

  // Shows `text` at the bottom of `anchor`'s window, replacing any message shown there.
  static MessageBar* showMessage(QWidget* anchor, const QString& text, const QString& actionText = {},
                                 std::function<void()> action = {}, int durationMs = kDefaultDurationMs);
  static MessageBar* current(QWidget* anchor);
  // The page, sheet or dialog whose message it is, as found from an anchor.
  static QWidget* ownerOf(QWidget* anchor);

  QString text() const;
  QString actionText() const;
  // Runs the action (as a click on it would) and hides the bar.
  void triggerAction();
  // Hides the bar now; it deletes itself.
  void dismiss();
  QWidget* owner() const { return _owner; }
  // A sheet or dialog opened over the window: the bar stays above it, clear of its surface.
  void layerOpened();
  ~MessageBar() override;

 signals:
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  MessageBar(QWidget* window, QWidget* owner, const QString& text, const QString& actionText,
             std::function<void()> action, int durationMs);
  void place();
  void reserve(int px);
  void setRowMargins();
  QPointer<QWidget> _window;
  QPointer<QWidget> _owner;
  QPointer<QWidget> _surface;  // the surface of the layer the bar keeps clear of, watched as it moves
  int _reserved = 0;  // added to the owner page's bottom contents margin
  QLabel* _label;
  Button* _action = nullptr;
  std::function<void()> _callback;
  QTimer* _timer;
  bool _drawn = false;  // the first frame starts the timer again
  bool _dismissed = false;
};

inline MessageBar* showMessage(QWidget* anchor, const QString& text, const QString& actionText = {},
                               std::function<void()> action = {}, int durationMs = MessageBar::kDefaultDurationMs) {
  return MessageBar::showMessage(anchor, text, actionText, std::move(action), durationMs);
}

}  // namespace ui
