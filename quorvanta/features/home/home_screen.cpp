#include "features/home/home_screen.h"

#include <QApplication>
#include <QScopeGuard>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "api/api.h"
#include "core/async.h"
#include "engine/method_channel.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/home_drafts.h"
#include "features/home/home_services.h"
#include "features/meeting/ask/ask_screen.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/detail/local_detail_screen.h"
#include "features/people/people_screen.h"
#include "features/recording/recording_screen.h"
#include "features/self/self_screen.h"
#include "features/insights/search_screen.h"
#include "features/settings/settings_screen.h"
#include "features/insights/stats_screen.h"
#include "features/tasks/tasks_screen.h"
#include "features/teams/teams_screen.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "platform/channels.h"
#include "platform/credential_store.h"
#include "platform/deep_links.h"
#include "store/local_store.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "ui/kit.h"
#include "ui/navigator.h"
#include "ui/on_view.h"

namespace {

TickSource g_tickSource;

// The reload after a failed load: 5 s, then twice as long each time, at most 5 min apart.
using Backoff = std::pair<std::chrono::milliseconds, std::chrono::milliseconds>;
constexpr Backoff kRetryBackoff{std::chrono::seconds(5), std::chrono::minutes(5)};
std::optional<Backoff> g_retryBackoff;

// A timer that the screen starts while it has a reason to tick and can be seen.
std::unique_ptr<QObject> realTick(std::chrono::milliseconds every, std::function<void()> tick) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(every);
  QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
  return timer;
}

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
  } catch (const ApiException&) { out.error = std::current_exception(); } catch (const JsonTypeError&) {
    out.error = std::current_exception();
  }
  co_return out;
}

bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

bool anyProcessing(const std::optional<QList<QJsonObject>>& meetings) {
  if (!meetings) return false;
  return std::any_of(meetings->begin(), meetings->end(), [](const QJsonObject& m) {
    return m.value(QStringLiteral("status")).toString() == QLatin1String("processing");
  });
}

QCoro::Task<> sendPreferredLanguage(QString language) {
  try {
    AccountUpdate update;
    update.preferredLanguage = language;
    co_await Api::instance().updateMe(update);
  } catch (const ApiException&) {
    // The language question asks again; nothing to tell the user.
  } catch (const JsonTypeError&) {}
}

}  // namespace

void setHomeTickSource(TickSource source) { g_tickSource = std::move(source); }

void setHomeRetryBackoff(std::optional<Backoff> backoff) { g_retryBackoff = backoff; }

struct HomeScreen::LoadAnswer {
  QList<MeetingSummary> summaries;  // the list as read
  QList<QJsonObject> meetings;      // the same entries as sent, as the list keeps them
  QStringList drafts;
  QMap<QString, QString> draftRefusals;
  QList<Folder> folders;
  std::optional<AccountProfile> account;
  QList<QJsonObject> localMeetings;
  std::optional<QJsonObject> apiTip;
  QList<QJsonObject> tips;
  qint64 tipSkip = 0;
  bool showTasks = true;
  bool showSignInNudge = false;
};

// ---- start and end -------------------------------------------------------------------------

HomeScreen::HomeScreen(QStringList pendingLinks, QWidget* parent)
    : QWidget(parent), _pendingLinks(std::move(pendingLinks)) {
  _build();
  refresh();

  // 1. The application's lifecycle.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &HomeScreen::didChangeAppLifecycleState);
  // The cards take their colours when they are made: a new theme makes them anew.
  connect(ui::Theme::instance(), &ui::Theme::changed, this, [this] {
    _cardKeys.clear();
    refresh();
  });
  // 2. The cached list, once the constructor has returned.
  QMetaObject::invokeMethod(this, &HomeScreen::_showCachedList, Qt::QueuedConnection);
  // 3. The first load.
  spawn(_load());
  // 4. The reload while meetings are processed.
  const TickSource source = g_tickSource ? g_tickSource : TickSource(realTick);
  _refreshTimer = source(kRefreshEvery, [self = QPointer(this)] {
    if (self && anyProcessing(self->_s.meetings)) spawn(self->_load(true));
  });
  _onView = new ui::OnView(this, [this] { _manageRefresh(); });
  // The reload after a failed load.
  _retryTimer = new QTimer(this);
  _retryTimer->setSingleShot(true);
  connect(_retryTimer, &QTimer::timeout, this, &HomeScreen::_retryNow);
  // 5. Links that arrive from now on.
  _linkSubscription = connect(DeepLinks::instance(), &DeepLinks::linkReceived, this,
                              [this](const QString& link) { homeServices().onLink(this, link); });
  // 6. The link that started the program, or the links that came while the gate showed.
  if (_pendingLinks.isEmpty()) {
    spawn([](QPointer<HomeScreen> self) -> QCoro::Task<> {
      const std::optional<QString> link = co_await DeepLinks::instance()->initialLink();
      if (!mounted(self) || !link) co_return;
      homeServices().onLink(self, *link);
    }(this));
  }
  // 7. Files shared into the application.
  if (engine::BinaryMessenger* messenger = appMessenger()) {
    _shareChannel = std::make_unique<engine::MethodChannel>(messenger, "quorvanta/share");
    _shareChannel->SetMethodCallHandler(
        [self = QPointer(this)](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          if (call.method == "sharedChanged" && self) spawn(homeServices().onSharedFiles(self));
          result->Success();
        });
  }
  // 8 to 13 after the first frame.
  QTimer::singleShot(0, this, &HomeScreen::_afterFirstFrame);
}

HomeScreen::~HomeScreen() {
  _refreshTimer.reset();
  disconnect(_linkSubscription);
  if (_shareChannel) _shareChannel->SetMethodCallHandler(nullptr);
}

void HomeScreen::_afterFirstFrame() {
  // The strip (its update check and program list) waits for the first frame.
  _bannerDue = true;
  _syncBanner();
  HomeServices& services = homeServices();
  if (!_pendingLinks.isEmpty()) services.drainQueuedLinks(this);
  spawn(services.onSharedFiles(this));
  services.initPushTaps(this);
  spawn([](QPointer<HomeScreen> self) -> QCoro::Task<> {
    const std::optional<QString> payload = co_await homeServices().notifierLaunchPayload();
    if (!mounted(self) || !payload || payload->isEmpty()) co_return;
    homeServices().routePush(self, QJsonObject{{QStringLiteral("route"), *payload}});
  }(this));
  spawn(services.resumePendingImports(this));
  spawn(services.reportOrphanedRecording(this));
  services.initQuickActions(this);
}

void HomeScreen::didChangeAppLifecycleState(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive) spawn(_load(true));
}

// ---- loading -------------------------------------------------------------------------------

QCoro::Task<> HomeScreen::_load(bool silent) {
  QPointer self = this;
  const quint64 number = ++_loadsStarted;
  if (!silent) {
    _s.loadError.reset();
    refresh();
  }
  LoadAnswer answer;
  bool failed = false;
  try {
    co_await Api::instance().init();
    if (!mounted(self)) co_return;
    HomeServices& services = homeServices();
    auto meetingsTask = caught(Api::instance().listMeetings());
    auto draftsTask = caught(services.pendingDrafts());
    auto foldersTask = caught(Api::instance().listFolders());
    auto accountTask = caught(Api::instance().getMe());

    Caught<QList<MeetingSummary>> meetings = co_await std::move(meetingsTask);
    // The list's tips belong to this answer: read them before another list can replace them.
    answer.apiTip = Api::instance().tip;
    answer.tips = Api::instance().tips;
    Caught<QStringList> drafts = co_await std::move(draftsTask);
    Caught<QList<Folder>> folders = co_await std::move(foldersTask);
    Caught<AccountProfile> account = co_await std::move(accountTask);
    if (!mounted(self)) co_return;
    if (meetings.error) std::rethrow_exception(meetings.error);
    if (drafts.error) std::rethrow_exception(drafts.error);
    answer.summaries = *meetings.value;
    for (const MeetingSummary& meeting : answer.summaries) answer.meetings << meeting.raw;
    answer.drafts = *drafts.value;
    answer.draftRefusals = draftRefusals(answer.drafts);
    answer.folders = folders.value.value_or(_s.folders);
    answer.account = account.value;
    answer.localMeetings = co_await LocalStore::instance().listAsync();
    if (!mounted(self)) co_return;

    if (number < _appliedLoad) co_return;  // a newer answer shows already
    _startPrompts(answer.account, answer.meetings.isEmpty() && answer.drafts.isEmpty());

    answer.showTasks = prefs::showTasks.get();
    answer.tipSkip = prefs::tipSkip.get();
    answer.showSignInNudge = !answer.meetings.isEmpty() && answer.account && !answer.account->authProvider &&
                             !prefs::signinNudgeDismissed.get();
  } catch (const ApiException&) { failed = true; } catch (const JsonTypeError&) {
    failed = true;
  } catch (const CredentialStoreError&) { failed = true; }

  if (failed) {
    if (!mounted(self) || number < _appliedLoad) co_return;  // a newer answer shows already
    co_await _applyLocalAfterFailure(number, !silent);
    co_return;
  }
  _apply(answer);
  _appliedLoad = number;
  _failedLoads = 0;
  _retryTimer->stop();
  _retryWhenShown = false;

  HomeServices& services = homeServices();
  _writeHomeCache(answer.meetings, answer.folders);
  if (!answer.drafts.isEmpty()) services.autoRetryDrafts(this, answer.drafts);
  services.syncNudges(int(answer.meetings.size() + answer.drafts.size()));
  services.syncCalendarReminders();
  services.widgetPromoMaybeShow(this, int(answer.meetings.size()));
  if (_s.localOnly) services.moveReadyMeetingsToPhone(this, answer.summaries);
}

QCoro::Task<> HomeScreen::_applyLocalAfterFailure(quint64 number, bool showError) {
  QPointer self = this;
  // Listing the drafts and the local meetings skips what cannot be read.
  const std::optional<QStringList> drafts = co_await homeServices().pendingDrafts();
  if (!mounted(self)) co_return;
  std::optional<QList<QJsonObject>> local;
  if (drafts && number >= _appliedLoad) {
    local = co_await LocalStore::instance().listAsync();
    if (!mounted(self)) co_return;
  }
  // The error, the drafts and the local meetings show together.
  if (showError && number >= _appliedLoad) _s.loadError = l10n(this)->couldNotReachServer();
  if (drafts && number >= _appliedLoad) {
    _s.drafts = *drafts;
    _s.draftRefusals = draftRefusals(*drafts);
    if (local) _s.localMeetings = std::move(*local);
  }
  refresh();
  if (number > _appliedLoad) _scheduleRetry();
}

void HomeScreen::_scheduleRetry() {
  if (_retryTimer->isActive() || _retryWhenShown) return;
  const auto [first, most] = g_retryBackoff.value_or(kRetryBackoff);
  const int doublings = std::min(_failedLoads, 16);
  ++_failedLoads;
  _retryTimer->start(std::min(std::chrono::milliseconds(first.count() << doublings), most));
}

void HomeScreen::_retryNow() {
  // Nobody sees the list now: the reload waits until the screen shows again.
  if (!isVisible() || window()->isMinimized()) {
    _retryWhenShown = true;
    return;
  }
  spawn(_load(true));
}

void HomeScreen::_manageRefresh() {
  // Only while a meeting is processing and someone can see the list.
  auto* timer = qobject_cast<QTimer*>(_refreshTimer.get());
  if (!timer || !_onView) return;
  const bool wanted = anyProcessing(_s.meetings) && _onView->isOnView();
  if (wanted && !timer->isActive())
    timer->start();
  else if (!wanted && timer->isActive())
    timer->stop();
}

void HomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!std::exchange(_retryWhenShown, false)) return;
  spawn(_load(true));
}

void HomeScreen::_apply(const LoadAnswer& answer) {
  _s.meetings = answer.meetings;
  _s.drafts = answer.drafts;
  _s.draftRefusals = answer.draftRefusals;
  _s.folders = answer.folders;
  _s.localMeetings = answer.localMeetings;
  if (answer.account) _s.localOnly = answer.account->localOnlyMeetings;
  _s.tips = answer.tips;
  _s.tipSkip = answer.tipSkip;
  _s.tip = _tipAt(answer.tipSkip);
  if (!_s.tip) _s.tip = answer.apiTip;
  _s.loadedAt = QDateTime::currentDateTimeUtc();
  _s.showTasks = answer.showTasks;
  _s.showSignInNudge = answer.showSignInNudge;
  refresh();
}

void HomeScreen::_startPrompts(const std::optional<AccountProfile>& account, bool firstRun) {
  const bool askLanguage = account && !account->preferredLanguage;
  if (_promptsRunning || (!askLanguage && !firstRun && !account)) return;
  // One chain of prompts at a time: overlapping loads never start a second one.
  _promptsRunning = true;
  spawn([](QPointer<HomeScreen> self, bool askLanguage) -> QCoro::Task<> {
    const auto done = qScopeGuard([&self] {
      if (self) self->_promptsRunning = false;
    });
    if (askLanguage) {
      const QString language = preferredLanguage();
      spawn(sendPreferredLanguage(language));
      HomeScreen* screen = self;
      co_await homeServices().askLanguageOnce(screen, language);
    }
    if (HomeScreen* screen = self) co_await homeServices().showPrivacyNoteOnce(screen);
  }(this, askLanguage));
}

// ---- navigation ----------------------------------------------------------------------------

QCoro::Task<bool> recordFromHome(Navigator* navigator, bool selfMode) {
  RecordingScreenOptions options;
  options.selfMode = selfMode;
  const RecordingOutcome outcome = co_await openRecordingScreen(navigator, std::move(options));
  co_return outcome != RecordingOutcome::NoValue;
}

Navigator* HomeScreen::_navigator() const { return Navigator::of(this); }

QCoro::Task<> HomeScreen::_openRecorder(bool selfMode, bool reloadAlways) {
  QPointer self = this;
  Navigator* navigator = _navigator();
  if (!navigator) co_return;
  const bool withValue = co_await recordFromHome(navigator, selfMode);
  if (mounted(self) && (withValue || reloadAlways)) co_await _load(true);
}

QCoro::Task<> HomeScreen::_push(std::function<QCoro::Task<>(Navigator*)> open, bool reload) {
  QPointer self = this;
  Navigator* navigator = _navigator();
  if (!navigator) co_return;
  co_await open(navigator);
  if (reload && mounted(self)) co_await _load(true);
}

QCoro::Task<> HomeScreen::_record() { return _openRecorder(false, false); }
QCoro::Task<> HomeScreen::_recordSelf() { return _openRecorder(true, false); }
QCoro::Task<> HomeScreen::_recordFromBanner() { return _openRecorder(false, true); }
QCoro::Task<> HomeScreen::_openSearch() { return _push(openSearchScreen, false); }
QCoro::Task<> HomeScreen::_openAsk() { return _push(openAskScreen, false); }
QCoro::Task<> HomeScreen::_openTasks() { return _push(openTasksScreen, false); }
QCoro::Task<> HomeScreen::_openSelf() { return _push(openSelfScreen, true); }

QCoro::Task<> HomeScreen::_openMenu(QString value) {
  if (value == QLatin1String("people")) return _push(openPeopleScreen, true);
  if (value == QLatin1String("teams")) return _push(openTeamsScreen, true);
  if (value == QLatin1String("settings")) return _push(openSettingsScreen, true);
  return _push(openStatsScreen, true);
}

QCoro::Task<> HomeScreen::_openRow(int index) {
  QPointer self = this;
  const HomeRow* found = _model->rowAt(index);
  if (!found) co_return;
  const HomeRow row = *found;  // the model changes while the row's screen is open
  Navigator* navigator = _navigator();
  if (row.kind == HomeRowKind::LocalMeeting) {
    if (!navigator) co_return;
    co_await openLocalDetailScreen(navigator, row.entry);
    if (!mounted(self)) co_return;
    QList<QJsonObject> local = co_await LocalStore::instance().listAsync();
    if (!mounted(self)) co_return;
    _s.localMeetings = std::move(local);
    refresh();
    co_return;
  }
  if (row.kind == HomeRowKind::Draft) {
    co_await homeServices().retryDraft(this, row.id);
    co_return;
  }
  if (row.kind != HomeRowKind::Meeting) co_return;
  if (!_s.selected.isEmpty()) {
    _toggleSelected(row.id);
    co_return;
  }
  if (row.entry.value(QStringLiteral("status")).toString() == QLatin1String("error")) {
    bool retried = true;
    try {
      co_await Api::instance().retryMeeting(row.id);
    } catch (const ApiException&) { retried = false; } catch (const JsonTypeError&) {
      retried = false;
    }
    if (!mounted(self)) co_return;
    if (!retried) ui::showMessage(this, l10n(this)->couldNotRetry());
    co_await _load(true);
    co_return;
  }
  if (!navigator) co_return;
  co_await openDetailScreen(navigator, row.id);
  if (mounted(self)) co_await _load(true);
}

// ---- cards ---------------------------------------------------------------------------------

std::optional<QJsonObject> HomeScreen::_tipAt(qint64 index) const {
  const qint64 n = _s.tips.size();
  if (n == 0) return std::nullopt;
  return _s.tips[((index % n) + n) % n];
}

void HomeScreen::_nextTip() {
  const qint64 next = _s.tipSkip + 1;
  _s.tipSkip = next;
  if (auto tip = _tipAt(next)) _s.tip = tip;
  refresh();
  prefs::tipSkip.set(next);
  Prefs::sync();
}

QCoro::Task<> HomeScreen::_openTip() {
  if (!_s.tip) co_return;
  const QString route = _s.tip->value(QStringLiteral("route")).toString();
  if (!route.isEmpty()) homeServices().routePush(this, QJsonObject{{QStringLiteral("route"), route}});
}

void HomeScreen::_dismissSignInNudge() {
  _s.showSignInNudge = false;
  refresh();
  prefs::signinNudgeDismissed.set(true);
  Prefs::sync();
}

QCoro::Task<> HomeScreen::_signInFromCard() {
  QPointer self = this;
  const std::optional<QString> reason = l10n(this)->signInReasonAccount();
  const bool signedIn = co_await showSignInSheet(this, reason);
  if (!mounted(self)) co_return;
  if (signedIn) _dismissSignInNudge();
  co_await _load(true);
}

// ---- rows ----------------------------------------------------------------------------------

QCoro::Task<> HomeScreen::_acceptFolderSuggestion(QJsonObject entry) {
  QPointer self = this;
  const QJsonValue suggested = entry.value(QStringLiteral("folder_suggested"));
  if (absent(suggested) || !_s.meetings) co_return;
  const QString id = idText(entry.value(QStringLiteral("id")));
  for (QJsonObject& m : *_s.meetings) {
    if (idText(m.value(QStringLiteral("id"))) != id) continue;
    m.insert(QStringLiteral("folder_id"), suggested);
    m.remove(QStringLiteral("folder_suggested"));
  }
  refresh();
  bool moved = true;
  try {
    const std::optional<QString> folderId = idText(suggested);
    co_await Api::instance().moveMeeting(id, folderId);
  } catch (const ApiException&) { moved = false; } catch (const JsonTypeError&) {
    moved = false;
  }
  if (moved || !mounted(self)) co_return;
  ui::showMessage(this, l10n(this)->couldNotFileIt());
  co_await _load(true);
}

QCoro::Task<> HomeScreen::_dismissFolderSuggestion(QJsonObject entry) {
  if (!_s.meetings) co_return;
  const QString id = idText(entry.value(QStringLiteral("id")));
  for (QJsonObject& m : *_s.meetings)
    if (idText(m.value(QStringLiteral("id"))) == id) m.remove(QStringLiteral("folder_suggested"));
  refresh();
  try {
    co_await Api::instance().dismissFolderSuggestion(id);
  } catch (const ApiException&) {
    // The suggestion comes back with the next load, if the service still makes it.
  } catch (const JsonTypeError&) {}
}

void HomeScreen::_toggleSelected(const QString& id) {
  if (_s.selected.remove(id)) {
    _s.selectionOrder.removeAll(id);
  } else {
    _s.selected.insert(id);
    _s.selectionOrder.append(id);
  }
  refresh();
}

void HomeScreen::_clearSelection() {
  _s.selected.clear();
  _s.selectionOrder.clear();
  refresh();
}

void HomeScreen::_addToSelection(const QStringList& ids) {
  for (const QString& id : ids) {
    if (_s.selected.contains(id)) continue;
    _s.selected.insert(id);
    _s.selectionOrder.append(id);
  }
  refresh();
}

void HomeScreen::_setExporting(bool exporting) {
  _s.exporting = exporting;
  refresh();
}

void HomeScreen::_setFolders(QList<Folder> folders) {
  _s.folders = std::move(folders);
  refresh();
}

void HomeScreen::setFilter(ListFilter filter) {
  _s.filter = std::move(filter);
  refresh();
}
