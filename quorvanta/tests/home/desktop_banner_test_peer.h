#pragma once
// The tests' way to the update and meeting-application strip: its checks, what it found, and the
// controls the tests press and read.

#include "features/home/desktop_update.h"

class DesktopBannerTestPeer {
 public:
  static QCoro::Task<> checkUpdate(DesktopBanner* banner) { return banner->_checkUpdate(); }
  static QCoro::Task<> poll(DesktopBanner* banner) { return banner->_poll(); }
  static const std::optional<DesktopRelease>& release(const DesktopBanner* banner) { return banner->_state.release; }
  static const std::optional<QString>& app(const DesktopBanner* banner) { return banner->_state.app; }
  static bool showing(const DesktopBanner* banner) { return banner->_showing(); }
  static QTimer* pollTimer(const DesktopBanner* banner) { return banner->_pollTimer; }
  static QLabel* textLabel(const DesktopBanner* banner) { return banner->_text; }
  static ui::Button* actionButton(const DesktopBanner* banner) { return banner->_action; }
  static ui::IconButton* closeButton(const DesktopBanner* banner) { return banner->_close; }
};
