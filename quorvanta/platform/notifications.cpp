#include "platform/notifications.h"

#include <stdexcept>

namespace {

bool g_granted = false;
bool g_initialised = false;

// The service starts only with settings for the platform it runs on; there are none for this one.
void initialiseService() { throw std::invalid_argument("The notification service needs settings for this platform"); }

}  // namespace

QCoro::Task<> Notifier::_initPlugin() {
  if (g_initialised) co_return;
  initialiseService();
  g_initialised = true;
}

QCoro::Task<bool> Notifier::_init() {
  if (g_granted) co_return true;
  co_await _initPlugin();
  g_granted = true;  // no permission request on this platform
  co_return true;
}

QCoro::Task<bool> Notifier::alreadyGranted() { co_return false; }

QCoro::Task<std::optional<QString>> Notifier::launchPayload() {
  try {
    co_await _initPlugin();
  } catch (...) {}
  co_return std::nullopt;
}

QCoro::Task<bool> Notifier::remind(QString, QDateTime) {
  if (!co_await _init()) co_return false;
  co_return true;
}

QCoro::Task<bool> Notifier::meetingRemind(QString, QDateTime) {
  if (!co_await _init()) co_return false;
  co_return true;
}

QCoro::Task<bool> Notifier::scheduleDaily(int, int) {
  if (!co_await _init()) co_return false;
  co_return true;
}

QCoro::Task<> Notifier::cancel(QString) {
  if (!g_initialised) throw std::logic_error("The notification service was never initialised");
  co_return;
}

int Notifier::idOf(const QString& key) {
  // A 31-multiplier string hash over UTF-16 units: stable across runs and builds.
  qint32 hash = 0;
  for (QChar c : key) hash = qint32(quint32(hash) * 31u + c.unicode());
  return hash;
}

QDateTime Notifier::nextDaily(const QDateTime& now, int hour, int minute) {
  QDateTime at(now.date(), QTime(hour, minute), now.timeSpec());
  if (at <= now) at = at.addSecs(86400);
  return at;
}
