#pragma once
// The capture plugin as the app sees it over its channel: "start" records into the path it is
// given (its two raw tracks, empty, stand beside it until the stop), "isRecording" answers the
// recording flag, "getLevel" a steady level, and "stop" writes the segment's WAV with as many
// seconds of sound as the test asks for, "wasCutShort" and
// "wasMixedInPlace" what the test set. Every other method is not implemented. A test can make
// starts fail or hold them, drop capture behind the app's back, and have a stop find the disk full.

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "engine/method_channel.h"

namespace qvtest {

class FakeCapturePlugin {
 public:
  explicit FakeCapturePlugin(engine::BinaryMessenger* messenger, int secondsPerSegment = 10, double level = 0.5);

  // The device stopped behind the app's back: no longer recording, but the session still writes
  // its WAV when stopped.
  void dropCapture() { recording = false; }

  QStringList started;
  QString current;
  bool recording = false;
  bool session = false;
  bool holdStarts = false;  // answer "start" only when the test says so
  std::unique_ptr<engine::MethodResult> held;
  int failStarts = 0;
  std::string failStartCode = "start_failed";  // the error code of a failed start
  // The disk at the next stops: too full for the WAV beside the tracks, which then went into their
  // space ("wasMixedInPlace"); a track write failed ("wasCutShort"); not even the tracks' space took
  // the WAV (the stop fails and leaves the segment's two raw tracks).
  bool mixedInPlace = false;
  bool cutShort = false;
  bool stopLeavesTracks = false;
  int secondsPerSegment;
  double level;

 private:
  engine::MethodChannel _channel;
};

}  // namespace qvtest
