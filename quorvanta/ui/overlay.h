#pragma once
// Modal layers over a window, awaited for their result: the bottom sheet and the dialog.
//
// Usage (inside a coroutine of a screen):
//   auto* sheet = new ui::BottomSheet(this);             // any widget of the target window
//   sheet->setContent(new FontSizeSheet);                // the sheet owns its content
//   const QVariant picked = co_await sheet->exec();      // invalid QVariant: swiped/tapped away
//   if (!guard) co_return;                               // QPointer check of the screen
//
//   // inside the content: close the sheet with a value
//   ui::Overlay::containing(this)->done(true);
//
//   if (co_await ui::confirm(this, tr("Delete?"), tr("This cannot be undone."), tr("Delete"),
//                            tr("Cancel"), /*destructive=*/true)) { … }
//   std::optional<QString> name = co_await ui::askText(this, tr("Rename"), tr("Title"), oldTitle,
//                                                      tr("Save"), tr("Cancel"));
//
//   auto* d = new ui::Dialog(this);                      // a dialog with buttons of its own
//   d->setTitle(tr("Keep what was captured?")); d->setText(details);
//   d->addButton(tr("Discard"), false); d->addButton(tr("Keep"), true, ui::Button::Variant::Filled);
//   const bool keep = (co_await d->exec()).toBool();
//
// A sheet takes the height its content needs (scrolling inside beyond the window), stays on the
// window's bottom edge when the window shrinks (an on-screen keyboard), keeps the focused field in
// view, and is dragged down by its handle or body to dismiss it. setDismissible(false) keeps a
// layer open until done(); setInitialFocus(field) focuses a field as it opens.
//
// The layer deletes itself (and its content) after it closes; the awaited task completes with the
// value given to done(), or with an invalid QVariant when dismissed (scrim, Escape, swipe) or when
// the window goes away. Do not touch the layer or its content after the co_await.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <coroutine>
#include <memory>
#include <optional>

#include "ui/buttons.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QVariantAnimation;

namespace ui {

namespace detail {
// The shared completion state of one awaited layer.
struct Completion {
  bool done = false;
  QVariant result;
  std::coroutine_handle<> waiter;
  void complete(const QVariant& value);
};
struct CompletionAwaiter {
  std::shared_ptr<Completion> completion;
  bool await_ready() const noexcept { return completion->done; }
  void await_suspend(std::coroutine_handle<> h) noexcept { completion->waiter = h; }
  QVariant await_resume() const { return completion->result; }
};
}  // namespace detail

class Overlay : public QWidget {
  Q_OBJECT
 public:
  ~Overlay() override;

  // Shows the layer; completes with its result when it closes.
  QCoro::Task<QVariant> exec();
  // Shows the layer without awaiting it (finished() reports the result).
  void open();
  // Closes the layer with a result.
  void done(const QVariant& result = {});
  // Whether tapping the scrim, Escape and (for sheets) a swipe close it; default true.
  void setDismissible(bool dismissible) { m_dismissible = dismissible; }
  bool isDismissible() const { return m_dismissible; }
  bool isOpen() const { return m_open && !m_closing; }
  // The layer a widget sits in, or null.
  static Overlay* containing(QWidget* widget);
  // The widget that gets the keyboard focus when the layer opens (default: the layer itself).
  void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }
  // The surface that holds the layer's content.
  QWidget* surface() const { return m_surface; }

 signals:
  void finished(const QVariant& result);

 protected:
  explicit Overlay(QWidget* anchor);
  virtual void place() = 0;  // positions the surface inside the layer
  virtual void animateIn() {}
  virtual void animateOut() {}
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void setScrimOpacity(double opacity);
  double m_scrimTarget = 0.32;
  QWidget* m_surface;

 private:
  void finishClose();
  std::shared_ptr<detail::Completion> m_completion;
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_previousFocus;
  QPointer<QWidget> m_initialFocus;
  double m_scrim = 0;
  bool m_dismissible = true;
  bool m_open = false;
  bool m_closing = false;
  QVariantAnimation* m_fade;
};

class BottomSheet : public Overlay {
  Q_OBJECT
 public:
  explicit BottomSheet(QWidget* anchor);
  // The sheet's content; the sheet takes ownership. Content taller than the window scrolls.
  void setContent(QWidget* content);
  QWidget* content() const { return m_content; }
  void setShowDragHandle(bool show);
  // Widest the sheet grows on wide windows (default 640).
  void setMaximumSheetWidth(int px) {
    m_maxWidth = px;
    place();
  }

 protected:
  void place() override;
  void animateIn() override;
  void animateOut() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void settleDrag();
  QWidget* m_content = nullptr;
  QWidget* m_handle;
  QScrollArea* m_scroll;
  int m_maxWidth = 640;
  double m_offset = 0;  // downward offset while rising or being dragged
  bool m_dragging = false;
  double m_dragStartY = 0;
  double m_dragStartOffset = 0;
  QVariantAnimation* m_slide;
};

class Dialog : public Overlay {
  Q_OBJECT
 public:
  explicit Dialog(QWidget* anchor);
  void setTitle(const QString& title);
  void setText(const QString& text);  // plain text, wrapped
  void setContent(QWidget* content);  // between the text and the buttons
  // Appends a button that closes the dialog with `value`.
  Button* addButton(const QString& text, const QVariant& value, Button::Variant variant = Button::Variant::Text);

 protected:
  void place() override;

 private:
  QLabel* m_title;
  QLabel* m_text;
  QVBoxLayout* m_body;
  QHBoxLayout* m_buttons;
};

// Asks a yes/no question; true only when confirmed.
QCoro::Task<bool> confirm(QWidget* anchor, QString title, QString text, QString confirmText, QString cancelText,
                          bool destructive = false);
// Asks for one line of text; none when cancelled. The text is returned as typed (not trimmed).
QCoro::Task<std::optional<QString>> askText(QWidget* anchor, QString title, QString label, QString initial,
                                            QString okText, QString cancelText);

}  // namespace ui
