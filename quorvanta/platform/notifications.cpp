#include "platform/notifications.h"

#include <stdexcept>

#include "platform/time_zone.h"

namespace {

NotificationService* g_service = nullptr;
std::optional<bool> g_granted;
bool g_initialised = false;
std::optional<QTimeZone> g_zone;

NotificationService& service() {
  static NotificationService system;
  return g_service ? *g_service : system;
}

QCoro::Task<bool> schedule(QString key, QDateTime at, NotificationChannel channel, bool inexact,
                           NotificationText text) {
  if (!co_await Notifier::_init()) co_return false;
  service().schedule(Notifier::idOf(key), at.toTimeZone(Notifier::localZone()), channel, inexact, text);
  co_return true;
}

}  // namespace

// ---- the system's service: it starts only with settings for the platform it runs on, and there
// are none for this one ----

void NotificationService::initialise() {
  throw std::invalid_argument("The notification service needs settings for this platform");
}

QCoro::Task<bool> NotificationService::requestPermission() { co_return false; }

bool NotificationService::permissionGranted() {
  throw std::logic_error("This platform reports no notification permission");
}

void NotificationService::schedule(int, const QDateTime&, NotificationChannel, bool, const NotificationText&) {
  throw std::logic_error("The notification service was never initialised");
}

void NotificationService::cancel(int) { throw std::logic_error("The notification service was never initialised"); }

// ---- the facade ----

QCoro::Task<> Notifier::_initPlugin() {
  if (g_initialised) co_return;
  // The zone database is built in; the local zone follows the computer's IANA name when known.
  const std::optional<QString> name = co_await localTimeZoneName();
  if (name) {
    const QTimeZone zone(name->toUtf8());
    if (zone.isValid()) g_zone = zone;
  }
  service().initialise();
  g_initialised = true;
}

QCoro::Task<bool> Notifier::_init() {
  if (g_granted == true) co_return true;
  co_await _initPlugin();
  const bool granted = service().hasPermissionRequest() ? co_await service().requestPermission() : true;
  g_granted = granted;
  co_return granted;
}

QCoro::Task<bool> Notifier::alreadyGranted() {
  try {
    co_return service().permissionGranted();
  } catch (...) { co_return false; }
}

QCoro::Task<std::optional<QString>> Notifier::launchPayload() {
  try {
    co_await _initPlugin();
  } catch (...) {}
  // The launch details are not used.
  co_return std::nullopt;
}

QCoro::Task<bool> Notifier::remind(QString key, QDateTime at, NotificationText text) {
  co_return co_await schedule(key, at, NotificationChannel::TaskReminders, false, text);
}

QCoro::Task<bool> Notifier::meetingRemind(QString key, QDateTime at, NotificationText text) {
  try {
    co_return co_await schedule(key, at, NotificationChannel::MeetingReminders, true, text);
  } catch (...) {
    // Permission errors from _init pass on; a failure of the scheduling itself answers false.
    if (!g_initialised) throw;
    co_return false;
  }
}

QCoro::Task<bool> Notifier::scheduleDaily(int hour, int minute, NotificationText text) {
  if (!co_await _init()) co_return false;
  const QDateTime at = nextDaily(QDateTime::currentDateTime().toTimeZone(localZone()), hour, minute);
  service().schedule(idOf(QStringLiteral("self_daily")), at, NotificationChannel::TaskReminders, false, text);
  co_return true;
}

QCoro::Task<> Notifier::cancel(QString key) {
  if (!g_initialised) throw std::logic_error("The notification service was never initialised");
  service().cancel(idOf(key));
  co_return;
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

void Notifier::setServiceForTest(NotificationService* service) {
  g_service = service;
  g_granted.reset();
  g_initialised = false;
  g_zone.reset();
}
