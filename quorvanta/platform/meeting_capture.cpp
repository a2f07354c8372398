/*
 * Fits the static Kestrune calls to the MeetingCapture interface and adds two kinds of
 * subscription. Levels are pulled: LevelPolling asks for one, delivers it and only then arms its
 * timer again. Write failures are pushed: WriteFailureListener puts a handler on the event channel
 * and clears it on destruction unless a newer listener has taken over.
 */
#include "platform/meeting_capture.h"

#include "core/async.h"
#include "platform/channels.h"
#include "platform/kestrune.h"

std::unique_ptr<MeetingCapture> MeetingCapture::create() { return std::make_unique<WindowsCapture>(); }

QCoro::Task<bool> WindowsCapture::hasPermission(CaptureSource) { co_return true; }

QCoro::Task<> WindowsCapture::start(QString outputPath) { return Kestrune::start(std::move(outputPath)); }

QCoro::Task<bool> WindowsCapture::isRecording() { return Kestrune::isRecording(); }

QCoro::Task<bool> WindowsCapture::wasCutShort() { return Kestrune::wasCutShort(); }

QCoro::Task<bool> WindowsCapture::wasMixedInPlace() { return Kestrune::wasMixedInPlace(); }

QCoro::Task<std::optional<QString>> WindowsCapture::stop() {
  // Cleared first, so that the kind left by an earlier failed stop is not taken for this one's.
  _stopFailure.reset();
  try {
    co_return co_await Kestrune::stop();
  } catch (const CaptureException& e) {
    // Only a CaptureException becomes an empty result with its kind kept; the runtime_error for an
    // unexpected answer passes on to the caller.
    _stopFailure = e.kind();
    co_return std::nullopt;
  }
}

QCoro::Task<> WindowsCapture::resume() {
  throw UnsupportedCaptureOperation("Windows capture cannot pause");
  // Makes this function a coroutine, so the exception is kept in the task and appears when it is
  // awaited, not at the call.
  co_return;
}

std::unique_ptr<CaptureSubscription> WindowsCapture::levels(std::function<void(double)> onLevel) {
  return std::make_unique<LevelPolling>(std::move(onLevel));
}

std::unique_ptr<CaptureSubscription> WindowsCapture::stateChanges(std::function<void(bool)>) {
  // The callback is dropped and never called; the caller still gets a subscription object to hold.
  return std::make_unique<CaptureSubscription>();
}

std::unique_ptr<CaptureSubscription> WindowsCapture::writeFailures(std::function<void(QString)> onFailure) {
  return std::make_unique<WriteFailureListener>(std::move(onFailure));
}

namespace {
// The listener that holds the event channel now; an older one that goes leaves it alone.
QPointer<WriteFailureListener> g_writeFailureListener;
}  // namespace

WriteFailureListener::WriteFailureListener(std::function<void(QString)> onFailure) : _onFailure(std::move(onFailure)) {
  engine::BinaryMessenger* messenger = appMessenger();
  if (!messenger) return;
  g_writeFailureListener = this;
  // The channel's handler can outlive this listener, so it holds a QPointer, which becomes null on
  // destruction.
  QPointer<WriteFailureListener> self = this;
  engine::MethodChannel(messenger, Kestrune::eventChannelName)
      .SetMethodCallHandler([self](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        const engine::EncodableValue* path = call.arguments.Find("outputPath");
        const std::string* text = path ? path->Get<std::string>() : nullptr;
        if (call.method != "onWriteFailed" || !text) {
          result->NotImplemented();
          return;
        }
        result->Success();
        if (self && !self->_cancelled && self->_onFailure) self->_onFailure(QString::fromStdString(*text));
      });
}

WriteFailureListener::~WriteFailureListener() {
  engine::BinaryMessenger* messenger = appMessenger();
  // With A created before B, destroying A leaves B's handler in place, and destroying B clears the
  // channel.
  if (messenger && g_writeFailureListener == this)
    engine::MethodChannel(messenger, Kestrune::eventChannelName).SetMethodCallHandler({});
}

LevelPolling::LevelPolling(std::function<void(double)> onLevel) : _onLevel(std::move(onLevel)) {
  // Single-shot, since _poll() restarts it after the answer: a slow reply delays the next request
  // instead of letting requests pile up.
  _timer.setSingleShot(true);
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(WindowsCapture::levelIntervalMs);
  connect(&_timer, &QTimer::timeout, this, [this] {
    if (!_cancelled) spawn(_poll());
  });
  _timer.start();
}

QCoro::Task<> LevelPolling::_poll() {
  QPointer<LevelPolling> self = this;
  std::optional<double> level;
  try {
    level = co_await Kestrune::level();
  } catch (...) {
    // An unreadable answer delivers nothing; the polling goes on.
  }
  if (!self || self->_cancelled) co_return;
  if (level && _onLevel) _onLevel(*level);
  // Checked again because the callback itself may have cancelled or destroyed this subscription.
  if (!self || self->_cancelled) co_return;
  _timer.start();
}
