#pragma once
// The tests' way into the people screen: the people it shows, its search field and list, and
// whether a search waits for typing to pause.

#include <QTimer>

#include "features/people/people_screen.h"

class PeopleScreenTestPeer {
 public:
  static constexpr int kSearchDelayMs = PeopleScreen::kSearchDelayMs;

  static const std::optional<QList<PersonRef>>& people(const PeopleScreen* screen) { return screen->_state.people; }
  static bool searchPending(const PeopleScreen* screen) { return screen->_searchDebounce->isActive(); }
  static ui::TextField* searchField(const PeopleScreen* screen) { return screen->_searchController; }
  static PersonRowsView* list(const PeopleScreen* screen) { return screen->_list; }
};
