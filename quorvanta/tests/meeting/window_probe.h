#pragma once
// What the meeting tests look for in a window: a layer's content once it is open, and the text of
// the message bar shown.

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "tests/support/screen_test.h"
#include "ui/message_bar.h"

namespace meetingtest {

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

// The texts of the message bar shown in the window, joined by "|"; empty when none is shown.
inline QString messageShown(QWidget* window) {
  auto* bar = ui::MessageBar::current(window);
  if (!bar) return {};
  QStringList texts;
  for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
  return texts.join(QLatin1Char('|'));
}

}  // namespace meetingtest
