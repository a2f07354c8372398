#include "features/home/home_screen.h"

#include <QApplication>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "api/api.h"
#include "api/uploads_in_flight.h"
#include "core/async.h"
#include "core/bound_call.h"
#include "core/bound_task.h"
#include "engine/method_channel.h"
#include "features/app_context.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/home_links.h"
#include "features/home/one_time_sheets.h"
#include "features/insights/search_screen.h"
#include "features/insights/stats_screen.h"
#include "features/meeting/ask/ask_screen.h"
#include "features/people/people_screen.h"
#include "features/recording/recording_screen.h"
#include "features/routes.h"
#include "features/self/self_screen.h"
#include "features/settings/settings_screen.h"
#include "features/tasks/tasks_screen.h"
#include "features/teams/teams_screen.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/credential_store.h"
#include "store/local_store.h"
#include "store/pref_keys.h"
#include "store/unsent_recordings.h"
#include "ui/kit.h"
#include "ui/navigator.h"
#include "ui/on_view.h"
#include "ui/theme_change.h"

namespace {

// The value or the error of a task, so that requests started together are all awaited.
template <typename T>
struct Caught {
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<Caught<T>> caught(QCoro::Task<T> task) {
  Caught<T> out;
  try {
    out.value = co_await std::move(task);
  } catch (const ApiError&) { out.error = std::current_exception(); }
  co_return out;
}

bool anyProcessing(const std::optional<QList<qv::MeetingSummary>>& meetings) {
  if (!meetings) return false;
  return std::any_of(meetings->begin(), meetings->end(),
                     [](const qv::MeetingSummary& m) { return m.status == qv::MeetingStatus::Processing; });
}

}  // namespace

struct HomeScreen::LoadAnswer {
  QList<qv::MeetingSummary> meetings;
  DraftListing drafts;
  QMap<QString, QString> draftRefusals;
  QMap<QString, QString> draftOwners;
  QList<qv::Folder> folders;
  std::optional<qv::AccountProfile> account;
  QList<qv::MeetingSummary> localMeetings;
  std::optional<qv::HomeTip> apiTip;
  QList<qv::HomeTip> tips;
  qint64 tipSkip = 0;
  bool showTasks = true;
  bool showSignInNudge = false;
};

// ---- start and end -------------------------------------------------------------------------

HomeScreen::HomeScreen(QStringList pendingLinks, HomeServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _recording(AppContext::of(this).recording) {
  // The helpers own the drafts, the imports, the local-only move, the selection, the folders, the
  // links and the one-time sheets; the screen shows what they hold whenever they change.
  const auto reload = [this] { return load(true); };
  _links = new HomeLinks(this, std::move(pendingLinks), reload);
  _sheets = new OneTimeSheets(this, _services.sheets);
  HomeImports::Services imports;
  imports.pickFiles = _services.pickAudioFiles;
  imports.reload = reload;
  imports.closePagesAbove = [this] { closePagesAbove(this); };
  _imports = new HomeImports(this, std::move(imports));
  HomeDrafts::Services drafts;
  drafts.pending = _services.pendingDrafts;
  drafts.reload = reload;
  drafts.importing = [this] { return _imports->importing(); };
  _drafts = new HomeDrafts(this, std::move(drafts));
  _localOnlyMove = new LocalOnlyMove(this);
  _selection = new HomeSelection(this, reload);
  _folders = new HomeFolders(this, reload);
  connect(_drafts, &HomeDrafts::changed, this, &HomeScreen::refresh);
  connect(_selection, &HomeSelection::changed, this, &HomeScreen::refresh);
  connect(_folders, &HomeFolders::changed, this, &HomeScreen::refresh);
  // A recording that the start's recovery is still saving shows as being saved; once saved it is a
  // draft, listed and sent by itself at once.
  connect(&_recording->recoveries(), &RecoveriesInFlight::changed, this, &HomeScreen::refresh);
  connect(&_recording->recoveries(), &RecoveriesInFlight::saved, this, [this] { spawn(load(true)); });
  connect(_imports, &HomeImports::changed, this, &HomeScreen::refresh);
  connect(_localOnlyMove, &LocalOnlyMove::moved, this, [this](const QList<qv::MeetingSummary>& local) {
    // The moved meetings show from this computer now.
    _state.localMeetings = local;
    if (_state.meetings) {
      QSet<QString> purged;
      for (const qv::MeetingSummary& record : local)
        if (record.purged) purged.insert(record.id);
      _state.meetings->removeIf([&](const qv::MeetingSummary& m) { return purged.contains(m.id); });
    }
    refresh();
  });
  _build();
  refresh();

  // 1. The application's lifecycle.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &HomeScreen::didChangeAppLifecycleState);
  // The cards take their colours when they are made: a new theme makes them anew.
  ui::onThemeChange(this, [this] {
    _state.cardKeys.clear();
    refresh();
  });
  // 2. The cached list, once the constructor has returned.
  QMetaObject::invokeMethod(this, &HomeScreen::_showCachedList, Qt::QueuedConnection);
  // 3. The first load.
  spawn(load());
  // 4. The reload while meetings are processed.
  const TickSource source = _services.tickSource ? _services.tickSource : TickSource(timerTick);
  _refreshTimer = source(kRefreshEvery, boundTo(this, [this] {
    if (anyProcessing(_state.meetings)) spawn(load(true));
  }));
  _onView = new ui::OnView(this, [this] { _manageRefresh(); });
  // The reload after a failed load.
  _retryTimer = new QTimer(this);
  _retryTimer->setSingleShot(true);
  connect(_retryTimer, &QTimer::timeout, this, &HomeScreen::_retryNow);
  // The list is read again when an upload of a draft ends, also one the recording page left running.
  connect(&_recording->uploads(), &UploadsInFlight::ended, this, [this] { spawn(load(true)); });
  // 5. Links that arrive from now on. 6. The link that started the program, unless links came
  // while the gate showed.
  _links->listen();
  // 7. Files shared into the application.
  if (engine::BinaryMessenger* messenger = appMessenger()) {
    _shareChannel = std::make_unique<engine::MethodChannel>(messenger, "quorvanta/share");
    _shareChannel->SetMethodCallHandler(
        [takeShared = boundTo(this, [this] { spawn(_imports->takeSharedFiles()); })](
            const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          if (call.method == "sharedChanged") takeShared();
          result->Success();
        });
  }
  // 8 to 13 after the first frame.
  QTimer::singleShot(0, this, &HomeScreen::_afterFirstFrame);
}

const QStringList& HomeScreen::pendingLinks() const { return _links->queued(); }
const HomeScreenState& HomeScreen::state() const { return _state; }

HomeScreen::~HomeScreen() {
  _refreshTimer.reset();
  if (_shareChannel) _shareChannel->SetMethodCallHandler(nullptr);
}

void HomeScreen::_afterFirstFrame() {
  // The strip (its update check and program list) waits for the first frame.
  _state.bannerDue = true;
  _syncBanner();
  _links->start();
  spawn(_imports->takeSharedFiles());
  spawn(_imports->resumePending());
  _sheets->reportOrphan();
}

void HomeScreen::didChangeAppLifecycleState(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive) spawn(load(true));
}

// ---- loading -------------------------------------------------------------------------------

QCoro::Task<> HomeScreen::load(bool silent) { return _load(silent); }

BoundTask<> HomeScreen::_load(bool silent) {
  const quint64 number = ++_state.loadsStarted;
  if (!silent) {
    _state.loadError.reset();
    refresh();
  }
  LoadAnswer answer;
  bool failed = false;
  try {
    co_await _api().session().init();
    auto meetingsTask = caught(_api().meetings().listMeetingsWithTips());
    auto draftsTask = caught(_drafts->pending());
    auto foldersTask = caught(_api().folders().listFolders());
    auto accountTask = caught(_api().account().getMe());

    Caught<MeetingList> meetings = co_await std::move(meetingsTask);
    Caught<DraftListing> drafts = co_await std::move(draftsTask);
    Caught<QList<qv::Folder>> folders = co_await std::move(foldersTask);
    Caught<qv::AccountProfile> account = co_await std::move(accountTask);
    if (meetings.error) std::rethrow_exception(meetings.error);
    if (drafts.error) std::rethrow_exception(drafts.error);
    answer.meetings = std::move(meetings.value->meetings);
    answer.apiTip = std::move(meetings.value->tip);
    answer.tips = std::move(meetings.value->tips);
    answer.drafts = *drafts.value;
    answer.draftRefusals = draftRefusals(answer.drafts.drafts);
    answer.folders = folders.value.value_or(_folders->list());
    answer.account = account.value;
    // A draft from before recordings named their account belongs to the first account that lists it.
    if (answer.account && answer.account->email && answer.account->userId)
      claimRecordings(answer.drafts.drafts, RecordingOwner{*answer.account->userId, *answer.account->email});
    answer.draftOwners = draftsOfOtherAccounts(answer.drafts.drafts, currentSender(_api().session()));
    answer.localMeetings = localSummaries(co_await AppContext::of(this).localStore->listAsync());

    if (number < _state.appliedLoad) co_return;  // a newer answer shows already
    _sheets->loaded(answer.account, answer.meetings.isEmpty() && answer.drafts.drafts.isEmpty());

    answer.showTasks = prefs::showTasks.get();
    answer.tipSkip = prefs::tipSkip.get();
    answer.showSignInNudge = !answer.meetings.isEmpty() && answer.account && !answer.account->authProvider &&
                             !prefs::signinNudgeDismissed.get();
  } catch (const ApiError&) { failed = true; } catch (const CredentialStoreError&) {
    failed = true;
  }

  if (failed) {
    if (number < _state.appliedLoad) co_return;  // a newer answer shows already
    co_await _applyLocalAfterFailure(number, !silent);
    co_return;
  }
  _apply(answer);
  _state.appliedLoad = number;
  _state.failedLoads = 0;
  _retryTimer->stop();
  _state.retryWhenShown = false;

  _writeHomeCache(answer.meetings, answer.folders);
  // The drafts listed now: a reading that began after this load's may stand instead of its own.
  const QStringList drafts = _drafts->drafts();
  if (!drafts.isEmpty()) _services.autoRetryDrafts(_drafts, drafts);
  Notifications& notifications = *AppContext::of(this).notifications;
  spawn(syncNudges(notifications, int(answer.meetings.size() + drafts.size())));
  spawn(syncCalendarReminders(_api(), notifications));
  _sheets->listed(int(answer.meetings.size()));
  if (_state.localOnly) spawn(_localOnlyMove->move(answer.meetings));
}

BoundTask<> HomeScreen::_applyLocalAfterFailure(quint64 number, bool showError) {
  // Listing the drafts and the local meetings skips what cannot be read.
  const std::optional<DraftListing> drafts = co_await _drafts->pending();
  std::optional<QList<qv::MeetingSummary>> local;
  if (drafts && number >= _state.appliedLoad) {
    local = localSummaries(co_await AppContext::of(this).localStore->listAsync());
  }
  // The error, the drafts and the local meetings show together.
  if (showError && number >= _state.appliedLoad) _state.loadError = l10n(this)->couldNotReachServer();
  if (drafts && number >= _state.appliedLoad) {
    const QSignalBlocker together(_drafts);  // shown below, with the rest
    _drafts->setListed(*drafts, draftRefusals(drafts->drafts),
                       draftsOfOtherAccounts(drafts->drafts, currentSender(_api().session())));
    if (local) _state.localMeetings = std::move(*local);
  }
  refresh();
  if (number > _state.appliedLoad) _scheduleRetry();
}

void HomeScreen::_scheduleRetry() {
  if (_retryTimer->isActive() || _state.retryWhenShown) return;
  const auto [first, most] = _services.retryBackoff;
  const int doublings = std::min(_state.failedLoads, 16);
  ++_state.failedLoads;
  _retryTimer->start(std::min(std::chrono::milliseconds(first.count() << doublings), most));
}

void HomeScreen::_retryNow() {
  // Nobody sees the list now: the reload waits until the screen shows again.
  if (!isVisible() || window()->isMinimized()) {
    _state.retryWhenShown = true;
    return;
  }
  spawn(load(true));
}

void HomeScreen::_manageRefresh() {
  // Only while a meeting is processing and someone can see the list.
  auto* timer = qobject_cast<QTimer*>(_refreshTimer.get());
  if (!timer || !_onView) return;
  const bool wanted = anyProcessing(_state.meetings) && _onView->isOnView();
  if (wanted && !timer->isActive())
    timer->start();
  else if (!wanted && timer->isActive())
    timer->stop();
}

void HomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!std::exchange(_state.retryWhenShown, false)) return;
  spawn(load(true));
}

void HomeScreen::_apply(const LoadAnswer& answer) {
  _state.meetings = answer.meetings;
  {
    const QSignalBlocker together(_drafts);  // shown below, with the rest
    _drafts->setListed(answer.drafts, answer.draftRefusals, answer.draftOwners);
  }
  {
    const QSignalBlocker together(_folders);  // shown below, with the rest
    _folders->setList(answer.folders);
  }
  _state.localMeetings = answer.localMeetings;
  if (answer.account) _state.localOnly = answer.account->localOnlyMeetings;
  _state.tips = answer.tips;
  _state.tipSkip = answer.tipSkip;
  _state.tip = _tipAt(answer.tipSkip);
  if (!_state.tip) _state.tip = answer.apiTip;
  _state.loadedAt = QDateTime::currentDateTimeUtc();
  _state.showTasks = answer.showTasks;
  _state.showSignInNudge = answer.showSignInNudge;
  refresh();
}

// ---- navigation ----------------------------------------------------------------------------

Navigator* HomeScreen::_navigator() const { return Navigator::of(this); }

Api& HomeScreen::_api() const { return *AppContext::of(this).api; }

BoundTask<> HomeScreen::_openRecorder(bool selfMode, bool reloadAlways) {
  Navigator* navigator = _navigator();
  if (!navigator) co_return;
  const bool withValue = co_await recordFromHome(navigator, selfMode);
  if (withValue || reloadAlways) co_await _load(true);
}

BoundTask<> HomeScreen::_push(std::function<QCoro::Task<>(Navigator*)> open, bool reload, QWidget* opener) {
  QPointer<QWidget> from = opener;  // the opener may go while the page is open
  Navigator* navigator = _navigator();
  if (!navigator) co_return;
  co_await open(navigator);
  // The keyboard comes back to the control that opened the page, also when that control was
  // pressed without taking the keyboard; unless it went elsewhere meanwhile (a sheet over home).
  QWidget* focus = QApplication::focusWidget();
  if (from && from->isVisible() && (!focus || isAncestorOf(focus)) && !ui::Overlay::containing(focus))
    from->setFocus(Qt::OtherFocusReason);
  if (reload) co_await _load(true);
}

QCoro::Task<> HomeScreen::record() { return _openRecorder(false, false); }
QCoro::Task<> HomeScreen::recordSelf() { return _openRecorder(true, false); }
BoundTask<> HomeScreen::_recordFromBanner() { return _openRecorder(false, true); }
BoundTask<> HomeScreen::_openSearch() { return _push(openSearchScreen, false, _searchAction); }
BoundTask<> HomeScreen::_openAsk() { return _push(openAskScreen, false, _askAction); }
BoundTask<> HomeScreen::_openTasks() { return _push(openTasksScreen, false, _tasksAction); }
BoundTask<> HomeScreen::_openSelf() { return _push(openSelfScreen, true, _selfButton); }

BoundTask<> HomeScreen::_openMenu(MenuEntry entry) {
  // The keyboard comes back to the button that opened the menu.
  QWidget* menu = _bar->menuButton();
  switch (entry) {
    case MenuEntry::People: return _push(openPeopleScreen, true, menu);
    case MenuEntry::Teams: return _push(openTeamsScreen, true, menu);
    case MenuEntry::Settings: return _push(openSettingsScreen, true, menu);
    case MenuEntry::Stats: break;
  }
  return _push(openStatsScreen, true, menu);
}

BoundTask<> HomeScreen::_openRow(int index) {
  const HomeRow* found = _model->rowAt(index);
  if (!found) co_return;
  const HomeRow row = *found;  // the model changes while the row's screen is open
  Navigator* navigator = _navigator();
  if (const LocalMeetingRow* localRow = row.as<LocalMeetingRow>()) {
    if (!navigator) co_return;
    co_await Routes::of(this).openLocalMeeting(navigator, localRow->record.raw);
    const QList<QJsonObject> local = co_await AppContext::of(this).localStore->listAsync();
    _state.localMeetings = localSummaries(local);
    refresh();
    co_return;
  }
  if (row.kind() == HomeRowKind::Draft) {
    co_await _drafts->retry(row.id());
    co_return;
  }
  if (row.kind() == HomeRowKind::Unfinished) {
    co_await _drafts->settleUnfinished(row.id());
    co_return;
  }
  if (row.kind() != HomeRowKind::Meeting) co_return;
  if (!_selection->isEmpty()) {
    _selection->toggle(row.id());
    co_return;
  }
  if (std::get<MeetingRow>(row.data).meeting.status == qv::MeetingStatus::Error) {
    bool retried = true;
    try {
      co_await _api().meetings().retryMeeting(row.id());
    } catch (const ApiError&) { retried = false; }
    if (!retried) ui::showMessage(this, l10n(this)->couldNotRetry());
    co_await _load(true);
    co_return;
  }
  if (!navigator) co_return;
  co_await Routes::of(this).openMeeting(navigator, row.id(), std::nullopt);
  co_await _load(true);
}

// ---- cards ---------------------------------------------------------------------------------

std::optional<qv::HomeTip> HomeScreen::_tipAt(qint64 index) const {
  const qint64 n = _state.tips.size();
  if (n == 0) return std::nullopt;
  return _state.tips[((index % n) + n) % n];
}

void HomeScreen::_nextTip() {
  const qint64 next = _state.tipSkip + 1;
  _state.tipSkip = next;
  if (auto tip = _tipAt(next)) _state.tip = tip;
  refresh();
  prefs::tipSkip.set(next);
  Prefs::sync();
}

BoundTask<> HomeScreen::_openTip() {
  if (!_state.tip) co_return;
  if (!_state.tip->route.isEmpty()) co_await _links->route(RoutePayload{.route = routeFromName(_state.tip->route)});
}

void HomeScreen::_dismissSignInNudge() {
  _state.showSignInNudge = false;
  refresh();
  prefs::signinNudgeDismissed.set(true);
  Prefs::sync();
}

BoundTask<> HomeScreen::_signInFromCard() {
  const std::optional<QString> reason = l10n(this)->signInReasonAccount();
  const bool signedIn = co_await showSignInSheet(this, reason);
  if (signedIn) _dismissSignInNudge();
  co_await _load(true);
}

// ---- rows ----------------------------------------------------------------------------------

BoundTask<> HomeScreen::_acceptFolderSuggestion(qv::MeetingSummary meeting) {
  const std::optional<QString> suggested = meeting.folderSuggested;
  if (!suggested || !_state.meetings) co_return;
  const QString id = meeting.id;
  for (qv::MeetingSummary& m : *_state.meetings) {
    if (m.id != id) continue;
    m.folderId = suggested;
    m.folderSuggested.reset();
  }
  refresh();
  bool moved = true;
  try {
    co_await _api().meetings().moveMeeting(id, suggested);
  } catch (const ApiError&) { moved = false; }
  if (moved) co_return;
  ui::showMessage(this, l10n(this)->couldNotFileIt());
  co_await _load(true);
}

BoundTask<> HomeScreen::_dismissFolderSuggestion(qv::MeetingSummary meeting) {
  if (!_state.meetings) co_return;
  const QString id = meeting.id;
  for (qv::MeetingSummary& m : *_state.meetings)
    if (m.id == id) m.folderSuggested.reset();
  refresh();
  try {
    co_await _api().meetings().dismissFolderSuggestion(id);
  } catch (const ApiError&) {
    // The suggestion comes back with the next load, if the service still makes it.
  }
}
