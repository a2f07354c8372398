#include "platform/analytics.h"

#include "store/pref_keys.h"

QCoro::Task<> Analytics::recordingUploaded() {
  // Named events: a braced temporary inside a co_await expression is mis-destroyed by GCC 12.
  Event uploaded{QString::fromLatin1(kRecordingUploadedEvent), {}};
  co_await _log(std::move(uploaded));
  try {
    if (prefs::analyticsFirstRecordingSent.get()) co_return;
    prefs::analyticsFirstRecordingSent.set(true);
    if (!Prefs::sync()) co_return;
  } catch (...) {
    co_return;  // a failing preferences store ends this silently
  }
  Event first{QString::fromLatin1(kFirstRecordingEvent), {}};
  co_await _log(std::move(first));
}

QCoro::Task<> Analytics::_log(Event event) {
  bool ready = false;
  try {
    ready = co_await _ensure();
  } catch (...) { ready = false; }
  if (!ready) co_return;
  // No analytics facility exists on this platform; a ready facility would take the event here,
  // and any failure of it would be ignored.
  Q_UNUSED(event);
}

QCoro::Task<bool> Analytics::_ensure() { co_return false; }
