#pragma once
// The transient message bar at the bottom of a window ("snackbar"): one at a time per window,
// plain text, an optional action, hidden after a while.
//
// Usage:
//   ui::showMessage(this, friendlyError(e));                          // 4 s, no action
//   ui::showMessage(this, tr("Meeting deleted"), tr("Undo"), [guard = QPointer(this)] {
//     if (guard) guard->undoDelete();
//   });
//   auto* bar = ui::MessageBar::current(this);   // the one shown in this window, or null
//   ui::MessageBar::setBottomInset(this, 88);     // a screen with floating buttons: messages shown
//                                                 // from inside it sit above them
//
// A new message replaces the one on screen at once. Hovering the bar pauses its timer.

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace ui {

class Button;

class MessageBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultDurationMs = 4000;

  // Shows `text` at the bottom of `anchor`'s window, replacing any message shown there.
  static MessageBar* showMessage(QWidget* anchor, const QString& text, const QString& actionText = {},
                                 std::function<void()> action = {}, int durationMs = kDefaultDurationMs);
  static MessageBar* current(QWidget* anchor);
  // Space to keep free at the bottom for messages shown from `screen` or its children.
  static void setBottomInset(QWidget* screen, int px);

  QString text() const;
  QString actionText() const;
  // Runs the action (as a click on it would) and hides the bar.
  void triggerAction();
  // Hides the bar now; it deletes itself.
  void dismiss();

 signals:
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  MessageBar(QWidget* window, const QString& text, const QString& actionText, std::function<void()> action,
             int durationMs, int inset);
  void place();
  QPointer<QWidget> m_window;
  int m_inset = 0;
  QLabel* m_label;
  Button* m_action = nullptr;
  std::function<void()> m_callback;
  QTimer* m_timer;
  bool m_dismissed = false;
};

inline MessageBar* showMessage(QWidget* anchor, const QString& text, const QString& actionText = {},
                               std::function<void()> action = {}, int durationMs = MessageBar::kDefaultDurationMs) {
  return MessageBar::showMessage(anchor, text, actionText, std::move(action), durationMs);
}

}  // namespace ui
