#pragma once
// The tests' way to the home screen's own steps: its loading, navigation, cards and rows, the
// cache file, and the widgets the tests press and look at.

#include "features/home/home_screen.h"

class HomeScreenTestPeer {
 public:
  // ---- loading and the cache ----
  static void showCachedList(HomeScreen* home) { home->_showCachedList(); }
  static void finishHomeCacheWrites() { HomeScreen::_finishHomeCacheWrites(); }
  static QString homeCacheFile() { return HomeScreen::_homeCacheFile(); }
  static void didChangeAppLifecycleState(HomeScreen* home, Qt::ApplicationState state) {
    home->didChangeAppLifecycleState(state);
  }
  static HomeBody body(const HomeScreen* home) { return homeBody(home->_state); }
  // The service's list as a load would have left it, without showing it.
  static void setMeetings(HomeScreen* home, QList<qv::MeetingSummary> meetings) {
    home->_state.meetings = std::move(meetings);
  }

  // ---- navigation ----
  static QCoro::Task<> recordFromBanner(HomeScreen* home) { return home->_recordFromBanner(); }
  static QCoro::Task<> openSearch(HomeScreen* home) { return home->_openSearch(); }
  static QCoro::Task<> openAsk(HomeScreen* home) { return home->_openAsk(); }
  static QCoro::Task<> openTasks(HomeScreen* home) { return home->_openTasks(); }
  static QCoro::Task<> openSelf(HomeScreen* home) { return home->_openSelf(); }
  static QCoro::Task<> openMenu(HomeScreen* home, HomeScreen::MenuEntry entry) { return home->_openMenu(entry); }
  static QCoro::Task<> openRow(HomeScreen* home, int row) { return home->_openRow(row); }

  // ---- cards and rows ----
  static void nextTip(HomeScreen* home) { home->_nextTip(); }
  static QCoro::Task<> acceptFolderSuggestion(HomeScreen* home, qv::MeetingSummary meeting) {
    return home->_acceptFolderSuggestion(std::move(meeting));
  }

  // ---- widgets ----
  static ui::AppBar* appBar(const HomeScreen* home) { return home->_bar; }
  static ui::AppBar* selectionBar(const HomeScreen* home) { return home->_selectionBar; }
  static ui::Button* recordButton(const HomeScreen* home) { return home->_recordButton; }
  static ui::IconButton* importButton(const HomeScreen* home) { return home->_importButton; }
  static ui::IconButton* tasksAction(const HomeScreen* home) { return home->_tasksAction; }
  static HomeMeetingList* list(const HomeScreen* home) { return home->_list; }
  static FolderChipRow* folderChips(const HomeScreen* home) { return home->_chips; }
};
