#pragma once
// The tests' way into the sheet that asks about one meeting: its question, its answer and the
// citation cards, and the step that asks.

#include "features/meeting/ask/ask_sheet.h"

class AskSheetTestPeer {
 public:
  static const std::optional<QString>& answer(const AskSheet* sheet) { return sheet->_state.answer; }
  static const QList<QWidget*>& cards(const AskSheet* sheet) { return sheet->_cards; }

  static QCoro::Task<> ask(AskSheet* sheet) { return sheet->_ask(); }
};
