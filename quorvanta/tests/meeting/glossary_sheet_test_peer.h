#pragma once
// The tests' way into the glossary sheet: the terms it shows and whether a save is on its way.

#include "features/meeting/edit/glossary_sheet.h"

class GlossarySheetTestPeer {
 public:
  static const QStringList& terms(const GlossarySheet* sheet) { return sheet->_state.terms; }
  static bool saving(const GlossarySheet* sheet) { return sheet->_saves && sheet->_saves->sending(); }
};
