#pragma once
// The tests' way into the screen that asks across all meetings: the question field and its
// counter, the answered questions and their cards, and the step that asks.

#include <QLabel>

#include "features/meeting/ask/ask_screen.h"
#include "ui/text_field.h"

class AskScreenTestPeer {
 public:
  static ui::TextField* question(const AskScreen* screen) { return screen->_question; }
  static QLabel* counter(const AskScreen* screen) { return screen->_counter; }
  static const QList<QA>& history(const AskScreen* screen) { return screen->_state.history; }
  static const QList<QWidget*>& cards(const AskScreen* screen) { return screen->_cards; }

  static QCoro::Task<> ask(AskScreen* screen) { return screen->_ask(); }
};
