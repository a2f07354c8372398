#pragma once
// The tests' way into the person picker: the people of the latest answer and why a search
// failed.

#include "features/people/person_picker_sheet.h"

class PersonPickerSheetTestPeer {
 public:
  static const std::optional<QList<qv::Person>>& people(const PersonPickerSheet* sheet) { return sheet->_state.people; }
  static const std::optional<QString>& searchError(const PersonPickerSheet* sheet) { return sheet->_state.searchError; }
};
