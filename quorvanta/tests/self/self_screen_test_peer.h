#pragma once
// The tests' way into the self space: its copy of the space, its poll, its clock, its list and
// search field, and the steps that its rows and menus start.

#include "features/self/self_screen.h"

class SelfScreenTestPeer {
 public:
  static const std::optional<SelfSpaceCopy>& selfData(const SelfScreen* screen) { return screen->_state.selfData; }
  static QTimer* pollTimer(const SelfScreen* screen) { return screen->_pollTimer; }
  static const QSet<QString>& settling(const SelfScreen* screen) { return screen->_state.settling; }
  static void setClock(SelfScreen* screen, std::function<QDateTime()> clock) {
    screen->_state.clock = std::move(clock);
  }
  // Shows `space` as if the service had answered it (the benchmarks' way in).
  static void show(SelfScreen* screen, SelfSpaceCopy space) {
    screen->_state.selfData = std::move(space);
    screen->refresh();
  }
  static QWidget* listBody(const SelfScreen* screen) { return screen->_listBody; }
  static ui::RowListView* list(const SelfScreen* screen) { return screen->_list; }
  static ui::TextField* searchField(const SelfScreen* screen) { return screen->_search; }

  static QCoro::Task<> load(SelfScreen* screen) { return screen->_load(); }
  static QCoro::Task<> togglePin(SelfScreen* screen, SelfKind kind, SelfRef item) {
    return screen->_togglePin(kind, std::move(item));
  }
  static QCoro::Task<> editItem(SelfScreen* screen, SelfKind kind, SelfRef item) {
    return screen->_editItem(kind, std::move(item));
  }
  static QCoro::Task<> deleteItem(SelfScreen* screen, SelfKind kind, SelfRef item) {
    return screen->_deleteItem(kind, std::move(item));
  }
  static QCoro::Task<> toggleTodo(SelfScreen* screen, SelfRef item) { return screen->_toggleTodo(std::move(item)); }
  static QCoro::Task<> remindMe(SelfScreen* screen, QString key) { return screen->_remindMe(std::move(key)); }
};
