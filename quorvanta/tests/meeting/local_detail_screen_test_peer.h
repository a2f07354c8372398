#pragma once
// The tests' way into the view of a meeting kept on this computer: what it derives from the
// record, its tabs and its actions.

#include <QListView>

#include "features/meeting/detail/local_detail_screen.h"

class LocalDetailScreenTestPeer {
 public:
  static QString title(const LocalDetailScreen* screen) { return screen->_title(); }
  static std::optional<QString> dateLabel(const LocalDetailScreen* screen) { return screen->_dateLabel(); }
  static QString minutesText(const LocalDetailScreen* screen, const QSet<QString>& sections) {
    return screen->_minutesText(sections);
  }
  static ui::Tabs* tabs(LocalDetailScreen* screen) { return screen->_tabs; }
  static QListView* transcriptList(LocalDetailScreen* screen) { return screen->_transcript; }

  static QCoro::Task<> shareText(LocalDetailScreen* screen) { return screen->_shareText(); }
  static void copyAll(LocalDetailScreen* screen) { screen->_copyAll(); }
};
