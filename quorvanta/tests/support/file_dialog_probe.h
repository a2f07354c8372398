#pragma once
// Destroys the page that a file dialog was opened for while the dialog is shown, then cancels the
// dialog: how a test shows that a page's going takes nothing with a file picker of it.

#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "tests/api/run_task.h"

namespace qvtest {

// Starts `open` (which shows a file dialog for `page`, a widget inside `window`), destroys the page
// once the dialog is shown and cancels the dialog once the page is gone; then waits for the task.
// The steps run from a timer, so they take place whether or not the dialog runs a loop of its own.
template <typename T>
apitest::Outcome<apitest::ValueOf<T>> closePageUnderFileDialog(QWidget* window, QWidget* page,
                                                               std::function<QCoro::Task<T>()> open) {
  QPointer<QWidget> pageLeft = page;
  bool cancelled = false;
  QTimer steps;
  steps.setInterval(10);
  QObject::connect(&steps, &QTimer::timeout, [&] {
    QFileDialog* dialog = nullptr;
    for (QFileDialog* d : window->findChildren<QFileDialog*>())
      if (d->isVisible()) dialog = d;
    if (!dialog || cancelled) return;
    if (pageLeft) {
      delete pageLeft.data();
      return;
    }
    cancelled = true;
    dialog->reject();
  });
  steps.start();
  apitest::Running<T> running(open());
  const apitest::Outcome<apitest::ValueOf<T>> outcome = running.wait();
  steps.stop();
  EXPECT_TRUE(cancelled) << "the dialog was shown, its page destroyed under it, and it was cancelled";
  EXPECT_FALSE(pageLeft);
  return outcome;
}

}  // namespace qvtest
