#pragma once
// The tests' way into the search screen: its field, the answer it shows, whether a search runs
// or waits for typing to pause, and running one.

#include <QTimer>

#include "features/insights/search_screen.h"

class SearchScreenTestPeer {
 public:
  static ui::TextField* queryField(const SearchScreen* screen) { return screen->_query; }
  static const std::optional<QList<qv::SearchHit>>& results(const SearchScreen* screen) {
    return screen->_state.results;
  }
  static bool loading(const SearchScreen* screen) { return screen->_state.loading; }
  static bool debouncePending(const SearchScreen* screen) { return screen->_debounce->isActive(); }
  static QString emptyText(const SearchScreen* screen) { return screen->_emptyText(); }
  static QListView* list(const SearchScreen* screen) { return screen->_list; }
  static QCoro::Task<> run(SearchScreen* screen, QString text) { return screen->_run(std::move(text)); }
};
