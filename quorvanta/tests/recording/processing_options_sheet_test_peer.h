#pragma once
// The tests' way into the processing options sheet: its countdown, stepped one second at a time,
// the seconds it has left and the language it shows.

#include <QLabel>

#include "features/recording/processing_options_sheet.h"

class ProcessingOptionsSheetTestPeer {
 public:
  static void tick(ProcessingOptionsSheet* sheet) { sheet->_tick(); }
  static int left(const ProcessingOptionsSheet* sheet) { return sheet->_state.left; }
  static QString shownLanguage(const ProcessingOptionsSheet* sheet) { return sheet->_languageValue->text(); }
};
