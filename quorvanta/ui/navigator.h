#pragma once
// Page navigation inside the root window: a stack of pages; push() is awaited for the result the
// page closes with.
//
// A page with a result derives from ResultPage<R> and closes itself with finish(R); push()
// completes with that R, or with none when the page was popped or destroyed without one:
//
//   class PickerScreen : public ResultPage<Choice> { … finish(Choice::Keep); … };
//   std::optional<Choice> choice = co_await Navigator::of(this)->push(new PickerScreen(...));
//
// A plain Page has no result: it closes with finish(), and push() completes once it has closed.
//
// A page may close before it is pushed (its constructor started work that failed at once): push()
// then completes with what it closed with, and the page is never shown.

#include <QHash>
#include <QPointer>
#include <QStackedWidget>

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/async.h"

class Page : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Closes the page; the navigator removes it and the awaiting push(Page*) completes.
  void finish();
  // Closes the page without a result (the navigator's pop()).
  virtual void dismiss() { finish(); }
  // The control that takes the keyboard when the page itself is given it (as the navigator does when
  // it shows the page). Unlike a focus proxy, it leaves the Tab order alone: the app bar above it
  // stays a stop.
  void setFirstFocus(QWidget* control) { _firstFocus = control; }
  // Whether the page has closed (with a result or without).
  bool isClosed() const { return _closed; }

 signals:
  // The page closed, with a result or without: the navigator takes it off the stack.
  void closed();

 protected:
  // Marks the page closed; false when it was closed already.
  bool markClosed();
  void focusInEvent(QFocusEvent* event) override;

 private:
  bool _closed = false;
  QPointer<QWidget> _firstFocus;
};

// A page that closes with a result of type R.
template <typename R>
class ResultPage : public Page {
 public:
  using Page::Page;
  ~ResultPage() override { _result.complete(std::nullopt); }

  // Closes the page; the awaiting push() gets `result`.
  void finish(R result) {
    if (markClosed() && _result.complete(std::move(result))) emit closed();
  }
  void dismiss() override {
    if (markClosed() && _result.complete(std::nullopt)) emit closed();
  }

 private:
  friend class Navigator;
  Completer<std::optional<R>> _result;
};

class Navigator : public QStackedWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);

  // The navigator that shows `widget`, or null.
  static Navigator* of(const QWidget* widget);

  // The bottom page, which is never popped.
  void setRoot(QWidget* page);
  // Shows the page on top; completes with the result it finishes with, or none.
  template <typename R>
  QCoro::Task<std::optional<R>> push(ResultPage<R>* page) {
    Completer<std::optional<R>> result = page->_result;
    showPage(page);
    co_return co_await result;
  }
  // Shows a page without a result on top; completes once it has closed or was destroyed.
  QCoro::Task<> push(Page* page);
  // Closes the top page (not the root) without a result; false when only the root is left.
  bool pop();
  int depth() const { return count(); }

 private:
  void showPage(Page* page);
  void remove(Page* page);
  // The control that had the focus on a page when another was pushed over it.
  QHash<QWidget*, QPointer<QWidget>> _resume;
};
