#pragma once
// What screen tests look for in a window: a layer's content once it is open, a button by its
// text, the text of the message bar shown, a dialog held on screen after it answered, and the text
// a tooltip shows.

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

#include "tests/support/screen_test.h"
#include "ui/buttons.h"
#include "ui/message_bar.h"
#include "ui/overlay.h"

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

// Clicks the button `text` of the open dialog in the window and keeps the dialog on screen after it
// has answered (its closing fade held where it began), as it stays for a moment in use: the test
// can go on giving it input after the code that awaited it has moved on. The dialog, or none;
// delete it when done.
inline ui::Dialog* answerAndHold(QWidget* window, const QString& text) {
  ui::Dialog* dialog = nullptr;
  ui::Button* button = nullptr;
  qvtest::waitUntil([&] {
    for (auto* d : window->findChildren<ui::Dialog*>())
      if (d->isOpen()) dialog = d;
    button = dialog ? buttonWithText(dialog, text) : nullptr;
    return button != nullptr;
  });
  if (!button) return nullptr;
  button->click();
  for (auto* fade : dialog->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly)) fade->pause();
  return dialog;
}

// The text that the widget's tooltip shows when the pointer rests on it, as a reader sees it (Qt
// renders a tooltip text that looks like HTML as rich text); empty when none shows.
inline QString toolTipShown(QWidget* widget) {
  const QPoint centre = widget->rect().center();
  QHelpEvent event(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
  QApplication::sendEvent(widget, &event);
  const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

}  // namespace qvtest
