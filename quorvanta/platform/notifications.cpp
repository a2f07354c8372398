/*
 * Turns requests for reminders into notifications with an id, a zone and an account, and hands
 * them to one service, which service() picks anew at each call. Requests first pass _initPlugin,
 * which finds the local zone and starts the service; those that schedule also need the permission
 * from ensurePermission. The state is global to the process and shared by the static methods.
 * Clicks come the other way: deliverTap gives the route to the installed handler, or keeps it
 * until launchPayload takes it.
 */
#include "platform/notifications.h"

#include <QPointer>

#include <cstdio>
#include <stdexcept>

#include "platform/notifier_background.h"
#include "platform/notifier_local.h"
#include "platform/notifier_presenter.h"
#include "platform/time_zone.h"

// These defaults can be called before the app sets its own, since calling an empty std::function
// throws. Of the four, clock alone may stay empty, because now() tests it first.
std::function<QString(NotificationChannel)> Notifier::channelName = [](NotificationChannel) { return QString(); };
std::function<QString(int)> Notifier::missedTitle = [](int count) { return QString::number(count); };
std::function<QDateTime()> Notifier::clock;
std::function<QString()> Notifier::account = [] { return QString(); };

namespace {

NotificationService* g_service = nullptr;
NotificationService* g_systemForTest = nullptr;
LocalNotifications* g_system = nullptr;
std::optional<bool> g_granted;
bool g_initialised = false;
std::optional<QTimeZone> g_zone;
std::function<void(const QString&)> g_tapHandler;
// The handler goes with the object that installed it (a home screen).
QPointer<QObject> g_tapOwner;
// Tells a handler installed without an owner from one whose owner was destroyed: g_tapOwner is
// null in both cases.
bool g_tapOwned = false;
std::optional<QString> g_launchRoute;
QPointer<BackgroundReminders> g_background;

// A service set by setServiceForTest wins over the one for the whole test program, and the real
// one is made only when neither is set.
NotificationService& service() {
  if (g_service) return *g_service;
  if (g_systemForTest) return *g_systemForTest;
  // Made on first use and kept for the whole run.
  if (!g_system) g_system = new LocalNotifications(makeSystemNotificationPresenter());
  return *g_system;
}

// The service's own kind, when it is the app's (not one of the tests' stand-ins).
LocalNotifications* local() { return dynamic_cast<LocalNotifications*>(&service()); }

QDateTime now() { return Notifier::clock ? Notifier::clock() : QDateTime::currentDateTime(); }

ScheduledNotification notification(const QString& key, const QDateTime& at, NotificationChannel channel, bool inexact,
                                   bool daily, const NotificationText& text, ReminderKind kind) {
  // The conversion keeps the instant and changes only the zone it is expressed in. The account
  // stays empty here for stampAccount to fill.
  return {key, Notifier::idOf(key), at.toTimeZone(Notifier::localZone()), channel, inexact, daily, text, kind, {}};
}

// A reminder of the user's that names no account belongs to the one signed in now.
void stampAccount(ScheduledNotification& n) {
  if (n.kind != ReminderKind::Prompt && n.account.isEmpty()) n.account = Notifier::account();
}

QCoro::Task<bool> schedule(QString key, QDateTime at, NotificationChannel channel, bool inexact, NotificationText text,
                           ReminderKind kind) {
  // The permission comes before the notification is built: it starts the service, which sets the
  // zone that notification() reads through localZone().
  if (!co_await Notifier::ensurePermission()) co_return false;
  ScheduledNotification n = notification(key, at, channel, inexact, false, text, kind);
  stampAccount(n);
  co_await service().change({}, {n});
  co_return true;
}

}  // namespace

// ---- a service that cannot start ----

QCoro::Task<> NotificationService::initialise() {
  throw NotificationsUnavailable("there is no notification service on this computer");
  // Never reached, but it makes the function a coroutine, so the exception reaches the caller
  // through the awaited task.
  co_return;
}

QCoro::Task<bool> NotificationService::requestPermission() { co_return false; }

bool NotificationService::permissionGranted() {
  throw std::logic_error("This platform reports no notification permission");
}

QCoro::Task<> NotificationService::change(QStringList, QList<ScheduledNotification>) {
  throw std::logic_error("The notification service was never initialised");
  co_return;
}

// ---- the facade ----

QCoro::Task<> Notifier::_initPlugin() {
  if (g_initialised) co_return;
  // The zone database is built in; the local zone follows the computer's IANA name when known.
  const std::optional<QString> name = co_await localTimeZoneName();
  // An unknown or invalid name leaves g_zone unset, and localZone() falls back to the system's
  // zone.
  if (name) {
    const QTimeZone zone(name->toUtf8());
    if (zone.isValid()) g_zone = zone;
  }
  co_await service().initialise();
  // Set only after initialise() returned, so a start that threw is tried again by the next call.
  g_initialised = true;
}

QCoro::Task<bool> Notifier::ensurePermission() {
  // Only a stored true ends here; unset and false both go on to the service.
  if (g_granted == true) co_return true;
  co_await _initPlugin();
  // A service without a permission request counts as granted.
  const bool granted = service().hasPermissionRequest() ? co_await service().requestPermission() : true;
  g_granted = granted;
  co_return granted;
}

QCoro::Task<bool> Notifier::alreadyGranted() {
  try {
    // Starting the service asks the user nothing; a service that never started grants nothing.
    co_await _initPlugin();
    co_return service().permissionGranted();
  } catch (...) { co_return false; }
}

QCoro::Task<std::optional<QString>> Notifier::launchPayload() {
  try {
    co_await _initPlugin();
  } catch (...) {}
  // Reads and empties the route in one step, so a second call answers none. A failed start does
  // not lose it.
  co_return std::exchange(g_launchRoute, std::nullopt);
}

QCoro::Task<bool> Notifier::remind(QString key, QDateTime at, NotificationText text, ReminderKind kind) {
  co_return co_await schedule(key, at, NotificationChannel::TaskReminders, false, text, kind);
}

QCoro::Task<bool> Notifier::meetingRemind(QString key, QDateTime at, NotificationText text) {
  try {
    // As a Prompt it gets no account from stampAccount.
    co_return co_await schedule(key, at, NotificationChannel::MeetingReminders, true, text, ReminderKind::Prompt);
  } catch (...) {
    // Permission errors from ensurePermission pass on; a failure of the scheduling itself answers false.
    if (!g_initialised) throw;
    co_return false;
  }
}

QCoro::Task<bool> Notifier::scheduleDaily(int hour, int minute, NotificationText text) {
  if (!co_await ensurePermission()) co_return false;
  const QDateTime at = nextDaily(now().toTimeZone(localZone()), hour, minute);
  // The key is fixed, so setting another time replaces the daily reminder instead of adding a
  // second.
  co_await service().change({}, {notification(QStringLiteral("self_daily"), at, NotificationChannel::TaskReminders,
                                              false, true, text, ReminderKind::Prompt)});
  co_return true;
}

QCoro::Task<> Notifier::cancel(QString key) { co_await change({key}, {}); }

QCoro::Task<bool> Notifier::change(QStringList cancel, QList<ScheduledNotification> schedule) {
  if (!schedule.isEmpty()) {
    // A refusal ends the whole change: the keys in `cancel` are not forgotten either.
    if (!co_await ensurePermission()) co_return false;
  } else {
    try {
      co_await _initPlugin();
    } catch (...) {
      // A service that cannot start may still forget what an earlier run scheduled.
    }
  }
  for (ScheduledNotification& n : schedule) {
    // Id and zone are set again whatever the caller filled in: reminder() may have run before the
    // service started, when localZone() still answered the system's zone.
    n.id = idOf(n.key);
    n.at = n.at.toTimeZone(localZone());
    stampAccount(n);
  }
  co_await service().change(std::move(cancel), std::move(schedule));
  co_return true;
}

ScheduledNotification Notifier::reminder(const QString& key, const QDateTime& at, const NotificationText& text,
                                         ReminderKind kind) {
  return notification(key, at, NotificationChannel::TaskReminders, false, false, text, kind);
}

QCoro::Task<QList<ScheduledNotification>> Notifier::scheduled() {
  try {
    co_await _initPlugin();
  } catch (...) {
    // What an earlier run scheduled is still read.
  }
  co_return service().scheduled();
}

void Notifier::finishWrites() {
  // Only the app's service that this run made keeps a file; none is made now.
  if (g_service || g_systemForTest || !g_system) {
    // The cast gives null for a null g_service or another kind of service, and then there is
    // nothing to wait for. service() is not used here because it would make one.
    if (auto* installed = dynamic_cast<LocalNotifications*>(g_service)) installed->finishWrites();
    return;
  }
  g_system->finishWrites();
}

// g_background is a QPointer, so this turns false once the object is destroyed.
bool Notifier::remindersOutliveWindow() { return g_background && g_background->available(); }

bool Notifier::userRemindersWaiting() {
  LocalNotifications* service = local();
  return service && service->userRemindersWaiting();
}

void Notifier::setBackground(BackgroundReminders* background) { g_background = background; }

void Notifier::accountChanged() {
  if (LocalNotifications* service = local()) service->clockChanged();
}

QCoro::Task<> Notifier::startAtLaunch() {
  try {
    co_await _initPlugin();
  } catch (const std::exception& e) {
    // Nothing is reported when no reminder is pending, or when the service in use is not a
    // LocalNotifications.
    if (LocalNotifications* service = local(); service && service->hasPending())
      std::fprintf(stderr, "Quorvanta: reminders cannot be shown: %s.\n", e.what());
  }
}

void Notifier::setTapHandler(QObject* owner, std::function<void(const QString&)> handler) {
  g_tapHandler = std::move(handler);
  g_tapOwner = owner;
  g_tapOwned = owner != nullptr;
}

void Notifier::setTapHandler(std::function<void(const QString&)> handler) {
  setTapHandler(nullptr, std::move(handler));
}

void Notifier::deliverTap(const QString& route) {
  // Comes before the handler is looked up, so one installed while the window is being shown
  // already gets this route.
  if (g_background) g_background->bringForward();
  // A handler whose home screen has gone (the sign-in gate shows) no longer handles a click.
  if (g_tapOwned && !g_tapOwner) g_tapHandler = nullptr;
  // Without a handler the newest click wins: its route replaces one kept earlier.
  if (g_tapHandler)
    g_tapHandler(route);
  else
    g_launchRoute = route;
}

int Notifier::idOf(const QString& key) {
  qint32 hash = 0;
  // For "ab" this gives 97 * 31 + 98 = 3105. The product is taken unsigned because it may wrap,
  // which is undefined for signed integers; the result can be negative. Different keys can share
  // an id: "Aa" and "BB" both give 2112.
  for (QChar c : key) hash = qint32(quint32(hash) * 31u + c.unicode());
  return hash;
}

QDateTime Notifier::nextDaily(const QDateTime& now, int hour, int minute) {
  QDateTime at(now.date(), QTime(hour, minute), now.timeZone());
  // At 09:00, a reminder for 08:30 or for 09:00 itself moves to tomorrow, while one for 09:01
  // stays today.
  if (at <= now) at = at.addSecs(86400);
  return at;
}

QTimeZone Notifier::localZone() { return g_zone.value_or(QTimeZone::systemTimeZone()); }

Notifications& Notifications::system() {
  static Notifications notifier;
  return notifier;
}

void Notifier::setSystemServiceForTest(NotificationService* service) { g_systemForTest = service; }

void Notifier::setServiceForTest(NotificationService* service) {
  // The permission, start, zone and click state go back to their initial values; the clock, the
  // texts, the background object and g_systemForTest stay as they are.
  g_service = service;
  g_granted.reset();
  g_initialised = false;
  g_zone.reset();
  g_tapHandler = nullptr;
  g_tapOwner = nullptr;
  g_tapOwned = false;
  g_launchRoute.reset();
}
