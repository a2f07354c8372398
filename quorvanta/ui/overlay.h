#pragma once
// Modal layers over a window, awaited for their result: the bottom sheet and the dialog.
//
// A layer's result is typed: a ResultSheet<R> or ResultDialog<R> completes with the R given to
// done(), or with none when it was dismissed (scrim, Escape, swipe, a Cancel button) or when the
// window went away.
//
// Usage (inside a coroutine of a screen):
//   auto* sheet = new ui::ResultSheet<FontSize>(this);  // any widget of the target window
//   sheet->setContent(content);                          // the sheet owns its content
//   connect(row, &ui::Card::clicked, sheet, [sheet] { sheet->done(FontSize::Large); });
//   const std::optional<FontSize> picked = co_await sheet->exec();
//   if (!guard) co_return;                               // QPointer check of the screen
//
//   auto* d = new ui::ResultDialog<Keep>(this);          // a dialog with buttons of its own
//   d->setTitle(tr("Keep what was captured?")); d->setText(details);
//   d->addButton(tr("Discard"), Keep::Discard); d->addButton(tr("Keep"), Keep::Save, ui::Button::Variant::Filled);
//   d->addCancelButton(tr("Cancel"));                    // closes it with none
//   const std::optional<Keep> answer = co_await d->exec();
//
//   if (co_await ui::confirm(this, tr("Delete?"), tr("This cannot be undone."), tr("Delete"),
//                            tr("Cancel"), /*destructive=*/true)) { … }
//   std::optional<QString> name = co_await ui::askText(this, tr("Rename"), tr("Title"), oldTitle,
//                                                      tr("Save"), tr("Cancel"));
//
// ui::SheetScaffold lays out the usual sheet content: padding, a bold title, an optional line in
// the outline colour and the body.
//
// A sheet takes the height its content needs (scrolling inside beyond the window), stays on the
// window's bottom edge when the window shrinks (an on-screen keyboard), keeps the focused field in
// view, and is dragged down by its handle or body to dismiss it. setDismissible(false) keeps a
// layer open until done(); setInitialFocus(field) focuses a field as it opens.
//
// The layer deletes itself (and its content) after it closes. Do not touch the layer or its
// content after the co_await.
//
// A plain BottomSheet or Dialog has no result: exec() completes once it has closed.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/async.h"
#include "ui/buttons.h"
#include "ui/theme.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QVariantAnimation;

namespace ui {

class Overlay : public QWidget {
  Q_OBJECT
 public:
  ~Overlay() override;

  // Shows the layer.
  void open();
  // Closes the layer without a result.
  void dismiss();
  // Whether tapping the scrim, Escape and (for sheets) a swipe close it; default true.
  void setDismissible(bool dismissible) { m_dismissible = dismissible; }
  bool isDismissible() const { return m_dismissible; }
  bool isOpen() const { return m_open && !m_closing; }
  // The layer a widget sits in, or null.
  static Overlay* containing(QWidget* widget);
  // The open layer on top of `window`, or null. While one is open, the window's page is left out of
  // the accessibility tree and of the Tab chain, and Escape closes that layer instead of the page.
  static Overlay* topmost(const QWidget* window);
  // The widget that gets the keyboard focus when the layer opens (default: a dialog's first control,
  // a sheet itself).
  void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }
  // The surface that holds the layer's content.
  QWidget* surface() const { return m_surface; }

  // Shows the layer and completes once it has closed (a layer without a result of its own).
  QCoro::Task<> exec();

 protected:
  explicit Overlay(QWidget* anchor);
  // Starts closing; false when the layer is already closing. A typed layer keeps its result
  // before it calls this.
  bool close_();
  // The layer closes without a result of the typed layer's own: dismissed, or destroyed while open.
  virtual void closedWithoutResult() {}
  virtual void place() = 0;  // positions the surface inside the layer
  virtual void animateIn() {}
  virtual void animateOut() {}
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void setScrimOpacity(double opacity);
  // How the surface is drawn: its colour, its corner radius, rounded at the top only (a sheet on
  // the window's bottom edge), and a line round it (a menu over a page of the same colour).
  void styleSurface(ColorRole role, double radius, bool topOnly = false, bool outlined = false);
  double m_scrimTarget = 0.32;
  bool m_focusFirstControl = false;  // without an initial focus, the first control takes it on opening
  QWidget* m_surface;

 private:
  void finishClose();
  void treeChanged();
  Completer<bool> m_closed;
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_previousFocus;
  QPointer<QWidget> m_initialFocus;
  double m_scrim = 0;
  bool m_dismissible = true;
  bool m_open = false;
  bool m_closing = false;
  QVariantAnimation* m_fade;
};

// A layer of kind `Layer` (BottomSheet, Dialog) whose result is an R.
template <typename R, typename Layer>
class Awaitable : public Layer {
 public:
  explicit Awaitable(QWidget* anchor) : Layer(anchor) {}
  ~Awaitable() override { m_result.complete(std::nullopt); }

  // Shows the layer; completes with the value given to done(), or none.
  QCoro::Task<std::optional<R>> exec() {
    // A copy of the completion outlives the layer, which deletes itself after closing.
    Completer<std::optional<R>> result = m_result;
    this->open();
    co_return co_await result;
  }
  // Closes the layer with a result.
  void done(R value) {
    if (m_result.complete(std::move(value))) this->close_();
  }

 protected:
  void closedWithoutResult() override { m_result.complete(std::nullopt); }

 private:
  Completer<std::optional<R>> m_result;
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
  // Appends a button that closes the dialog without a result.
  Button* addCancelButton(const QString& text, Button::Variant variant = Button::Variant::Text);
  // Appends a button that does nothing by itself; the caller connects it.
  Button* appendButton(const QString& text, Button::Variant variant = Button::Variant::Text);

 protected:
  void place() override;

 private:
  QLabel* m_title;
  QLabel* m_text;
  QVBoxLayout* m_body;
  QHBoxLayout* m_buttons;
};

// A bottom sheet whose result is an R.
template <typename R>
using ResultSheet = Awaitable<R, BottomSheet>;

// A dialog whose result is an R; its buttons close it with their values.
template <typename R>
class ResultDialog : public Awaitable<R, Dialog> {
 public:
  using Awaitable<R, Dialog>::Awaitable;
  // Appends a button that closes the dialog with `value`.
  Button* addButton(const QString& text, R value, Button::Variant variant = Button::Variant::Text) {
    Button* b = this->appendButton(text, variant);
    QObject::connect(b, &Button::clicked, this, [this, value] { this->done(value); });
    return b;
  }
};

// The usual content of a sheet: padded 20 at the sides, 4 at the top and 20 at the bottom; a title
// in the large title style with weight 800; optionally a line in the outline colour under it; a
// 16 gap; then the body's widgets, stretched to the width.
class SheetScaffold : public QWidget {
  Q_OBJECT
 public:
  explicit SheetScaffold(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                         QWidget* parent = nullptr);
  void addWidget(QWidget* widget);
  QVBoxLayout* body() const { return m_body; }

 private:
  QVBoxLayout* m_body;
};

// Asks a yes/no question; true only when confirmed.
QCoro::Task<bool> confirm(QWidget* anchor, QString title, QString text, QString confirmText, QString cancelText,
                          bool destructive = false);
// Asks for one line of text; none when cancelled. The text is returned as typed (not trimmed).
QCoro::Task<std::optional<QString>> askText(QWidget* anchor, QString title, QString label, QString initial,
                                            QString okText, QString cancelText);

}  // namespace ui
