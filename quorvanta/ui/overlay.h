#pragma once
// Modal layers over a window, awaited for their result: the bottom sheet and the dialog.
//
// A layer's result is typed: a ResultSheet<R> or ResultDialog<R> completes with the R given to
// done(), or with none when it was dismissed (scrim, Escape, swipe, a Cancel button) or when the
// window went away.
//
// Usage (inside a coroutine of a screen, bound to it: nothing after a co_await runs once it has gone):
//   auto* sheet = new ui::ResultSheet<FontSize>(this);  // any widget of the target window
//   sheet->setContent(content);                          // the sheet owns its content
//   connect(row, &ui::Card::clicked, sheet, [sheet] { sheet->done(FontSize::Large); });
//   const std::optional<FontSize> picked = co_await sheet->exec();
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
// layer open until done(); setInitialFocus(field) focuses a field as it opens, else the layer's
// first control takes the keyboard.
//
// A layer does not take the click that opened it: a press that continues a click sequence begun
// before the layer showed (the second click of a double click on the button that opened it, landing
// on the layer as it slides in) is ignored, with its release.
//
// The layer deletes itself (and its content) after it closes. Do not touch the layer or its
// content after the co_await.
//
// A plain BottomSheet or Dialog has no result: exec() completes once it has closed.

#include <QCoro/QCoroTask>
#include <QMargins>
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

// A bottom sheet's measures: its top corners, its widest, the least height it keeps and the room
// it leaves above itself in a short window; its drag handle (the handle's box, the pill in it and
// the pill's distance from the box's top); and the room kept round a field it scrolls into view.
struct BottomSheetStyle {
  qreal radius;
  int maxWidth;
  int minHeight;
  int windowGap;
  int handleWidth;
  int handleHeight;
  qreal pillWidth;
  qreal pillHeight;
  qreal pillTop;
  int focusMarginX;
  int focusMarginY;
};

// A dialog's measures: its corners, its content from its edges (its buttons sit closer to its
// foot), the room between its parts, above its buttons and between them, its least and greatest
// width, its least height, and the room it leaves to the window's edges.
struct DialogStyle {
  qreal radius;
  QMargins margins;
  int spacing;
  int buttonsTop;
  int buttonGap;
  int minWidth;
  int maxWidth;
  int minHeight;
  int windowGap;
};

namespace st {
inline constexpr BottomSheetStyle bottomSheet{.radius = 28,
                                              .maxWidth = 640,
                                              .minHeight = 120,
                                              .windowGap = 48,
                                              .handleWidth = 64,
                                              .handleHeight = 28,
                                              .pillWidth = 32,
                                              .pillHeight = 4,
                                              .pillTop = 12,
                                              .focusMarginX = 8,
                                              .focusMarginY = 24};
inline constexpr DialogStyle dialog{.radius = 28,
                                    .margins = {24, 24, 24, 20},
                                    .spacing = 16,
                                    .buttonsTop = 8,
                                    .buttonGap = 8,
                                    .minWidth = 280,
                                    .maxWidth = 560,
                                    .minHeight = 100,
                                    .windowGap = 48};
}  // namespace st

class Overlay : public QWidget {
  Q_OBJECT
 public:
  ~Overlay() override;

  // Shows the layer.
  void open();
  // Closes the layer without a result.
  void dismiss();
  // Whether tapping the scrim, Escape and (for sheets) a swipe close it; default true.
  void setDismissible(bool dismissible) { _dismissible = dismissible; }
  bool isDismissible() const { return _dismissible; }
  bool isOpen() const { return _open && !_closing; }
  // The layer a widget sits in, or null.
  static Overlay* containing(QWidget* widget);
  // The open layer on top of `window`, or null. While one is open, the window's page is left out of
  // the accessibility tree and of the Tab chain, and Escape closes that layer instead of the page.
  static Overlay* topmost(const QWidget* window);
  // The widget that gets the keyboard focus when the layer opens (default: its first control; the
  // layer itself only while it has none).
  void setInitialFocus(QWidget* widget) { _initialFocus = widget; }
  // The surface that holds the layer's content.
  QWidget* surface() const { return _surface; }

  // Shows the layer and completes once it has closed (a layer without a result of its own).
  QCoro::Task<> exec();

  // Follows the pointer's presses across the application, so that a layer knows which click
  // sequence was under way when it opened (idempotent; Theme::install calls it).
  static void watchPresses();

 protected:
  explicit Overlay(QWidget* anchor);
  // Starts closing; false when the layer is already closing. A typed layer keeps its result
  // before it calls this.
  bool startClosing();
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
  double _scrimTarget = 0.32;
  QWidget* _surface;

 private:
  void finishClose();
  void treeChanged();
  Completer<bool> _closed;
  QPointer<QWidget> _window;
  QPointer<QWidget> _previousFocus;
  QPointer<QWidget> _initialFocus;
  double _scrim = 0;
  bool _dismissible = true;
  bool _open = false;
  bool _closing = false;
  QVariantAnimation* _fade;
};

// A layer of kind `Layer` (BottomSheet, Dialog) whose result is an R.
template <typename R, typename Layer>
class Awaitable : public Layer {
 public:
  explicit Awaitable(QWidget* anchor) : Layer(anchor) {}
  ~Awaitable() override { _result.complete(std::nullopt); }

  // Shows the layer; completes with the value given to done(), or none.
  QCoro::Task<std::optional<R>> exec() {
    // A copy of the completion outlives the layer, which deletes itself after closing.
    Completer<std::optional<R>> result = _result;
    this->open();
    co_return co_await result;
  }
  // Closes the layer with a result.
  void done(R value) {
    if (_result.complete(std::move(value))) this->startClosing();
  }

 protected:
  void closedWithoutResult() override { _result.complete(std::nullopt); }

 private:
  Completer<std::optional<R>> _result;
};

class BottomSheet : public Overlay {
  Q_OBJECT
 public:
  explicit BottomSheet(QWidget* anchor);
  // The sheet's content; the sheet takes ownership. Content taller than the window scrolls.
  void setContent(QWidget* content);
  QWidget* content() const { return _content; }
  void setShowDragHandle(bool show);
  // Widest the sheet grows on wide windows (default 640).
  void setMaximumSheetWidth(int px) {
    _maxWidth = px;
    place();
  }

 protected:
  void place() override;
  void animateIn() override;
  void animateOut() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void settleDrag();
  QWidget* _content = nullptr;
  QWidget* _handle;
  QScrollArea* _scroll;
  int _maxWidth = st::bottomSheet.maxWidth;
  double _offset = 0;  // downward offset while rising or being dragged
  bool _dragging = false;
  double _dragStartY = 0;
  double _dragStartOffset = 0;
  QVariantAnimation* _slide;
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
  QLabel* _title;
  QLabel* _text;
  QVBoxLayout* _body;
  QHBoxLayout* _buttons;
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
  QVBoxLayout* body() const { return _body; }

 private:
  QVBoxLayout* _body;
};

// Asks a yes/no question; true only when confirmed.
QCoro::Task<bool> confirm(QWidget* anchor, QString title, QString text, QString confirmText, QString cancelText,
                          bool destructive = false);
// Asks for one line of text; none when cancelled. The text is returned as typed (not trimmed). The
// field shows `label` (which may be an example) and is named by `title` for assistive technology.
QCoro::Task<std::optional<QString>> askText(QWidget* anchor, QString title, QString label, QString initial,
                                            QString okText, QString cancelText);

}  // namespace ui
