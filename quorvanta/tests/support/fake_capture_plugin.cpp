/*
 * Stands in for the capture plugin: one handler on the capture channel answers each call by name
 * and keeps the recording's state in the object's fields. A start creates two empty raw track
 * files beside the requested path, and a successful stop replaces them with one WAV there. Fields
 * such as `failStarts`, `holdStarts` and `stopLeavesTracks` choose the failing or delayed
 * outcomes, and are read at each call, so a change applies from the next one.
 */
#include "tests/support/fake_capture_plugin.h"

#include <QFile>

#include "platform/kestrune.h"
#include "tests/support/api_fixture.h"

namespace qvtest {

FakeCapturePlugin::FakeCapturePlugin(engine::BinaryMessenger* messenger, int secondsPerSegment, double level)
    : secondsPerSegment(secondsPerSegment), level(level), _channel(messenger, Kestrune::channelName) {
  _channel.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const std::string& m = call.method;
    if (m == "start") {
      const auto* path = call.arguments.Find("outputPath");
      const QString p = QString::fromStdString(*path->Get<std::string>());
      // Noted before the failure check, so refused starts count too; `current` keeps the earlier
      // path then.
      started << p;
      if (failStarts > 0) {
        --failStarts;
        result->Error(failStartCode, "No microphone.");
        return;
      }
      current = p;
      recording = session = true;
      // As the plugin does, the segment is its raw tracks until it stops.
      for (const char* track : {".system.pcm", ".mic.pcm"}) {
        // Dropping four characters assumes an ending like ".wav": "a.wav" gives "a.system.pcm" and
        // "a.mic.pcm".
        QFile file(current.left(current.size() - 4) + QLatin1String(track));
        if (file.open(QIODevice::WriteOnly)) file.close();
      }
      if (holdStarts)
        held = std::move(result);
      else
        result->Success();
    } else if (m == "isRecording") {
      result->Success(engine::EncodableValue(recording));
    } else if (m == "stop") {
      // Tests `session`, not `recording`, so the two can differ: a stop still succeeds when only
      // `recording` is false.
      if (!session) {
        // A capture that lost its session left nothing of the recording on disk.
        for (const char* track : {".system.pcm", ".mic.pcm"})
          QFile::remove(current.left(current.size() - 4) + QLatin1String(track));
        result->Error("stop_failed", "Not currently recording.");
        return;
      }
      // Cleared before the no-room branch too, so a second stop after that error takes the branch
      // above and deletes the tracks.
      recording = session = false;
      if (stopLeavesTracks) {
        for (const char* track : {".system.pcm", ".mic.pcm"}) {
          QFile file(current.left(current.size() - 4) + QLatin1String(track));
          if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(this->secondsPerSegment * 64000, '\0'));
        }
        result->Error("no_room", "There is no room on the disk for the finished recording.");
        return;
      }
      QFile wav(current);
      // `wavBytes` takes the whole file's size: 3 seconds give 96044 bytes. `this->` is needed
      // because the constructor's parameter hides the field and isn't captured.
      if (wav.open(QIODevice::WriteOnly)) wav.write(apitest::wavBytes(44 + this->secondsPerSegment * 32000));
      for (const char* track : {".system.pcm", ".mic.pcm"})
        QFile::remove(current.left(current.size() - 4) + QLatin1String(track));
      result->Success(engine::EncodableValue(current.toStdString()));
    } else if (m == "wasMixedInPlace") {
      result->Success(engine::EncodableValue(mixedInPlace));
    } else if (m == "wasCutShort") {
      result->Success(engine::EncodableValue(cutShort));
    } else if (m == "getLevel") {
      result->Success(engine::EncodableValue(this->level));
    } else {
      result->NotImplemented();
    }
  });
}

}  // namespace qvtest
