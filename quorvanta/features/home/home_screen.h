#pragma once
// The home screen: the hub of the application. It lists the meetings (with the meetings kept only
// on this computer and the unsent recordings), shows the last list at once from a small cache,
// reloads while meetings are processed and when the window comes back to the front, and opens
// every other main screen.

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "api/models/account_profile.h"
#include "core/bound_task.h"
#include "features/home/home_drafts.h"
#include "features/home/home_folders.h"
#include "features/home/home_imports.h"
#include "features/home/home_selection.h"
#include "features/home/home_services.h"
#include "features/home/local_only.h"
#include "features/home/meeting_list_model.h"

class Api;
class FolderChipRow;
class HomeLinks;
class HomeMeetingList;
class Navigator;
class OneTimeSheets;
class QStackedWidget;
class RecordingSession;
class QTimer;
class QVBoxLayout;
namespace engine {
class MethodChannel;
}
namespace ui {
class AppBar;
class Button;
class IconButton;
class OnView;
class ProgressRing;
class RefreshArea;
}  // namespace ui

// The screen's state that its list and its bars read (the screen keeps its own bookkeeping beside
// it, privately). The drafts, the selection, the folders and the filter in it are what the
// screen's HomeDrafts, HomeSelection and HomeFolders hold.
struct HomeScreenState : MeetingListState {
  bool localOnly = false;
  bool showTasks = true;
  QList<qv::HomeTip> tips;
  qint64 tipSkip = 0;
};

class HomeScreen : public QWidget {
  Q_OBJECT
  friend class HomeScreenTestPeer;

 public:
  // The entries of the app bar's overflow menu.
  enum class MenuEntry { Teams, People, Stats, Settings };
  static constexpr std::chrono::milliseconds kRefreshEvery{8000};

  explicit HomeScreen(QStringList pendingLinks, HomeServices services = shippedHomeServices(),
                      QWidget* parent = nullptr);
  ~HomeScreen() override;

  // The links that came while the sign-in gate showed.
  const QStringList& pendingLinks() const;
  const HomeScreenState& state() const;
  // The screen's helpers: each owns its state and tells the screen when it changed.
  HomeDrafts& drafts() const { return *_drafts; }
  HomeImports& imports() const { return *_imports; }
  HomeLinks& links() const { return *_links; }
  LocalOnlyMove& localOnlyMove() const { return *_localOnlyMove; }
  HomeSelection& selection() const { return *_selection; }
  HomeFolders& folders() const { return *_folders; }
  // The rows on screen.
  const MeetingListModel& model() const { return *_model; }

  // Loads everything the list needs and applies it in one update; never fails. A silent load
  // leaves the error alone and shows nothing when it fails. An answer overtaken by a newer one
  // that was already applied is dropped.
  QCoro::Task<> load(bool silent = false);
  // The recorder for a meeting or a note to self; a silent reload follows when it closed with a value.
  QCoro::Task<> record();
  QCoro::Task<> recordSelf();

  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list's state with the screen's own bookkeeping.
  struct State : HomeScreenState {
    quint64 loadsStarted = 0;  // the number given to the latest load
    quint64 appliedLoad = 0;   // the number of the load whose answer shows
    QHash<int, QString> cardKeys;  // which card each card row shows (a new card gets a new widget)
    int failedLoads = 0;           // failed loads since the last good one (the backoff's step)
    bool retryWhenShown = false;   // the reload came due while the screen could not be seen
    bool bannerDue = false;        // the strip is made once the first frame is up
  };
  struct LoadAnswer;

 private:
  // ---- loading ----
  // The cache of the last list (home_screen_cache.cpp). Shows the cached list while nothing has
  // been loaded yet.
  void _showCachedList();
  // Writes the cache on a worker thread; _finishHomeCacheWrites() waits for the writes asked for.
  void _writeHomeCache(const QList<qv::MeetingSummary>& meetings, const QList<qv::Folder>& folders);
  static void _finishHomeCacheWrites();
  static QString _homeCacheFile();
  // The application went to the background or came back.
  void didChangeAppLifecycleState(Qt::ApplicationState state);
  void _apply(const LoadAnswer& answer);
  // A load failed: the unsent recordings are read from disk all the same, and shown with the
  // error (when `showError`) in one update; a reload follows.
  BoundTask<> _load(bool silent);
  BoundTask<> _applyLocalAfterFailure(quint64 number, bool showError);
  void _scheduleRetry();
  void _retryNow();
  void _manageRefresh();
  void _afterFirstFrame();

  // ---- navigation ----
  Navigator* _navigator() const;
  // The service client of the window's application context.
  Api& _api() const;
  // The recorder; a silent reload follows when it closed with a value, or always.
  BoundTask<> _openRecorder(bool selfMode, bool reloadAlways);
  // A screen on the navigator; a silent reload follows its close when `reload`. When it closes,
  // the keyboard comes back to `opener`, the control that opened it.
  BoundTask<> _push(std::function<QCoro::Task<>(Navigator*)> open, bool reload, QWidget* opener);
  BoundTask<> _recordFromBanner();
  BoundTask<> _openSearch();
  BoundTask<> _openAsk();
  BoundTask<> _openTasks();
  BoundTask<> _openSelf();
  // The app bar's menu: the chosen entry's screen on the navigator; the keyboard then comes back
  // to the menu button.
  BoundTask<> _openMenu(MenuEntry entry);
  // A tap on a row of the list.
  BoundTask<> _openRow(int row);

  // ---- cards ----
  std::optional<qv::HomeTip> _tipAt(qint64 index) const;
  void _nextTip();
  BoundTask<> _openTip();
  void _dismissSignInNudge();
  BoundTask<> _signInFromCard();

  // ---- rows ----
  BoundTask<> _acceptFolderSuggestion(qv::MeetingSummary meeting);
  BoundTask<> _dismissFolderSuggestion(qv::MeetingSummary meeting);

  // ---- widgets (home_screen_layout.cpp) ----
  void _build();
  void _buildBars();
  void _buildFloatingButtons();
  void _placeFloatingButtons();
  void _placeChips();
  void _syncBanner();
  void _rebuildRows();
  QWidget* _rowWidget(const HomeRow& row);

  State _state;
  HomeServices _services;
  // The app's recording session: the recordings the start's recovery is still saving.
  std::shared_ptr<RecordingSession> _recording;
  HomeDrafts* _drafts = nullptr;
  HomeImports* _imports = nullptr;
  LocalOnlyMove* _localOnlyMove = nullptr;
  HomeSelection* _selection = nullptr;
  HomeFolders* _folders = nullptr;
  HomeLinks* _links = nullptr;
  OneTimeSheets* _sheets = nullptr;
  std::unique_ptr<QObject> _refreshTimer;  // runs only while a meeting processes and the list is on view
  ui::OnView* _onView = nullptr;
  QTimer* _retryTimer = nullptr;  // the reload after a failed load
  std::unique_ptr<engine::MethodChannel> _shareChannel;

  // widgets
  ui::AppBar* _bar = nullptr;
  ui::IconButton* _searchAction = nullptr;
  ui::IconButton* _askAction = nullptr;
  ui::IconButton* _tasksAction = nullptr;
  ui::AppBar* _selectionBar = nullptr;
  ui::IconButton* _exportAction = nullptr;
  ui::ProgressRing* _exportRing = nullptr;
  QVBoxLayout* _bannerSlot = nullptr;
  QPointer<QWidget> _banner;
  QStackedWidget* _bodyStack = nullptr;
  QWidget* _spinnerPage = nullptr;
  FolderChipRow* _chips = nullptr;
  QWidget* _chipsFrame = nullptr;  // shows the part of the chip row's list row that is in view
  QPointer<QWidget> _chipsSlot;    // the list row's empty widget that the chip row covers
  ui::RefreshArea* _refreshArea = nullptr;
  HomeMeetingList* _list = nullptr;
  MeetingListModel* _model = nullptr;
  QWidget* _fabs = nullptr;
  ui::IconButton* _importButton = nullptr;
  ui::ProgressRing* _importRing = nullptr;
  ui::Button* _recordButton = nullptr;
  ui::IconButton* _selfButton = nullptr;
};
