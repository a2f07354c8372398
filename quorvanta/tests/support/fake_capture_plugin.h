#pragma once
// The capture plugin as the app sees it over its channel: "start" records into the path it is
// given, "isRecording" answers the recording flag, "getLevel" a steady level, and "stop" writes the
// segment's WAV with as many seconds of sound as the test asks for. Every other method is not
// implemented. A test can make starts fail or hold them, and drop capture behind the app's back.

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "engine/method_channel.h"
#include "platform/kestrune.h"
#include "tests/support/api_fixture.h"

namespace qvtest {

class FakeCapturePlugin {
 public:
  explicit FakeCapturePlugin(engine::BinaryMessenger* messenger, int secondsPerSegment = 10, double level = 0.5)
      : secondsPerSegment(secondsPerSegment), level(level), _channel(messenger, Kestrune::channelName) {
    _channel.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      const std::string& m = call.method;
      if (m == "start") {
        const auto* path = call.arguments.Find("outputPath");
        const QString p = QString::fromStdString(*path->Get<std::string>());
        started << p;
        if (failStarts > 0) {
          --failStarts;
          result->Error("start_failed", "No microphone.");
          return;
        }
        current = p;
        recording = session = true;
        if (holdStarts)
          held = std::move(result);
        else
          result->Success();
      } else if (m == "isRecording") {
        result->Success(engine::EncodableValue(recording));
      } else if (m == "stop") {
        if (!session) {
          result->Error("stop_failed", "Not currently recording.");
          return;
        }
        recording = session = false;
        QFile wav(current);
        if (wav.open(QIODevice::WriteOnly)) wav.write(apitest::wavBytes(44 + this->secondsPerSegment * 32000));
        result->Success(engine::EncodableValue(current.toStdString()));
      } else if (m == "getLevel") {
        result->Success(engine::EncodableValue(this->level));
      } else {
        result->NotImplemented();
      }
    });
  }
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
  int secondsPerSegment;
  double level;

 private:
  engine::MethodChannel _channel;
};

}  // namespace qvtest
