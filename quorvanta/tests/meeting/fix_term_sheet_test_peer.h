#pragma once
// The tests' way into the term-fix sheet: the wrong form's field, the button, and what the sheet
// holds (busy, the error shown, the service's suggestions and the ticked ones).

#include "features/meeting/edit/fix_term_sheet.h"
#include "ui/buttons.h"

class FixTermSheetTestPeer {
 public:
  static ui::TextField* misheardField(const FixTermSheet* sheet) { return sheet->_misheard; }
  static ui::Button* button(const FixTermSheet* sheet) { return sheet->_button; }
  static bool busy(const FixTermSheet* sheet) { return sheet->_state.busy; }
  static const std::optional<QString>& error(const FixTermSheet* sheet) { return sheet->_state.error; }
  static const std::optional<QList<qv::TermVariant>>& suggestions(const FixTermSheet* sheet) {
    return sheet->_state.suggestions;
  }
  static const QStringList& selected(const FixTermSheet* sheet) { return sheet->_state.selected; }
};
