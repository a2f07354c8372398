#pragma once
// Page navigation inside the root window: a stack of pages; push() is awaited for the result the
// page closes with.
//
//   auto result = co_await Navigator::of(this)->push(new RecordingScreen(...));
//
// A page closes itself with finish(result); a page that is destroyed without finishing yields an
// empty QVariant.

#include <QStackedWidget>
#include <QVariant>

#include <qcoro/qcorotask.h>

class Page : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Closes the page; the navigator removes it and the awaiting push() gets `result`.
  void finish(QVariant result = {});

 signals:
  void finished(QVariant result);
};

class Navigator : public QStackedWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);

  // The navigator that shows `widget`, or null.
  static Navigator* of(const QWidget* widget);

  // The bottom page, which is never popped.
  void setRoot(QWidget* page);
  QCoro::Task<QVariant> push(Page* page);
  // Closes the top page (not the root) with `result`; false when only the root is left.
  bool pop(QVariant result = {});
  int depth() const { return count(); }

 private:
  void remove(Page* page);
};
