#pragma once
// What screen tests look for in a window: a layer's content once it is open, a button by its
// text, and the text of the message bar shown.

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "tests/support/screen_test.h"
#include "ui/buttons.h"
#include "ui/message_bar.h"

namespace qvtest {

// The newest widget of type T in the window, once there is one (none after the wait).
template <typename T>
T* layerContent(QWidget* window) {
  T* found = nullptr;
  qvtest::waitUntil([&] {
    const auto all = window->findChildren<T*>();
    found = all.isEmpty() ? nullptr : all.last();
    return found != nullptr;
  });
  return found;
}

// The shown button whose text is `text`, or none.
inline ui::Button* buttonWithText(QWidget* within, const QString& text) {
  for (auto* b : within->findChildren<ui::Button*>())
    if (b->text() == text && b->isVisible()) return b;
  return nullptr;
}

// The texts of the message bar shown in the window, joined by "|"; empty when none is shown.
inline QString messageShown(QWidget* window) {
  auto* bar = ui::MessageBar::current(window);
  if (!bar) return {};
  QStringList texts;
  for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
  return texts.join(QLatin1Char('|'));
}

}  // namespace qvtest
