/*
 * Fills HomeServices with the implementations the application runs on. Where an entry returns
 * nothing but its work is a coroutine, the lambda spawns it and returns at once; entries that
 * return a task leave the awaiting to the caller. The screen is passed in on each call and not
 * captured here, so one set of services is tied to no particular screen.
 */
#include "features/home/home_services.h"

#include <QTimer>

#include "core/async.h"
#include "features/app_context.h"
#include "features/home/desktop_update.h"
#include "features/home/home_drafts.h"
#include "features/home/home_imports.h"
#include "features/home/home_links.h"
#include "features/home/home_screen.h"
#include "features/home/one_time_sheets.h"
#include "features/settings/settings_screen.h"
#include "platform/notifications.h"

std::unique_ptr<QObject> timerTick(std::chrono::milliseconds every, std::function<void()> tick) {
  // Returned stopped: setInterval() does not start it. The connection has no context object and
  // lasts as long as the timer, so whatever `tick` captures must live that long too.
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(every);
  QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
  return timer;
}

HomeServices shippedHomeServices() {
  // The tick source and the retry delays keep the defaults from the struct, and cachedListShown
  // stays empty.
  HomeServices s;
  // Nothing is awaited here; the coroutine only wraps the result in the task type that the entry
  // promises.
  s.pendingDrafts = []() -> QCoro::Task<QStringList> { co_return pendingDrafts(draftsFolder()); };
  s.autoRetryDrafts = [](HomeDrafts* drafts, QStringList listed) {
    spawn(drafts->retryByThemselves(std::move(listed)));
  };
  s.pickAudioFiles = chooseAudioFiles;
  s.onLink = [](HomeScreen* screen, QString link) { spawn(onLink(screen, std::move(link))); };
  s.drainQueuedLinks = [](HomeScreen* screen) { spawn(drainQueuedLinks(screen)); };
  s.routePush = [](HomeScreen* screen, RoutePayload payload) { spawn(routePush(screen, std::move(payload))); };
  s.initPushTaps = [](HomeScreen* screen, std::function<void(RoutePayload)> route) {
    // `route` is copied, as the handler below needs it too. Push taps hand it a payload directly,
    // while a reminder's tap brings a name that routePayloadOf() turns into one first.
    Push::initTaps(route);
    // A click on a reminder opens what the reminder names (the notifier has brought the window
    // forward). Once this screen has gone (signed out: the sign-in gate shows), a click is kept
    // and the next home screen opens it after the sign-in.
    AppContext::of(screen).notifications->setTapHandler(screen,
                            [route](const QString& name) { route(routePayloadOf(name)); });
  };
  s.notifierLaunchPayload = [] { return Notifier::launchPayload(); };
  s.initQuickActions = [](HomeScreen* screen) { spawn(initQuickActions(screen)); };
  s.closePagesAbove = closePagesAbove;
  s.askLanguageOnce = [](HomeScreen* screen, QString current, std::shared_ptr<LanguageUpdates> updates) {
    return askLanguageOnce(screen, std::move(current), std::move(updates));
  };
  s.showPrivacyNoteOnce = [](HomeScreen* screen) { return showPrivacyNoteOnce(screen); };
  s.widgetPromoMaybeShow = [](HomeScreen* screen, int meetings) { spawn(WidgetPromo::maybeShow(screen, meetings)); };
  s.reportOrphanedRecording = [](HomeScreen* screen) { return reportOrphanedRecording(screen); };
  s.syncNudges = [](HomeScreen* screen, int count) { spawn(syncNudges(*AppContext::of(screen).notifications, count)); };
  s.syncCalendarReminders = [](HomeScreen* screen) {
    // The screen serves only to find its context and is not passed on to the spawned work.
    const AppContext& context = AppContext::of(screen);
    spawn(syncCalendarReminders(*context.api, *context.notifications));
  };
  s.desktopBanner = [](HomeScreen*, std::function<void()> onRecord) -> QWidget* {
    // Created without a parent; the screen's _syncBanner() adds it to a layout, which gives it
    // one.
    return new DesktopBanner(std::move(onRecord));
  };
  return s;
}
