/*
 * Turns the capture plugin's replies into typed results or exceptions. Each Kestrune method sends
 * one call through invoke() and sorts the reply by its kind. Methods that act throw a
 * CaptureException for an error reply, while those that only ask fall back to false or 0.0. Except
 * where answeredTrue decides the result, an unreadable reply raises a plain runtime_error, which a
 * handler for CaptureException does not catch.
 */
#include "platform/kestrune.h"

#include <stdexcept>

#include "platform/channels.h"

namespace {

using engine::EncodableValue;
using engine::MethodResponse;
using Kind = engine::MethodResponse::Kind;

const QString kUnsupportedCode = QStringLiteral("unsupported");
const QString kUnsupportedMessage = QStringLiteral("Recording is not available on this platform.");

QCoro::Task<MethodResponse> invoke(std::string method, EncodableValue arguments = {}) {
  return invokeMethod(Kestrune::channelName, std::move(method), std::move(arguments));
}

EncodableValue outputPathArgument(const QString& path) {
  return EncodableValue(engine::EncodableMap{{EncodableValue("outputPath"), EncodableValue(path.toStdString())}});
}

// invokeMethod also reports noHandler when no messenger is set, so that state is treated like an
// absent plugin.
bool unanswered(const MethodResponse& r) { return r.kind == Kind::notImplemented || r.kind == Kind::noHandler; }

// A reply that could not be read, or a value of the wrong kind: not a capture failure, so it
// passes to the caller as it is.
[[noreturn]] void unexpected(const std::string& method, const MethodResponse& r) {
  // Only a malformed reply adds its code; for a value of the wrong type the text ends with the
  // channel name.
  throw std::runtime_error("Unexpected answer to \"" + method + "\" on " + Kestrune::channelName +
                           (r.kind == Kind::malformed ? ": " + r.code : std::string()));
}

CaptureException errorOf(const MethodResponse& r, const char* fallback) {
  // The fallback replaces an empty message but leaves the code alone: "no_room" without a message,
  // answered to start, gives the kind noRoom and the text "Could not start recording."
  const QString message = QString::fromStdString(r.message);
  return CaptureException(QString::fromStdString(r.code), message.isEmpty() ? QString::fromUtf8(fallback) : message);
}

}  // namespace

CaptureFailure captureFailureOf(const QString& code) {
  static const std::pair<const char*, CaptureFailure> kinds[] = {
      {"unsupported", CaptureFailure::unsupported},
      {"bad_args", CaptureFailure::badArguments},
      {"no_room", CaptureFailure::noRoom},
      {"files_failed", CaptureFailure::cannotCreateFiles},
      {"start_failed", CaptureFailure::device},
      {"no_audio", CaptureFailure::noAudio},
      {"write_failed", CaptureFailure::cannotWrite},
      {"not_recording", CaptureFailure::notRecording},
      {"recording_running", CaptureFailure::recordingRunning},
      {"mix_unfinished", CaptureFailure::unfinishedMix},
  };
  for (const auto& [name, kind] : kinds)
    if (code == QLatin1String(name)) return kind;
  // Matching is exact and case-sensitive. The code "stop_failed", which stop() makes up itself,
  // has no row above and so ends here as unknown.
  return CaptureFailure::unknown;
}

// Members are initialized in the order the class declares them, and this relies on it: _kind reads
// _code, and _what is built by toString() from _code and _message. Storing _what keeps the pointer
// that what() returns valid as long as the exception lives.
CaptureException::CaptureException(QString code, QString message)
    : _code(std::move(code)),
      _kind(captureFailureOf(_code)),
      _message(std::move(message)),
      _what(toString().toStdString()) {}

QString CaptureException::toString() const {
  return QStringLiteral("CaptureException(") + _code + QStringLiteral("): ") + _message;
}

QCoro::Task<bool> Kestrune::isRecording() {
  const MethodResponse r = co_await invoke("isRecording");
  // Tested first, because the next check would otherwise turn an unreadable reply into a plain
  // false.
  if (r.kind == Kind::malformed) unexpected("isRecording", r);
  if (r.kind != Kind::success || r.result.IsNull()) co_return false;
  if (const bool* value = r.result.Get<bool>()) co_return *value;
  unexpected("isRecording", r);
}

QCoro::Task<> Kestrune::start(QString outputPath) {
  const MethodResponse r = co_await invoke("start", outputPathArgument(outputPath));
  // Any success will do; its value is not looked at.
  if (r.kind == Kind::success) co_return;
  if (r.kind == Kind::error) throw errorOf(r, "Could not start recording.");
  if (unanswered(r)) throw CaptureException(kUnsupportedCode, kUnsupportedMessage);
  unexpected("start", r);
}

QCoro::Task<QString> Kestrune::stop() {
  const MethodResponse r = co_await invoke("stop");
  if (r.kind == Kind::success) {
    // A success without a path still fails the call, as there is no file to name to the caller.
    if (r.result.IsNull())
      throw CaptureException(QStringLiteral("stop_failed"), QStringLiteral("Recording produced no file."));
    if (const std::string* path = r.result.Get<std::string>()) co_return QString::fromStdString(*path);
    unexpected("stop", r);
  }
  if (r.kind == Kind::error) throw errorOf(r, "Could not finish the recording.");
  if (unanswered(r)) throw CaptureException(kUnsupportedCode, kUnsupportedMessage);
  unexpected("stop", r);
}

QCoro::Task<double> Kestrune::level() {
  const MethodResponse r = co_await invoke("getLevel");
  if (r.kind == Kind::malformed) unexpected("getLevel", r);
  if (r.kind != Kind::success || r.result.IsNull()) co_return 0.0;
  if (const double* value = r.result.Get<double>()) co_return *value;
  // A level may arrive as an integer, which Get<double> does not match: an integer 0 becomes 0.0
  // instead of an unexpected answer.
  if (r.result.Is<int32_t>() || r.result.Is<int64_t>()) co_return static_cast<double>(r.result.LongValue());
  unexpected("getLevel", r);
}

QCoro::Task<> Kestrune::openPrivacySettings() {
  const MethodResponse r = co_await invoke("openPrivacySettings");
  // Unlike in start() and stop(), a channel on which nothing answers is no failure here: the call
  // just ends.
  if (r.kind == Kind::success || unanswered(r)) co_return;
  if (r.kind == Kind::error) throw errorOf(r, "Could not open the privacy settings.");
  unexpected("openPrivacySettings", r);
}

// answeredTrue requires a success, so error, unanswered and malformed replies all give false
// without an exception.
QCoro::Task<bool> Kestrune::wasCutShort() { co_return answeredTrue(co_await invoke("wasCutShort")); }

QCoro::Task<bool> Kestrune::wasMixedInPlace() { co_return answeredTrue(co_await invoke("wasMixedInPlace")); }

QCoro::Task<bool> Kestrune::recoverTracks(QString outputPath) {
  const MethodResponse r = co_await invoke("recoverTracks", outputPathArgument(outputPath));
  // What kept the tracks from being mixed is told by its kind: the recording is listed with it.
  if (r.kind == Kind::error) throw errorOf(r, "Could not finish the interrupted recording.");
  // Errors have been thrown by now; an unanswered or malformed reply, or a success without true,
  // gives false.
  co_return answeredTrue(r);
}
