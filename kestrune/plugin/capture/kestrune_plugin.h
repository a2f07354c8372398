#pragma once
// The capture plugin: the channel "com.haldricor.quorvanta/kestrune" and its recording session.
//
// Calls arrive on the platform thread. Start and stop may block for seconds, so every call is
// handled, in order of arrival, on a serial worker thread of the plugin's own, and answered on
// the platform thread afterwards: a level request sent during a start is answered after it.
// Recoveries of interrupted recordings (a mixdown that may take minutes) run in order on a second
// worker, so that no start waits behind one; the running recording's tracks are never recovered.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "capture/audio_backend.h"
#include "capture/capture_session.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"

namespace kestrune {

inline constexpr const char* kChannelName = "com.haldricor.quorvanta/kestrune";
// Where the plugin tells the application, as it happens, what the calls above would find only
// later: "onWriteFailed" with {"outputPath": the recording's WAV path} when the recording's
// tracks could not be written (a full disk). Nothing is expected back.
inline constexpr const char* kEventChannelName = "com.haldricor.quorvanta/kestrune/events";

// Runs tasks one after another on a thread of its own.
class SerialWorker {
 public:
  SerialWorker();
  // Finishes the task under way; tasks still queued are dropped.
  ~SerialWorker();
  void Post(std::function<void()> task);

 private:
  void Run();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// What the operating system offers beyond audio.
struct PlatformHooks {
  // Opens the system's microphone privacy page; the outcome is not looked at.
  std::function<void()> openPrivacySettings;
};
PlatformHooks DefaultPlatformHooks();

class KestrunePlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar, std::unique_ptr<AudioBackend> backend,
                                    Clock& clock, PlatformHooks hooks, int startTimeoutMs = 4000);

  KestrunePlugin(std::unique_ptr<AudioBackend> backend, Clock& clock, engine::TaskRunner* platform, PlatformHooks hooks,
                 int startTimeoutMs = 4000);
  ~KestrunePlugin() override;

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

 private:
  struct Answer;
  Answer Handle(const engine::MethodCall& call);

  // Sends "onWriteFailed" on the event channel, from the platform thread.
  void ReportWriteFailure(const std::filesystem::path& output);

  std::unique_ptr<AudioBackend> backend_;
  engine::TaskRunner* platform_;
  std::unique_ptr<engine::MethodChannel> events_;
  // Gone with the plugin: a report posted to the platform thread just before is then dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  PlatformHooks hooks_;
  CaptureSession session_;
  std::mutex pathMutex_;    // guards outputPath_, which the recovery worker reads
  std::string outputPath_;  // the running recording's WAV, UTF-8 as the channel carries it
  // Recoveries of interrupted recordings, in order, beside the calls of the worker below.
  SerialWorker recoveryWorker_;
  SerialWorker worker_;  // last: stopped before the session goes
};

}  // namespace kestrune
