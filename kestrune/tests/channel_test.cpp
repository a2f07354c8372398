// The channel "com.haldricor.quorvanta/kestrune" as the application sees it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "capture/files.h"
#include "capture/kestrune_plugin.h"
#include "capture/mix_to_wav.h"
#include "capture/synthetic_backend.h"
#include "engine/method_channel.h"
#include "kestrune/kestrune_plugin_c_api.h"
#include "test_folders.h"
#include "test_time.h"

using namespace kestrune;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
namespace fs = std::filesystem;

namespace {

// u8string gives char8_t, which does not convert to std::string; the bytes are copied unchanged,
// so the channel carries UTF-8 on every platform.
std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

EncodableValue StartArgs(const std::string& path) {
  return EncodableValue(EncodableMap{{EncodableValue("outputPath"), EncodableValue(path)}});
}

// Runs the plugin against a synthetic backend, with the test's thread in the place of the platform
// thread: tests pump `runner` to receive answers. The members' order matters, as the messenger is
// made with the runner and the registrar with both, and they are destroyed in reverse.
struct ChannelFixture : ::testing::Test {
  engine::QueueTaskRunner runner;
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(&runner);
  std::unique_ptr<engine::PluginRegistrar> registrar =
      std::make_unique<engine::PluginRegistrar>("KestrunePluginCApi", messenger.get(), &runner);
  // Borrowed: SetUp moves the backend itself into the registration. Tests use this to change
  // devices while the plugin runs, and none touches it after resetting the registrar.
  SyntheticBackend* backend = nullptr;
  int privacyPagesOpened = 0;
  engine::MethodChannel channel{messenger.get(), kChannelName};
  // The running test's name is part of the folder's, so tests of this fixture don't meet each
  // other's files.
  fs::path dir = fs::temp_directory_path() /
                 qvtest::runFolderName("kestrune-channel-" +
                                       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

  void SetUp() override {
    // Leftovers of an earlier run would upset the checks for an empty folder or an absent file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto synthetic = std::make_unique<SyntheticBackend>(SystemClock());
    // Taken before the move below, which leaves `synthetic` empty.
    backend = synthetic.get();
    PlatformHooks hooks;
    hooks.openPrivacySettings = [this] { ++privacyPagesOpened; };
    KestrunePlugin::RegisterWithRegistrar(registrar.get(), std::move(synthetic), SystemClock(), hooks);
  }
  void TearDown() override {
    // The order counts. The registrar goes first, which ends the workers, so no mix is still
    // inside the hook when it is cleared; then the tasks left in the runner are run, and only then
    // do the files go. After a test that reset the registrar itself, this reset does nothing.
    registrar.reset();
    test_hooks::SetMixHook({});
    runner.RunPending();
    std::error_code ec;
    // With an error code a folder that cannot be removed does not throw out of the teardown.
    fs::remove_all(dir, ec);
  }

  // Sends the calls one after another without waiting, then collects every answer in the order
  // in which they arrive.
  std::vector<std::pair<std::string, MethodResponse>> Send(
      const std::vector<std::pair<std::string, EncodableValue>>& calls) {
    std::vector<std::pair<std::string, MethodResponse>> answers;
    for (const auto& call : calls) {
      const std::string method = call.first;
      channel.InvokeMethod(method, call.second,
                           [&answers, method](MethodResponse r) { answers.emplace_back(method, std::move(r)); });
    }
    // Answers are delivered by running the runner's tasks here. The loop ends as soon as all are
    // in; its bound turns a lost answer into a failed expectation instead of a hang.
    for (int i = 0; i < 2000 && answers.size() < calls.size(); ++i) runner.WaitAndRun(5);
    EXPECT_EQ(answers.size(), calls.size());
    return answers;
  }

  // Waits until the recording has captured sound (the synthetic device's level shows), rather than
  // guessing how long that takes on a busy machine.
  void WaitForSound() {
    // Running out of rounds is not reported here: the caller's next expectations show it. Each
    // round sleeps 25 ms, so 200 of them last at least 5 s before scaling. The result is tested
    // for holding a double before it is read.
    for (int i = 0; i < qvtest::scaled(200); ++i) {
      const MethodResponse level = Call("getLevel");
      if (level.result.Get<double>() && *level.result.Get<double>() > 0.0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }

  MethodResponse Call(const std::string& method, EncodableValue args = {}) {
    auto answers = Send({{method, std::move(args)}});
    // Without an answer Send has already recorded a failure; an empty response lets the test go on
    // without reading the front of an empty vector.
    return answers.empty() ? MethodResponse{} : answers.front().second;
  }
};

}  // namespace

TEST_F(ChannelFixture, AnswersOfTheMethodsWithoutARecording) {
  // The synthetic system is expected to grant both directions, and asking for permissions gives
  // the same map as looking them up.
  const EncodableValue permissions(
      EncodableMap{{EncodableValue("system"), EncodableValue(true)}, {EncodableValue("mic"), EncodableValue(true)}});
  // All four parts of an answer are compared in every case, so a success must also come with an
  // empty code and message, and an error without a result.
  struct Case {
    std::string method;
    EncodableValue args;
    MethodResponse::Kind kind;
    EncodableValue result;
    std::string code;
    std::string message;
  };
  const std::string wav = Utf8(dir / "a.wav");
  // A missing map, a wrong key, a number as the path and an empty path must all end in the same
  // bad_args. The last two cases pin that method names match exactly: one lacks its final "s", the
  // other differs only in its capital.
  const std::vector<Case> cases{
      {"isSupported", {}, MethodResponse::Kind::success, EncodableValue(true), "", ""},
      {"hasPermissions", {}, MethodResponse::Kind::success, permissions, "", ""},
      {"requestPermissions", {}, MethodResponse::Kind::success, permissions, "", ""},
      {"openPrivacySettings", {}, MethodResponse::Kind::success, EncodableValue(), "", ""},
      {"isRecording", {}, MethodResponse::Kind::success, EncodableValue(false), "", ""},
      {"getLevel", {}, MethodResponse::Kind::success, EncodableValue(0.0), "", ""},
      {"start", EncodableValue(), MethodResponse::Kind::error, {}, "bad_args", "outputPath is required"},
      {"start",
       EncodableValue(EncodableMap{{EncodableValue("path"), EncodableValue(wav)}}),
       MethodResponse::Kind::error,
       {},
       "bad_args",
       "outputPath is required"},
      {"start",
       EncodableValue(EncodableMap{{EncodableValue("outputPath"), EncodableValue(int32_t{42})}}),
       MethodResponse::Kind::error,
       {},
       "bad_args",
       "outputPath is required"},
      {"start", StartArgs(""), MethodResponse::Kind::error, {}, "bad_args", "outputPath is required"},
      {"stop", {}, MethodResponse::Kind::error, {}, "not_recording", "Not currently recording."},
      {"wasCutShort", {}, MethodResponse::Kind::success, EncodableValue(false), "", ""},
      {"recoverTracks", EncodableValue(), MethodResponse::Kind::error, {}, "bad_args", "outputPath is required"},
      {"recoverTracks",
       StartArgs(wav),
       MethodResponse::Kind::error,
       {},
       "no_audio",
       "The recording produced no audio."},
      {"hasPermission", {}, MethodResponse::Kind::notImplemented, {}, "", ""},
      {"Start", {}, MethodResponse::Kind::notImplemented, {}, "", ""},
  };
  // The cases share one plugin in the order of the table. None of them starts a recording, so the
  // later ones still find it idle.
  for (const auto& c : cases) {
    const MethodResponse r = Call(c.method, c.args);
    EXPECT_EQ(r.kind, c.kind) << c.method;
    EXPECT_EQ(r.result, c.result) << c.method;
    EXPECT_EQ(r.code, c.code) << c.method;
    EXPECT_EQ(r.message, c.message) << c.method;
  }
  // The table has one openPrivacySettings call, and asking for permissions must not open the page
  // as well.
  EXPECT_EQ(privacyPagesOpened, 1);
  EXPECT_TRUE(fs::is_empty(dir)) << "bad arguments create no file";
}

TEST_F(ChannelFixture, ASecondStartKeepsTheFirstRecordingAndCallsAreAnsweredInOrder) {
  SyntheticDevice slow;
  // The 300 ms keep the first start busy while the calls behind it are already sent, so an answer
  // that overtook it would show in the order below.
  slow.openDelayMs = 300;  // start blocks for a while
  backend->Set(Flow::render, slow);
  const std::string first = Utf8(dir / "first.wav");
  const std::string second = Utf8(dir / "second.wav");

  // The second start goes out while the first recording is on, and both must succeed; which of
  // them took effect shows only in the path that stop answers and in the files.
  auto answers = Send({{"getLevel", {}},
                       {"start", StartArgs(first)},
                       {"getLevel", {}},
                       {"isRecording", {}},
                       {"start", StartArgs(second)}});
  ASSERT_EQ(answers.size(), 5u);
  const std::vector<std::string> order{"getLevel", "start", "getLevel", "isRecording", "start"};
  // Send stores answers as they arrive, so comparing the names by index checks the order of
  // arrival, not of sending.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(answers[i].first, order[i]);
  EXPECT_EQ(answers[1].second.kind, MethodResponse::Kind::success);
  EXPECT_EQ(answers[1].second.result, EncodableValue());
  EXPECT_EQ(answers[3].second.result, EncodableValue(true));
  EXPECT_EQ(answers[4].second.kind, MethodResponse::Kind::success);

  WaitForSound();
  const MethodResponse level = Call("getLevel");
  ASSERT_TRUE(level.result.Get<double>());
  // The default signal is a constant 0.25, and the RMS of a constant is its size: the root of
  // 0.0625 is 0.25.
  EXPECT_NEAR(*level.result.Get<double>(), 0.25, 0.01);

  const MethodResponse stop = Call("stop");
  ASSERT_EQ(stop.kind, MethodResponse::Kind::success) << stop.message;
  // The first path comes back, so the second start did not redirect the recording.
  EXPECT_EQ(stop.result, EncodableValue(first));
  EXPECT_TRUE(fs::exists(dir / "first.wav"));
  EXPECT_FALSE(fs::exists(dir / "second.wav"));
  // Once the WAV is there, the raw track it was mixed from is gone.
  EXPECT_FALSE(fs::exists(dir / "first.system.pcm"));
  EXPECT_EQ(Call("isRecording").result, EncodableValue(false));
  // A second stop finds nothing, so the second start did not leave another recording waiting
  // either.
  EXPECT_EQ(Call("stop").message, "Not currently recording.");
}

TEST_F(ChannelFixture, StartFailureAnswersTheSessionsText) {
  SyntheticDevice none;
  // The open of this device fails with the text for missing speakers, which must pass through the
  // session to the application word for word.
  none.present = false;
  backend->Set(Flow::render, none);
  const MethodResponse r = Call("start", StartArgs(Utf8(dir / "b.wav")));
  EXPECT_EQ(r.kind, MethodResponse::Kind::error);
  EXPECT_EQ(r.code, "start_failed");
  EXPECT_EQ(r.message, "No speakers or headphones found to record from.");
  EXPECT_FALSE(fs::exists(dir / "b.system.pcm")) << "a failed start leaves no track";
  EXPECT_FALSE(fs::exists(dir / "b.mic.pcm"));
}

TEST_F(ChannelFixture, ClosingTheAppDuringARecordingKeepsIt) {
  const std::string wav = Utf8(dir / "closing.wav");
  ASSERT_EQ(Call("start", StartArgs(wav)).kind, MethodResponse::Kind::success);
  WaitForSound();
  // No stop is sent and no task is run after this, so the shutdown itself has to finish the WAV
  // before it returns.
  registrar.reset();  // the engine shuts down
  EXPECT_TRUE(fs::exists(dir / "closing.wav"));
  EXPECT_FALSE(fs::exists(dir / "closing.system.pcm"));
}

TEST_F(ChannelFixture, NonAsciiPathsRoundTrip) {
  // Holds a space and UTF-8 sequences of two and three bytes. The separator is written by hand,
  // because stop must answer the very string it was given, not a rebuilt path.
  const std::string wav = Utf8(dir) + "/Besprechung \xC3\xBC\xE2\x82\xAC.wav";
  ASSERT_EQ(Call("start", StartArgs(wav)).kind, MethodResponse::Kind::success);
  WaitForSound();
  const MethodResponse stop = Call("stop");
  ASSERT_EQ(stop.kind, MethodResponse::Kind::success) << stop.message;
  EXPECT_EQ(stop.result, EncodableValue(wav));
  // Going through u8string makes the path read the bytes as UTF-8; from a plain std::string it
  // would use the platform's narrow encoding, which may differ.
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(wav.begin(), wav.end()))));
}

// The library's own entry registers the channel on the registrar's messenger.
TEST(PluginEntry, RegistersTheChannel) {
  // This test uses the real platform backend, so it sends only calls that record nothing: a query,
  // a start refused for its empty path and an unknown method.
  engine::QueueTaskRunner runner;
  auto messenger = engine::CreateMessenger(&runner);
  {
    // The inner scope ends the channel and the registrar first, so that tasks left by their
    // shutdown can still run below, while the runner and the messenger exist.
    engine::PluginRegistrar registrar("KestrunePluginCApi", messenger.get(), &runner);
    KestrunePluginCApiRegisterWithRegistrar(registrar.ref());
    engine::MethodChannel channel(messenger.get(), kChannelName);
    std::vector<MethodResponse> answers;
    channel.InvokeMethod("isSupported", {}, [&](MethodResponse r) { answers.push_back(r); });
    channel.InvokeMethod("start", StartArgs(""), [&](MethodResponse r) { answers.push_back(r); });
    channel.InvokeMethod("nope", {}, [&](MethodResponse r) { answers.push_back(r); });
    for (int i = 0; i < 400 && answers.size() < 3; ++i) runner.WaitAndRun(5);
    // Fatal, because the lines below index three answers.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].result, EncodableValue(true));
    EXPECT_EQ(answers[1].code, "bad_args");
    EXPECT_EQ(answers[2].kind, MethodResponse::Kind::notImplemented);
  }
  runner.RunPending();
}

namespace {

// Writes a raw track of n equal samples; 16000 make one second. It returns void because the fatal
// assertions need that, and they leave only this function, not the calling test. With n = 0 the
// file is created empty.
void WriteFloats(const fs::path& path, size_t n, float value) {
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_TRUE(f);
  const std::vector<float> samples(n, value);
  if (n) { ASSERT_EQ(std::fwrite(samples.data(), sizeof(float), n, f), n); }
  ASSERT_EQ(std::fclose(f), 0);
}

}  // namespace

// A recovery that takes long (held here in its first block) holds no start: the start is answered
// and records while the recovery still runs; the recovery then finishes. The running recording's
// own tracks are still never recovered.
TEST_F(ChannelFixture, AStartNeverWaitsBehindARecovery) {
  // Two seconds of system sound and one of microphone, named after the WAV they are to become:
  // old.wav belongs to old.system.pcm and old.mic.pcm.
  WriteFloats(dir / "old.system.pcm", 32000, 0.25f);
  WriteFloats(dir / "old.mic.pcm", 16000, 0.1f);
  // Shared with the hook, which the recovery thread may still be leaving when the test ends.
  struct Gate {
    // Two flags under one mutex: the hook sets `held` once the recovery has arrived, the test sets
    // `released` to let it go on. `released` is never taken back, so later blocks pass at once.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
    void Release() {
      {
        // The flag changes under the lock; otherwise the hook could test it, miss the notification
        // and then sleep for good.
        std::lock_guard lock(mutex);
        released = true;
      }
      changed.notify_all();
    }
  };
  const auto gate = std::make_shared<Gate>();
  // Stays installed for the rest of the test, so the mix at the final stop runs through it too;
  // the gate is open by then and does not hold it. Returning false lets the mixdown carry on as
  // usual.
  test_hooks::SetMixHook([gate](test_hooks::MixPoint point, uint64_t) {
    if (point != test_hooks::MixPoint::wavBlock) return false;
    std::unique_lock lock(gate->mutex);
    gate->held = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->released; });
    return false;
  });
  // A fatal assertion leaves the test early. The destructor then opens the gate, so that the
  // teardown does not wait for a recovery that nobody releases; a second release does no harm.
  struct Releaser {
    std::shared_ptr<Gate> gate;
    ~Releaser() { gate->Release(); }  // the hook goes in TearDown, once the workers have ended
  } releaser{gate};

  // Answered maybe after the test has ended (when it fails early).
  const auto log = std::make_shared<std::vector<std::pair<std::string, MethodResponse>>>();
  auto& answers = *log;
  // Unlike Call this does not wait, so a call can stay unanswered while others are sent and
  // answered.
  const auto send = [&](const std::string& method, EncodableValue args) {
    channel.InvokeMethod(method, std::move(args),
                         [log, method](MethodResponse r) { log->emplace_back(method, std::move(r)); });
  };
  const auto answered = [&](const std::string& method) {
    return std::any_of(answers.begin(), answers.end(), [&](const auto& a) { return a.first == method; });
  };
  const auto waitFor = [&](const std::function<bool()>& done) {
    for (int i = 0; i < qvtest::scaled(2000) && !done(); ++i) runner.WaitAndRun(5);
    // Asked once more after the loop, so a condition that came true in the last round still
    // counts.
    return done();
  };

  const std::string old = Utf8(dir / "old.wav"), recording = Utf8(dir / "new.wav");
  send("recoverTracks", StartArgs(old));
  // The start may go out only when the recovery is known to be inside the hook; otherwise it could
  // succeed just by being earlier. `held` is written on another thread, hence the lock.
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(gate->mutex);
    return gate->held;
  })) << "the recovery reached its first block";
  send("start", StartArgs(recording));
  send("isRecording", {});
  // isRecording was sent after the start, so its answer means that the start has been answered
  // too, and the two stand at indexes 0 and 1.
  ASSERT_TRUE(waitFor([&] { return answered("isRecording"); })) << "the start waited behind the recovery";
  // With the gate still shut, an answer here would mean that the recovery had not been running
  // beside the start.
  EXPECT_FALSE(answered("recoverTracks"));
  ASSERT_EQ(answers[0].first, "start");
  EXPECT_EQ(answers[0].second.kind, MethodResponse::Kind::success) << answers[0].second.message;
  EXPECT_EQ(answers[1].second.result, EncodableValue(true));

  gate->Release();
  ASSERT_TRUE(waitFor([&] { return answered("recoverTracks"); }));
  // The recovery's was the only answer outstanding in this log, so it is the last entry.
  EXPECT_EQ(answers.back().second.result, EncodableValue(true)) << answers.back().second.message;
  EXPECT_TRUE(fs::exists(dir / "old.wav"));
  EXPECT_FALSE(fs::exists(dir / "old.system.pcm"));

  // The new recording is still running, so its tracks are in use: the call must be refused and
  // leave them in place.
  const MethodResponse refused = Call("recoverTracks", StartArgs(recording));
  EXPECT_EQ(refused.code, "recording_running");
  EXPECT_TRUE(fs::exists(dir / "new.system.pcm"));
  WaitForSound();  // the recording has audio to mix, however busy the machine
  const MethodResponse stop = Call("stop");
  EXPECT_EQ(stop.result, EncodableValue(recording)) << stop.message;
  EXPECT_TRUE(fs::exists(dir / "new.wav"));
}

// Every decision of the plugin (the answer's code, whether the tracks go or stay, whether the WAV
// is written into their space) is the same when every text it knows says something else: here
// all of them say the same.
TEST_F(ChannelFixture, NoDecisionDependsOnTheWordingOfAFailure) {
  // What a round is compared by. The message is left out on purpose, since it is the one part that
  // may differ between the rounds.
  struct Outcome {
    std::string code;
    std::vector<std::string> files;
    bool operator==(const Outcome&) const = default;
  };
  const auto filesIn = [](const fs::path& folder) {
    std::vector<std::string> names;
    // Only the names, without the folder, which differs between the rounds; sorted, because a
    // directory is listed in no particular order.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  struct Case {
    std::string name;
    std::string expectedCode;
    // Runs in a folder of its own, which exists and is empty, and returns the answer whose code is
    // compared.
    std::function<MethodResponse(const fs::path& folder)> run;
  };
  const auto recover = [this](const fs::path& folder) {
    return Call("recoverTracks", StartArgs(Utf8(folder / "r.wav")));
  };
  const std::vector<Case> cases{
      {"start without arguments", "bad_args", [this](const fs::path&) { return Call("start", {}); }},
      {"start in a missing folder", "files_failed",
       [this](const fs::path& folder) { return Call("start", StartArgs(Utf8(folder / "absent" / "r.wav"))); }},
      {"start without speakers", "start_failed",
       [this](const fs::path& folder) {
         SyntheticDevice none;
         none.present = false;
         backend->Set(Flow::render, none);
         const MethodResponse r = Call("start", StartArgs(Utf8(folder / "r.wav")));
         // Puts a working device back, because the last case has to start a recording.
         backend->Set(Flow::render, SyntheticDevice{});
         return r;
       }},
      {"stop without a recording", "not_recording", [this](const fs::path&) { return Call("stop"); }},
      {"recovery of empty tracks", "no_audio",
       [&](const fs::path& folder) {
         WriteFloats(folder / "r.system.pcm", 0, 0.0f);
         WriteFloats(folder / "r.mic.pcm", 0, 0.0f);
         return recover(folder);
       }},
      {"recovery without room beside the tracks", "",
       [&](const fs::path& folder) {
         WriteFloats(folder / "r.system.pcm", 40000, 0.25f);
         WriteFloats(folder / "r.mic.pcm", 20000, 0.1f);
         // Answering true at each block makes writing the WAV beside the tracks fail. The recovery
         // must still succeed, by using the tracks' own space, so no code is expected.
         test_hooks::SetMixHook([](test_hooks::MixPoint p, uint64_t) { return p == test_hooks::MixPoint::wavBlock; });
         const MethodResponse r = recover(folder);
         test_hooks::SetMixHook({});
         return r;
       }},
      {"recovery whose WAV cannot take its name", "write_failed",
       [&](const fs::path& folder) {
         WriteFloats(folder / "r.system.pcm", 40000, 0.25f);
         WriteFloats(folder / "r.mic.pcm", 20000, 0.1f);
         // Here the failure comes after the blocks, at the wavSynced point: the recovery must
         // report write_failed and keep both tracks.
         test_hooks::SetMixHook([](test_hooks::MixPoint p, uint64_t) { return p == test_hooks::MixPoint::wavSynced; });
         const MethodResponse r = recover(folder);
         test_hooks::SetMixHook({});
         return r;
       }},
      {"recovery of the running recording", "recording_running",
       [this](const fs::path& folder) {
         const std::string wav = Utf8(folder / "r.wav");
         // Left running on purpose, since stopping here would turn the tracks into a WAV before
         // they are listed.
         Call("start", StartArgs(wav));
         return Call("recoverTracks", StartArgs(wav));  // stopped once its files are listed
       }},
  };
  const auto runAll = [&](const std::string& round) {
    std::vector<Outcome> outcomes;
    for (const auto& c : cases) {
      // The round is part of the name, so the second round finds no files of the first.
      const fs::path folder = dir / (round + " " + c.name);
      fs::create_directories(folder);
      const MethodResponse r = c.run(folder);
      // Listed before the stop below, which would change the files of a running recording.
      outcomes.push_back({r.code, filesIn(folder)});
      // The next case, or the next round, must begin without a recording.
      if (Call("isRecording").result == EncodableValue(true)) Call("stop");
    }
    return outcomes;
  };

  const std::vector<Outcome> asWorded = runAll("as worded");
  // The first round has to be right in itself; two rounds that agree on a wrong code would prove
  // nothing.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(asWorded[i].code, cases[i].expectedCode) << cases[i].name;
  // The indexes 5, 6 and 7 are positions in `cases`, counted from 0, so a case inserted before
  // them moves these checks.
  EXPECT_EQ(asWorded[5].files, (std::vector<std::string>{"r.wav"})) << "mixed in the tracks' space";
  EXPECT_EQ(asWorded[6].files, (std::vector<std::string>{"r.mic.pcm", "r.system.pcm"})) << "the tracks stay whole";
  EXPECT_EQ(asWorded[7].files, (std::vector<std::string>{"r.mic.pcm", "r.mixroom", "r.system.pcm"}))
      << "the running recording's tracks are left alone";

  // The texts are shared with the plugin and the synthetic backend, so a change through this
  // reference reaches both at once.
  FailureTexts& texts = Texts();
  const FailureTexts saved = texts;
  // Listed by hand: a text added to FailureTexts is reworded only if it is entered here too.
  const std::vector<const char * FailureTexts::*> fields{
      &FailureTexts::noAudioSystem,   &FailureTexts::noSpeakers,
      &FailureTexts::noMicrophone,    &FailureTexts::cannotOpen,
      &FailureTexts::noFormat,        &FailureTexts::refused,
      &FailureTexts::noAttach,        &FailureTexts::wouldNotStart,
      &FailureTexts::noResponse,      &FailureTexts::cannotCreateFiles,
      &FailureTexts::noRoom,          &FailureTexts::notRecording,
      &FailureTexts::noAudio,         &FailureTexts::cannotWrite,
      &FailureTexts::noRoomForWav,    &FailureTexts::outputPathRequired,
      &FailureTexts::recordingRunning};
  // One text for every failure: a decision taken by comparing texts could no longer tell any two
  // failures apart.
  for (const auto field : fields) texts.*field = "Something went wrong.";
  const std::vector<Outcome> reworded = runAll("reworded");
  // Put back before anything is compared, as other tests in the same process expect the real
  // wording.
  texts = saved;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Compared with the first round rather than with fixed values, so the files of cases without a
    // list of their own above are covered too.
    EXPECT_EQ(reworded[i].code, asWorded[i].code) << cases[i].name;
    EXPECT_EQ(reworded[i].files, asWorded[i].files) << cases[i].name;
  }
}
