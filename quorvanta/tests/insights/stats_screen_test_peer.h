#pragma once
// The tests' way into the statistics screen: the figures it loaded or why not, the tiles and the
// self-journal card as shown, and loading again.

#include "features/insights/stats_screen.h"

class StatsScreenTestPeer {
 public:
  static const std::optional<qv::UsageStats>& stats(const StatsScreen* screen) { return screen->_state.stats; }
  static const std::optional<QString>& error(const StatsScreen* screen) { return screen->_state.error; }
  static QList<QPair<QString, QString>> tileTexts(const StatsScreen* screen) { return screen->_tileTexts(); }
  static bool journalShown(const StatsScreen* screen) { return screen->_journalShown(); }
  static QString streakText(const StatsScreen* screen) { return screen->_streakText(); }
  static QCoro::Task<> load(StatsScreen* screen) { return screen->_load(); }
};
