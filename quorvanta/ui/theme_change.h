#pragma once
// The kit's one way for a widget to learn that the theme changed (its mode, the system's light or
// dark, the text scale): for colours a widget takes by hand from the scheme (a card's fill, an
// icon's tint), which the palette does not carry.
//
//   ui::onThemeChange(card, [card] { card->setColor(ui::Theme::scheme().surfaceContainer()); });

#include <QObject>

#include <utility>

#include "ui/theme.h"

namespace ui {

// Calls `react` after every change of the theme, for as long as `receiver` lives.
template <typename Functor>
QMetaObject::Connection onThemeChange(const QObject* receiver, Functor&& react) {
  return QObject::connect(Theme::instance(), &Theme::changed, receiver, std::forward<Functor>(react));
}

}  // namespace ui
