#pragma once
// The thin strip above the home list: a newer version of the application to download, or a
// meeting application running on this computer whose meeting the user may record. Its texts are
// fixed English texts.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

class QLabel;
class QTimer;
namespace ui {
class Button;
class IconButton;
class OnView;
}  // namespace ui

// A version the service offers for download.
class Api;

struct DesktopRelease {
  QString version;  // as the service sent it
  QString url;      // the download address
};

// The version built into this program.
QString builtInVersion();

// True when `version` (three dot-separated numbers at the start, white space around it allowed)
// is newer than `current`; false when either does not read as a version.
bool isNewerVersion(const QString& version, const QString& current = builtInVersion());

// Asks the service (a plain request, no account, 8 s at most) for its latest version; a release
// only when it is newer than this program and has an https download address for the system in
// use (platformName()). Never fails. The service is the one `api` talks to.
QCoro::Task<std::optional<DesktopRelease>> checkForUpdate(Api& api);

// The display name of the first known meeting application among the program names (file names
// or full paths, any letter case), or none.
std::optional<QString> meetingAppIn(const QStringList& names);

class DesktopBanner : public QWidget {
  Q_OBJECT
  friend class DesktopBannerTestPeer;

 public:
  static constexpr std::chrono::milliseconds kPollEvery{20000};

  // `onRecord` runs on the meeting-application strip's Record; the running programs are listed
  // now and then every `pollEvery`.
  explicit DesktopBanner(std::function<void()> onRecord, std::chrono::milliseconds pollEvery = kPollEvery,
                         QWidget* parent = nullptr);

 private:
  struct State {
    std::optional<DesktopRelease> release;
    std::optional<QString> app;
    std::optional<QString> dismissedApp;  // memory only
    bool everShown = false;               // the first showing follows the check at start
  };

 private:
  BoundTask<> _checkUpdate();
  BoundTask<> _poll();
  void _dismissUpdate();
  void _dismissApp();
  void _act();
  // Whether a strip shows (else the banner takes no space).
  bool _showing() const { return !_band->isHidden(); }
  void refresh();

  State _state;
  std::function<void()> _onRecord;
  QTimer* _pollTimer;  // runs while the strip is on view
  ui::OnView* _onView;

  QWidget* _band;
  QWidget* _icon;
  QLabel* _text;
  ui::Button* _action;
  ui::IconButton* _close;
};
