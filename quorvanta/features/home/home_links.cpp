/*
 * Turns outside requests into pages opened from the home screen. Links pass through
 * parseDeepLink() and notification names through routePayloadOf(), so _open() and _route() choose
 * by plain values; shortcut launches go straight to _record(). listen() connects arriving links,
 * and start() comes later with the queued links, the taps and the shortcuts. The work runs in
 * spawned coroutines, and most paths end in the reload callback once the opened page has closed.
 * Push holds a single handler for the whole process, which start() replaces.
 */
#include "features/home/home_links.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <memory>

#include "api/api.h"
#include "api/errors.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "engine/method_channel.h"
#include "features/app_context.h"
#include "features/recording/recording_screen.h"
#include "features/routes.h"
#include "features/self/self_screen.h"
#include "features/tasks/tasks_screen.h"
#include "features/teams/team_detail_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/deep_links.h"
#include "platform/notifications.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/overlay.h"

namespace {

constexpr const char* kShortcutChannel = "quorvanta/quick_actions";

// The launcher shortcuts, by the type each is registered and launched under.
enum class QuickAction { RecordMeeting, TalkToSelf };
// One table serves both directions, so the type registered with a shortcut is the one its launch
// is matched against. A new action needs a row here, else quickActionType() gives an empty string
// for it.
constexpr std::pair<QuickAction, const char*> kQuickActionTypes[] = {{QuickAction::RecordMeeting, "record_meeting"},
                                                                     {QuickAction::TalkToSelf, "talk_to_self"}};

std::optional<QuickAction> quickActionOfType(const std::string& type) {
  for (const auto& [action, name] : kQuickActionTypes)
    if (type == name) return action;
  return std::nullopt;
}

std::string quickActionType(QuickAction action) {
  for (const auto& [known, name] : kQuickActionTypes)
    if (known == action) return name;
  return {};
}

bool plainToken(const QString& token) {
  // Compiled once and kept for later calls. The "+" makes an empty text fail.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return re.match(token).hasMatch();
}

// The dialog's text: the quoted title, then the length when the preview gives one.
QString addMeetingText(const AppLocalizations& t, const qv::SharePreview& preview) {
  // The title is isolated inside its quotes, so one written right to left does not reorder the
  // words around it.
  QString text = t.addMeetingBody(QStringLiteral("\"") + isolate(preview.title) + QStringLiteral("\""));
  if (preview.durationSec) text += QStringLiteral(" · ") + t.minutesShort(int(std::ceil(*preview.durationSec / 60)));
  return text;
}

QCoro::Task<> setShortcuts(QWidget* screen) {
  // The titles are read before the only co_await, so `screen` is not touched after the channel
  // call has begun to wait.
  const auto t = l10n(screen);
  const std::pair<std::string, QString> shortcuts[] = {
      {quickActionType(QuickAction::RecordMeeting), t->recordMeeting()},
      {quickActionType(QuickAction::TalkToSelf), t->talkToSelf()}};
  engine::EncodableList items;
  for (const auto& [type, title] : shortcuts)
    items.push_back(engine::EncodableMap{
        {engine::EncodableValue(std::string("type")), engine::EncodableValue(type)},
        {engine::EncodableValue(std::string("localizedTitle")), engine::EncodableValue(title.toStdString())}});
  co_await invokeMethod(kShortcutChannel, "setShortcutItems", engine::EncodableValue(std::move(items)));
}

struct PushHandler {
  // Held weakly: once the owner is destroyed this turns null and deliver() drops the message, so a
  // handler that captured the owner is not called after it.
  QPointer<QObject> owner;
  std::function<void(RoutePayload)> handler;
};

PushHandler& pushHandler() {
  static PushHandler handler;
  return handler;
}

}  // namespace

DeepLinkRequest parseDeepLink(const QString& link) {
  // Strict parsing makes a malformed link invalid instead of repairing it, and the request stays
  // None.
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("quorvanta")) return {};
  if (url.host() == QLatin1String("record")) {
    const bool self = QUrlQuery(url).queryItemValue(QStringLiteral("mode")) == QLatin1String("self");
    return {self ? DeepLinkRequest::Kind::RecordSelf : DeepLinkRequest::Kind::Record, {}};
  }
  if (url.host() == QLatin1String("share")) {
    // The first segment exactly as written: an escaped character is no part of a token.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) return {};
    if (!plainToken(segments.first())) return {DeepLinkRequest::Kind::BadShare, {}};
    return {DeepLinkRequest::Kind::Share, segments.first()};
  }
  return {};
}

RoutePayload::Route routeFromName(const QString& name) {
  if (name == QLatin1String("record")) return RoutePayload::Route::Record;
  if (name == QLatin1String("tasks")) return RoutePayload::Route::Tasks;
  if (name == QLatin1String("self")) return RoutePayload::Route::Self;
  return RoutePayload::Route::None;
}

RoutePayload routePayloadOf(const QString& name) {
  static const QString team = QStringLiteral("team/");
  // The size test leaves a bare "team/" to routeFromName(), which answers None. "team/42" gives
  // Team with the teamId "42".
  if (name.startsWith(team) && name.size() > team.size())
    return RoutePayload{.route = RoutePayload::Route::Team, .teamId = name.mid(team.size())};
  return RoutePayload{.route = routeFromName(name)};
}

void closePagesAbove(QWidget* screen) {
  // Depth 1 is the home page and stays. A pop() that returns false also ends the loop, which would
  // otherwise go round for ever on a page that does not close.
  if (Navigator* navigator = Navigator::of(screen))
    while (navigator->depth() > 1 && navigator->pop()) {}
}

QCoro::Task<bool> recordFromHome(Navigator* navigator, bool selfMode) {
  RecordingScreenOptions options;
  options.selfMode = selfMode;
  const RecordingOutcome outcome = co_await openRecordingScreen(navigator, std::move(options));
  // Every outcome but NoValue counts as a value; _record() uses this to decide on the reload.
  co_return outcome != RecordingOutcome::NoValue;
}

void Push::initTaps(QObject* owner, std::function<void(RoutePayload)> handler) {
  // There is one slot, so the last caller wins and the handler of an earlier home screen is
  // dropped.
  pushHandler() = {owner, std::move(handler)};
}

void Push::deliver(RoutePayload payload) {
  const PushHandler& push = pushHandler();
  if (push.owner && push.handler) push.handler(std::move(payload));
}

// ---- one home screen's links -----------------------------------------------------------------

HomeLinks::HomeLinks(QWidget* screen, QStringList queued, std::function<QCoro::Task<>()> reload)
    : QObject(screen), _screen(screen), _queued(std::move(queued)), _reload(std::move(reload)) {}

HomeLinks::~HomeLinks() {
  // The channel's handler captures `this`, so it is taken off before the members are destroyed.
  // The pointer is null when start() has not run or there was no messenger.
  if (_quickActions) _quickActions->SetMethodCallHandler(nullptr);
}

void HomeLinks::listen() {
  // Passing `this` as the context ends the connection with this object, so the lambda does not run
  // after it is gone.
  connect(AppContext::of(_screen).deepLinks, &DeepLinks::linkReceived, this,
          [this](const QString& link) { spawn(_open(link)); });
  if (_queued.isEmpty()) spawn(_openInitialLink());
}

void HomeLinks::start() {
  // Spawned, not awaited: the tap handlers below are set without waiting for the queued links to
  // be worked through.
  if (!_queued.isEmpty()) spawn(_openQueued());
  const auto route = [this](RoutePayload payload) { spawn(_route(std::move(payload))); };
  Push::initTaps(this, route);
  // A click on a reminder opens what the reminder names (the notifier has brought the window
  // forward). Once this screen has gone (signed out: the sign-in gate shows), a click is kept
  // and the next home screen opens it after the sign-in.
  AppContext::of(_screen).notifications->setTapHandler(
      this, [route](const QString& name) { route(routePayloadOf(name)); });
  // Asked for after the tap handler is set, so a click that comes during this wait already has
  // somewhere to go.
  spawn(_openLaunchPayload());
  _initQuickActions();
}

QCoro::Task<> HomeLinks::open(QString link) { return _open(std::move(link)); }
QCoro::Task<> HomeLinks::route(RoutePayload payload) { return _route(std::move(payload)); }

Navigator* HomeLinks::_navigator() const { return Navigator::of(_screen); }

BoundTask<> HomeLinks::_open(QString link) {
  const DeepLinkRequest request = parseDeepLink(link);
  switch (request.kind) {
    case DeepLinkRequest::Kind::None: co_return;
    case DeepLinkRequest::Kind::Record:
    case DeepLinkRequest::Kind::RecordSelf:
      co_await _recordFromLink(request.kind == DeepLinkRequest::Kind::RecordSelf);
      co_return;
    case DeepLinkRequest::Kind::BadShare: ui::showMessage(_screen, l10n(_screen)->sharedMeetingUnavailable()); co_return;
    case DeepLinkRequest::Kind::Share: co_await _addSharedMeeting(request.token); co_return;
  }
}

BoundTask<> HomeLinks::_openQueued() {
  // The loop walks a copy because it is suspended while a link is open. _queued is not emptied, so
  // queued() goes on returning these links.
  const QStringList links = _queued;
  for (const QString& link : links) co_await _open(link);
}

BoundTask<> HomeLinks::_openInitialLink() {
  const std::optional<QString> link = co_await AppContext::of(_screen).deepLinks->initialLink();
  if (link) co_await _open(*link);
}

BoundTask<> HomeLinks::_openLaunchPayload() {
  const std::optional<QString> payload = co_await AppContext::of(_screen).notifications->launchPayload();
  // An empty payload stops here; passed on, it would open nothing but still emit routing().
  if (payload && !payload->isEmpty()) co_await _route(routePayloadOf(*payload));
}

BoundTask<> HomeLinks::_record(bool selfMode, bool reloadAlways) {
  Navigator* navigator = _navigator();
  if (!navigator) co_return;
  const bool withValue = co_await recordFromHome(navigator, selfMode);
  // A recorder that closed without a value causes no reload unless the caller asks for one.
  if (withValue || reloadAlways) co_await _reload();
}

BoundTask<> HomeLinks::_recordFromLink(bool selfMode) {
  // Tested before any page is closed: without a navigator _record() would open nothing.
  if (!_navigator()) co_return;
  // A recorder that runs is only brought forward; closing the pages above would end it.
  if (!RecordingScreen::active(_screen)) closePagesAbove(_screen);
  // `true` asks for the reload even when the recorder gives no value; notification routes and
  // shortcuts leave it at false.
  co_await _record(selfMode, true);
}

// An import the user confirmed is sent at once and lands on the service, the screen or not; only
// showing it needs the screen.
BoundTask<> HomeLinks::_addSharedMeeting(QString token) {
  const auto t = l10n(_screen);
  Api& api = *AppContext::of(_screen).api;
  bool failed = false, ownMeeting = false;
  try {
    // The session comes first, since the preview and the import both go to the service. All of it
    // shares one try, so a failure at any step ends in the single message below.
    co_await api.session().init();
    const qv::SharePreview preview = co_await api.shares().getSharePreview(token);
    auto* dialog = new ui::ResultDialog<bool>(_screen);
    dialog->setTitle(t->addMeetingTitle());
    dialog->setText(addMeetingText(*t, preview));
    dialog->addButton(t->notNow(), false);
    dialog->addButton(t->addMeetingButton(), true, ui::Button::Variant::Filled);
    const std::optional<bool> add = co_await dialog->exec();
    // No value and false both stop here, so only the button that returns true leads to the import.
    if (add != true) co_return;
    const QString id = co_await api.shares().importShare(token);
    // The list is read again before the meeting opens, so closing that page shows a list loaded
    // after the import.
    co_await _reload();
    // The navigator is looked up now and not kept from before the waits; without one the meeting
    // is imported but not opened.
    if (Navigator* navigator = _navigator()) co_await Routes::of(_screen).openMeeting(navigator, id, std::nullopt);
  } catch (const ApiError& e) {
    failed = true;
    // The user's own meeting gets its own text; other failures share the general one.
    ownMeeting = e.kind == ErrorKind::ownMeeting;
  } catch (const std::exception&) { failed = true; }
  if (failed) ui::showMessage(_screen, ownMeeting ? t->thatIsYourOwnMeeting() : t->sharedMeetingUnavailable());
}

BoundTask<> HomeLinks::_route(RoutePayload payload) {
  // Emitted before any test, so a payload that turns out to open nothing is announced too.
  emit routing(payload);
  const RoutePayload::Route route = payload.route;
  const QString& meetingId = payload.meetingId;
  if (!payload.campaign.isEmpty()) AppContext::of(_screen).api->search().campaignTap(payload.campaign);
  // Record is tested before the meeting id, so a payload with both opens the recorder. _record()
  // sees to its own reload, hence the return.
  if (route == RoutePayload::Route::Record) {
    co_await _record(false);
    co_return;
  }
  Navigator* navigator = _navigator();
  if (!navigator) co_return;
  // A meeting id goes before the remaining routes: Tasks with an id opens the meeting, not the
  // tasks. None without an id returns before the reload, as no page was opened.
  if (!meetingId.isEmpty())
    co_await Routes::of(_screen).openMeeting(navigator, meetingId, std::nullopt);
  else if (route == RoutePayload::Route::Tasks)
    co_await openTasksScreen(navigator);
  else if (route == RoutePayload::Route::Self)
    co_await openSelfScreen(navigator);
  else if (route == RoutePayload::Route::Team)
    co_await openTeamDetailScreen(navigator, payload.teamId);
  else
    co_return;
  co_await _reload();
}

void HomeLinks::_initQuickActions() {
  // Without a messenger there is no channel and _quickActions stays null; the shortcuts are still
  // sent below.
  if (engine::BinaryMessenger* messenger = appMessenger()) {
    // The channel and its handler go with these links.
    _quickActions = std::make_unique<engine::MethodChannel>(messenger, kShortcutChannel);
    _quickActions->SetMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          const auto* type = std::get_if<std::string>(&call.arguments);
          // Only "launch" with a text argument is acted on, and a type missing from the table
          // starts nothing.
          if (call.method == "launch" && type) {
            const std::optional<QuickAction> action = quickActionOfType(*type);
            if (action == QuickAction::RecordMeeting) spawn(_record(false));
            if (action == QuickAction::TalkToSelf) spawn(_record(true));
          }
          // Each call is answered, also one that started nothing. The recorder is spawned, so the
          // answer does not wait for it to close.
          result->Success();
        });
  }
  // Without a launcher on this computer the call answers "no handler" and nothing changes.
  spawn(setShortcuts(_screen));
}
