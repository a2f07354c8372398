#pragma once
// The tests' way into a person's page: whether it has loaded, why not, its rows, and loading it
// again.

#include "features/people/person_screen.h"

class PersonScreenTestPeer {
 public:
  static bool loaded(const PersonScreen* screen) { return screen->_state.loaded; }
  static const std::optional<QString>& loadError(const PersonScreen* screen) { return screen->_state.loadError; }
  static PersonRowsView* list(const PersonScreen* screen) { return screen->_list; }
  static QCoro::Task<> load(PersonScreen* screen) { return screen->_load(); }
};
