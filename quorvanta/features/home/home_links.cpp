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
#include "features/home/home_screen.h"
#include "features/recording/recording_screen.h"
#include "features/routes.h"
#include "features/self/self_screen.h"
#include "features/tasks/tasks_screen.h"
#include "features/teams/team_detail_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/overlay.h"

namespace {

constexpr const char* kShortcutChannel = "quorvanta/quick_actions";

// The launcher shortcuts, by the type each is registered and launched under.
enum class QuickAction { RecordMeeting, TalkToSelf };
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
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return re.match(token).hasMatch();
}

BoundTask<> recordFromLink(HomeScreen* screen, bool selfMode) {
  Navigator* navigator = Navigator::of(screen);
  if (!navigator) co_return;
  // A recorder that runs is only brought forward; closing the pages above would end it.
  if (!RecordingScreen::active(screen)) closePagesAbove(screen);
  co_await recordFromHome(navigator, selfMode);
  co_await screen->load(true);
}

// The dialog's text: the quoted title, then the length when the preview gives one.
QString addMeetingText(const AppLocalizations& t, const qv::SharePreview& preview) {
  QString text = t.addMeetingBody(QStringLiteral("\"") + isolate(preview.title) + QStringLiteral("\""));
  if (preview.durationSec) text += QStringLiteral(" · ") + t.minutesShort(int(std::ceil(*preview.durationSec / 60)));
  return text;
}

// Bound to the screen: an import the user confirmed is sent at once and lands on the service,
// the screen or not; only showing it needs the screen.
BoundTask<> addSharedMeeting(HomeScreen* screen, QString token) {
  const auto t = l10n(screen);
  Api& api = *AppContext::of(screen).api;
  bool failed = false, ownMeeting = false;
  try {
    co_await api.session().init();
    const qv::SharePreview preview = co_await api.shares().getSharePreview(token);
    auto* dialog = new ui::ResultDialog<bool>(screen);
    dialog->setTitle(t->addMeetingTitle());
    dialog->setText(addMeetingText(*t, preview));
    dialog->addButton(t->notNow(), false);
    dialog->addButton(t->addMeetingButton(), true, ui::Button::Variant::Filled);
    const std::optional<bool> add = co_await dialog->exec();
    if (add != true) co_return;
    const QString id = co_await api.shares().importShare(token);
    co_await screen->load(true);
    if (Navigator* navigator = Navigator::of(screen)) co_await Routes::of(screen).openMeeting(navigator, id, std::nullopt);
  } catch (const ApiError& e) {
    failed = true;
    ownMeeting = e.kind == ErrorKind::ownMeeting;
  } catch (const std::exception&) { failed = true; }
  if (failed) ui::showMessage(screen, ownMeeting ? t->thatIsYourOwnMeeting() : t->sharedMeetingUnavailable());
}

QCoro::Task<> setShortcuts(HomeScreen* screen) {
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

std::function<void(RoutePayload)>& pushHandler() {
  static std::function<void(RoutePayload)> handler;
  return handler;
}

}  // namespace

DeepLinkRequest parseDeepLink(const QString& link) {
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

static BoundTask<> onLinkBound(HomeScreen* screen, QString link) {
  const DeepLinkRequest request = parseDeepLink(link);
  switch (request.kind) {
    case DeepLinkRequest::Kind::None: co_return;
    case DeepLinkRequest::Kind::Record:
    case DeepLinkRequest::Kind::RecordSelf:
      co_await recordFromLink(screen, request.kind == DeepLinkRequest::Kind::RecordSelf);
      co_return;
    case DeepLinkRequest::Kind::BadShare: ui::showMessage(screen, l10n(screen)->sharedMeetingUnavailable()); co_return;
    case DeepLinkRequest::Kind::Share: co_await addSharedMeeting(screen, request.token); co_return;
  }
}

static BoundTask<> drainQueuedLinksBound(HomeScreen* screen) {
  const QStringList links = screen->pendingLinks();
  for (const QString& link : links) co_await onLinkBound(screen, link);
}

RoutePayload::Route routeFromName(const QString& name) {
  if (name == QLatin1String("record")) return RoutePayload::Route::Record;
  if (name == QLatin1String("tasks")) return RoutePayload::Route::Tasks;
  if (name == QLatin1String("self")) return RoutePayload::Route::Self;
  return RoutePayload::Route::None;
}

RoutePayload routePayloadOf(const QString& name) {
  static const QString team = QStringLiteral("team/");
  if (name.startsWith(team) && name.size() > team.size())
    return RoutePayload{.route = RoutePayload::Route::Team, .teamId = name.mid(team.size())};
  return RoutePayload{.route = routeFromName(name)};
}

static BoundTask<> routePushBound(HomeScreen* screen, RoutePayload payload) {
  const RoutePayload::Route route = payload.route;
  const QString& meetingId = payload.meetingId;
  if (!payload.campaign.isEmpty()) AppContext::of(screen).api->search().campaignTap(payload.campaign);
  if (route == RoutePayload::Route::Record) {
    co_await screen->record();
    co_return;
  }
  Navigator* navigator = Navigator::of(screen);
  if (!navigator) co_return;
  if (!meetingId.isEmpty())
    co_await Routes::of(screen).openMeeting(navigator, meetingId, std::nullopt);
  else if (route == RoutePayload::Route::Tasks)
    co_await openTasksScreen(navigator);
  else if (route == RoutePayload::Route::Self)
    co_await openSelfScreen(navigator);
  else if (route == RoutePayload::Route::Team)
    co_await openTeamDetailScreen(navigator, payload.teamId);
  else
    co_return;
  co_await screen->load(true);
}

static BoundTask<> initQuickActionsBound(HomeScreen* screen) {
  QPointer<HomeScreen> self = screen;  // for the handler, which the channel may call after the screen
  if (engine::BinaryMessenger* messenger = appMessenger()) {
    auto channel = std::make_shared<engine::MethodChannel>(messenger, kShortcutChannel);
    channel->SetMethodCallHandler(
        [self, channel](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          const auto* type = std::get_if<std::string>(&call.arguments);
          if (self && call.method == "launch" && type) {
            const std::optional<QuickAction> action = quickActionOfType(*type);
            if (action == QuickAction::RecordMeeting) spawn(self->record());
            if (action == QuickAction::TalkToSelf) spawn(self->recordSelf());
          }
          result->Success();
        });
    // The handler lives as long as the screen.
    QObject::connect(screen, &QObject::destroyed, [channel] { channel->SetMethodCallHandler(nullptr); });
  }
  // Without a launcher on this computer the call answers "no handler" and nothing changes.
  co_await setShortcuts(screen);
}

// Each is bound to the home screen: it ends where the screen has gone.
QCoro::Task<> onLink(HomeScreen* screen, QString link) { return onLinkBound(screen, std::move(link)); }
QCoro::Task<> drainQueuedLinks(HomeScreen* screen) { return drainQueuedLinksBound(screen); }
QCoro::Task<> routePush(HomeScreen* screen, RoutePayload payload) { return routePushBound(screen, std::move(payload)); }
QCoro::Task<> initQuickActions(HomeScreen* screen) { return initQuickActionsBound(screen); }

void closePagesAbove(HomeScreen* screen) {
  if (Navigator* navigator = Navigator::of(screen))
    while (navigator->depth() > 1 && navigator->pop()) {}
}

void Push::initTaps(std::function<void(RoutePayload)> handler) { pushHandler() = std::move(handler); }
const std::function<void(RoutePayload)>& Push::tapHandler() { return pushHandler(); }
