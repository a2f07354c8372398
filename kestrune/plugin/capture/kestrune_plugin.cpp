/*
 * Moves method calls off the channel's thread and brings their answers back. HandleMethodCall
 * posts each call to one of two serial workers, Handle works out the answer there, and a task on
 * the platform runner delivers it. Calls on one worker run one after another in the order they
 * were posted, but recoverTracks can run beside the others. For that reason outputPath_, guarded
 * by pathMutex_, tells it which path belongs to a recording. A write failure on a capture thread
 * also goes through the platform runner, and leaves on the event channel.
 */
#include "capture/kestrune_plugin.h"

#include "capture/files.h"

namespace kestrune {

// The thread may enter Run at once, so the mutex, condition, queue and flag must be declared
// before thread_ and thus be constructed by then.
SerialWorker::SerialWorker() : thread_([this] { Run(); }) {}

SerialWorker::~SerialWorker() {
  // Holds the tasks that never ran until after the join, so that what they captured is destroyed
  // outside the lock; a destructor among it could otherwise call Post and deadlock.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  ready_.notify_all();
  thread_.join();
}

void SerialWorker::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void SerialWorker::Run() {
  for (;;) {
    // Declared inside the loop, so that a finished task and its captures are gone before the next
    // wait.
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Stopping comes before waiting tasks: the task in hand is finished, the rest are not run.
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Run without the lock, so that Post does not wait for a long task and a task may itself post.
    task();
  }
}

// The outcome of a call as plain data, so that a worker can make it and the platform thread can
// send it.
struct KestrunePlugin::Answer {
  enum class Kind { success, error, notImplemented } kind = Kind::success;
  engine::EncodableValue value;
  std::string code;
  std::string message;
};

void KestrunePlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar, std::unique_ptr<AudioBackend> backend,
                                           Clock& clock, PlatformHooks hooks, int startTimeoutMs) {
  engine::MethodChannel channel(registrar->messenger(), kChannelName);
  auto plugin = std::make_unique<KestrunePlugin>(std::move(backend), clock, registrar->platformRunner(),
                                                 std::move(hooks), startTimeoutMs);
  plugin->events_ = std::make_unique<engine::MethodChannel>(registrar->messenger(), kEventChannelName);
  channel.SetMethodCallHandler(
      [raw = plugin.get()](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        // The handler holds a bare pointer, which is taken before the ownership goes to the
        // registrar; the plugin must outlive any call of the handler.
        raw->HandleMethodCall(call, std::move(result));
      });
  registrar->AddPlugin(std::move(plugin));
}

// session_ is built from *backend_, so backend_ has to be declared before it: members are
// initialised in the order of their declaration, and destroyed in reverse.
KestrunePlugin::KestrunePlugin(std::unique_ptr<AudioBackend> backend, Clock& clock, engine::TaskRunner* platform,
                               PlatformHooks hooks, int startTimeoutMs)
    : backend_(std::move(backend)),
      platform_(platform),
      hooks_(std::move(hooks)),
      session_(*backend_, clock, startTimeoutMs) {
  session_.SetOnWriteFailure([this](const std::filesystem::path& output) { ReportWriteFailure(output); });
}

void KestrunePlugin::ReportWriteFailure(const std::filesystem::path& output) {
  // On a capture thread: only the platform thread speaks on the channel.
  const std::u8string utf8 = output.u8string();
  std::string path(utf8.begin(), utf8.end());
  // The plugin may be gone when this task runs, so the weak pointer is tested before any member is
  // touched. It does not keep the plugin alive, so the plugin has to be destroyed on the platform
  // thread too.
  platform_->Post([this, alive = std::weak_ptr<int>(alive_), path = std::move(path)] {
    if (!alive.lock() || !events_) return;
    events_->InvokeMethod("onWriteFailed", engine::EncodableValue(engine::EncodableMap{
                                               {engine::EncodableValue("outputPath"), engine::EncodableValue(path)}}));
  });
}

KestrunePlugin::~KestrunePlugin() = default;

void KestrunePlugin::HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  // Shared because a std::function must be copyable, which a lambda holding a unique_ptr is not.
  std::shared_ptr<engine::MethodResult> pending(std::move(result));
  // A recovery mixdown may take minutes: it runs on a worker of its own, so that a start (or any
  // other call) never waits behind it.
  SerialWorker& worker = call.method == "recoverTracks" ? recoveryWorker_ : worker_;
  worker.Post([this, call, pending] {
    auto answer = std::make_shared<Answer>(Handle(call));
    // Captures only the result and the answer, not the plugin, so it can still run after the
    // plugin has gone.
    platform_->Post([pending, answer] {
      switch (answer->kind) {
        case Answer::Kind::success: pending->Success(answer->value); break;
        case Answer::Kind::error: pending->Error(answer->code, answer->message); break;
        case Answer::Kind::notImplemented: pending->NotImplemented(); break;
      }
    });
  });
}

KestrunePlugin::Answer KestrunePlugin::Handle(const engine::MethodCall& call) {
  using engine::EncodableMap;
  using engine::EncodableValue;
  const std::string& method = call.method;
  auto success = [](EncodableValue v = EncodableValue()) {
    Answer a;
    a.value = std::move(v);
    return a;
  };
  // The code says what failed, for the application to act on; the text only describes it.
  auto error = [](const CaptureError& failure) {
    Answer a;
    a.kind = Answer::Kind::error;
    a.code = FailureCode(failure.kind);
    a.message = failure.text;
    return a;
  };
  auto badArguments = [&error] { return error({Failure::badArguments, Texts().outputPathRequired}); };
  auto permissions = [] {
    return EncodableValue(
        EncodableMap{{EncodableValue("system"), EncodableValue(true)}, {EncodableValue("mic"), EncodableValue(true)}});
  };

  if (method == "isSupported") return success(EncodableValue(true));
  if (method == "hasPermissions") return success(permissions());
  // Nothing is asked of the user: the answer is the same fixed map as for hasPermissions.
  if (method == "requestPermissions") return success(permissions());
  if (method == "openPrivacySettings") {
    if (hooks_.openPrivacySettings) hooks_.openPrivacySettings();
    return success();
  }
  // Queued on worker_ like start and stop, so it reports the state after the calls posted before
  // it.
  if (method == "isRecording") return success(EncodableValue(session_.recording()));
  if (method == "getLevel") return success(EncodableValue(static_cast<double>(session_.GetLevel())));
  if (method == "start") {
    const EncodableValue* path = call.arguments.Find("outputPath");
    const std::string* text = path ? path->Get<std::string>() : nullptr;
    // An empty path names no file: the tracks would land in the working folder and the WAV
    // could never be written.
    if (!text || text->empty()) return badArguments();
    // A second start succeeds without effect: the running recording keeps its own path, and the
    // new one is ignored.
    if (session_.recording()) return success();
    {
      // Held from before the tracks are created: a recovery of this path is refused from then on.
      std::lock_guard lock(pathMutex_);
      outputPath_ = *text;
    }
    CaptureError failure;
    if (!session_.Start(PathFromUtf8(SystemTrackPath(*text)), PathFromUtf8(MicTrackPath(*text)), PathFromUtf8(*text),
                        failure)) {
      std::lock_guard lock(pathMutex_);
      // Nothing records to this path now, so a recovery of it must no longer be refused.
      outputPath_.clear();
      return error(failure);
    }
    return success();
  }
  if (method == "stop") {
    // Copied so that the lock is not held during Stop, which may mix the tracks; recoverTracks on
    // the other worker would wait for it.
    std::string output;
    {
      std::lock_guard lock(pathMutex_);
      output = outputPath_;
    }
    CaptureError failure;
    const bool stopped = session_.Stop(PathFromUtf8(output), failure);
    if (failure.kind != Failure::notRecording) {
      // The tracks are mixed, or left for a recovery: they no longer belong to a recording.
      std::lock_guard lock(pathMutex_);
      outputPath_.clear();
    }
    // The path is released before this test, so a stop that failed in the mixdown still leaves its
    // tracks open to recoverTracks.
    if (!stopped) return error(failure);
    return success(EncodableValue(output));
  }
  if (method == "wasCutShort") return success(EncodableValue(session_.cutShort()));
  if (method == "wasMixedInPlace") return success(EncodableValue(session_.mixedInPlace()));
  if (method == "recoverTracks") {
    const EncodableValue* path = call.arguments.Find("outputPath");
    const std::string* text = path ? path->Get<std::string>() : nullptr;
    if (!text || text->empty()) return badArguments();
    {
      // The tracks of the recording that runs (or starts) now are not left over.
      std::lock_guard lock(pathMutex_);
      if (*text == outputPath_) return error({Failure::recordingRunning, Texts().recordingRunning});
    }
    CaptureError failure;
    if (!RecoverTracks(PathFromUtf8(SystemTrackPath(*text)), PathFromUtf8(MicTrackPath(*text)), PathFromUtf8(*text),
                       failure)) {
      return error(failure);
    }
    return success(EncodableValue(true));
  }
  // Any other method name ends here and is answered as not implemented, not as an error.
  Answer a;
  a.kind = Answer::Kind::notImplemented;
  return a;
}

}  // namespace kestrune
