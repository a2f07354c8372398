#include "platform/notifications.h"

#include <cstdio>
#include <stdexcept>

#include "platform/notifier_local.h"
#include "platform/notifier_presenter.h"
#include "platform/time_zone.h"

std::function<QString(NotificationChannel)> Notifier::channelName = [](NotificationChannel) { return QString(); };
std::function<QString(int)> Notifier::missedTitle = [](int count) { return QString::number(count); };
std::function<QDateTime()> Notifier::clock;

namespace {

NotificationService* g_service = nullptr;
NotificationService* g_systemForTest = nullptr;
std::optional<bool> g_granted;
bool g_initialised = false;
std::optional<QTimeZone> g_zone;
std::function<void(const QString&)> g_tapHandler;
std::optional<QString> g_launchRoute;

NotificationService& service() {
  if (g_service) return *g_service;
  if (g_systemForTest) return *g_systemForTest;
  // Made on first use and kept for the whole run.
  static LocalNotifications* system = new LocalNotifications(makeSystemNotificationPresenter());
  return *system;
}

QDateTime now() { return Notifier::clock ? Notifier::clock() : QDateTime::currentDateTime(); }

ScheduledNotification notification(const QString& key, const QDateTime& at, NotificationChannel channel, bool inexact,
                                   bool daily, const NotificationText& text, bool prompt) {
  return {key, Notifier::idOf(key), at.toTimeZone(Notifier::localZone()), channel, inexact, daily, text, prompt};
}

QCoro::Task<bool> schedule(QString key, QDateTime at, NotificationChannel channel, bool inexact, NotificationText text,
                           bool prompt) {
  if (!co_await Notifier::ensurePermission()) co_return false;
  service().schedule(notification(key, at, channel, inexact, false, text, prompt));
  co_return true;
}

}  // namespace

// ---- a service that cannot start ----

QCoro::Task<> NotificationService::initialise() {
  throw NotificationsUnavailable("there is no notification service on this computer");
  co_return;
}

QCoro::Task<bool> NotificationService::requestPermission() { co_return false; }

bool NotificationService::permissionGranted() {
  throw std::logic_error("This platform reports no notification permission");
}

void NotificationService::schedule(const ScheduledNotification&) {
  throw std::logic_error("The notification service was never initialised");
}

void NotificationService::cancel(const QString&) {
  throw std::logic_error("The notification service was never initialised");
}

// ---- the facade ----

QCoro::Task<> Notifier::_initPlugin() {
  if (g_initialised) co_return;
  // The zone database is built in; the local zone follows the computer's IANA name when known.
  const std::optional<QString> name = co_await localTimeZoneName();
  if (name) {
    const QTimeZone zone(name->toUtf8());
    if (zone.isValid()) g_zone = zone;
  }
  co_await service().initialise();
  g_initialised = true;
}

QCoro::Task<bool> Notifier::ensurePermission() {
  if (g_granted == true) co_return true;
  co_await _initPlugin();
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
  co_return std::exchange(g_launchRoute, std::nullopt);
}

QCoro::Task<bool> Notifier::remind(QString key, QDateTime at, NotificationText text, bool prompt) {
  co_return co_await schedule(key, at, NotificationChannel::TaskReminders, false, text, prompt);
}

QCoro::Task<bool> Notifier::meetingRemind(QString key, QDateTime at, NotificationText text) {
  try {
    co_return co_await schedule(key, at, NotificationChannel::MeetingReminders, true, text, /*prompt=*/true);
  } catch (...) {
    // Permission errors from ensurePermission pass on; a failure of the scheduling itself answers false.
    if (!g_initialised) throw;
    co_return false;
  }
}

QCoro::Task<bool> Notifier::scheduleDaily(int hour, int minute, NotificationText text) {
  if (!co_await ensurePermission()) co_return false;
  const QDateTime at = nextDaily(now().toTimeZone(localZone()), hour, minute);
  service().schedule(
      notification(QStringLiteral("self_daily"), at, NotificationChannel::TaskReminders, false, true, text, true));
  co_return true;
}

QCoro::Task<> Notifier::cancel(QString key) {
  try {
    co_await _initPlugin();
  } catch (...) {
    // A service that cannot start may still forget what an earlier run scheduled.
  }
  service().cancel(key);
}

QCoro::Task<> Notifier::startAtLaunch() {
  try {
    co_await _initPlugin();
  } catch (const std::exception& e) {
    if (auto* local = dynamic_cast<LocalNotifications*>(&service()); local && local->hasPending())
      std::fprintf(stderr, "Quorvanta: reminders cannot be shown: %s.\n", e.what());
  }
}

void Notifier::setTapHandler(std::function<void(const QString&)> handler) { g_tapHandler = std::move(handler); }

void Notifier::deliverTap(const QString& route) {
  if (g_tapHandler)
    g_tapHandler(route);
  else
    g_launchRoute = route;
}

int Notifier::idOf(const QString& key) {
  qint32 hash = 0;
  for (QChar c : key) hash = qint32(quint32(hash) * 31u + c.unicode());
  return hash;
}

QDateTime Notifier::nextDaily(const QDateTime& now, int hour, int minute) {
  QDateTime at(now.date(), QTime(hour, minute), now.timeZone());
  if (at <= now) at = at.addSecs(86400);
  return at;
}

QTimeZone Notifier::localZone() { return g_zone.value_or(QTimeZone::systemTimeZone()); }

void Notifier::setSystemServiceForTest(NotificationService* service) { g_systemForTest = service; }

void Notifier::setServiceForTest(NotificationService* service) {
  g_service = service;
  g_granted.reset();
  g_initialised = false;
  g_zone.reset();
  g_tapHandler = nullptr;
  g_launchRoute.reset();
}
