// The capture client over the channel: how the plugin's answers map to results and failures,
// the level stream's pacing, and a recording through the real plugin with a synthetic device.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

#include "capture/failure.h"
#include "capture/kestrune_plugin.h"
#include "capture/synthetic_backend.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "platform/channels.h"
#include "platform/kestrune.h"
#include "platform/meeting_capture.h"
#include "tests/support/screen_test.h"

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// The platform thread of these tests is the test's own event loop.
class EventLoopRunner : public engine::TaskRunner {
 public:
  // A queued call is used even on the loop's own thread, so a task never runs inside Post: it
  // waits for the next turn of the event loop. Answers therefore arrive only while a test lets the
  // loop run.
  void Post(std::function<void()> task) override {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }
};

// How the fake plugin answers one method.
struct Answer {
  // A default Answer is a success carrying a null value. The last two kinds send no envelope at
  // all: notImplemented is an empty reply, garbage a single byte that the client cannot decode.
  enum Kind { success, error, notImplemented, garbage } kind = success;
  EncodableValue value;
  std::string code;
  std::string message;
};

// Gives each test a messenger installed as the application's one, with no handler on the channel
// until the test sets one. InstallFakePlugin answers from `answers` and logs each call in `calls`,
// so a test fills the first, runs an operation and reads the second.
struct ChannelFixture : ::testing::Test {
  EventLoopRunner runner;
  // Keeps the address of `runner`, so it must stay declared after it: members are destroyed in
  // reverse order, and the messenger then goes before the runner it posts to.
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(&runner);
  std::map<std::string, Answer> answers;
  std::vector<std::pair<std::string, EncodableValue>> calls;

  // The application gets a bare pointer while the fixture keeps ownership, so TearDown must clear
  // it before the messenger is destroyed.
  void SetUp() override { setAppMessenger(messenger.get()); }
  void TearDown() override { setAppMessenger(nullptr); }

  void InstallFakePlugin() {
    messenger->SetMessageHandler(
        Kestrune::channelName, [this](const engine::Bytes& bytes, std::shared_ptr<engine::BinaryReply> reply) {
          auto call = engine::StandardMethodCodec::GetInstance().DecodeMethodCall(bytes.data(), bytes.size());
          // A failed assertion here leaves only the handler, not the test: no reply is sent and
          // nothing is added to `calls`.
          ASSERT_TRUE(call);
          calls.emplace_back(call.value->method, call.value->arguments);
          // A method without an entry gets a default Answer inserted by operator[], and so
          // succeeds with null.
          const Answer& a = answers[call.value->method];
          const auto& codec = engine::StandardMethodCodec::GetInstance();
          switch (a.kind) {
            case Answer::success: reply->Send(codec.EncodeSuccessEnvelope(a.value)); break;
            case Answer::error: reply->Send(codec.EncodeErrorEnvelope(a.code, a.message, {})); break;
            case Answer::notImplemented: reply->Send({}); break;
            case Answer::garbage: reply->Send({0x42}); break;
          }
        });
  }

  // Only declared here, because its body calls Await, which is declared further down.
  template <typename T>
  static T Wait(QCoro::Task<T> task);
};

// Runs the event loop until the task has finished; its failure is rethrown here.
// (QCoro::waitFor never returns when the task fails.)
template <typename T>
T Await(QCoro::Task<T> task) {
  // Stays empty until the task delivers a value, so T needs no default constructor.
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  // The coroutine reaches these locals through the lambda object, so the lambda is kept in a named
  // variable that outlives every suspension; called as a temporary, it would be gone when the
  // coroutine resumed.
  auto run = [&]() -> QCoro::Task<> {
    try {
      result = co_await std::move(task);
    } catch (...) { error = std::current_exception(); }
    // Set after success and failure alike, so that a task that throws ends the wait at once
    // instead of using up the 10 seconds.
    done = true;
  };
  QCoro::Task<> running = run();
  EXPECT_TRUE(qvtest::waitUntil([&] { return done; }, 10000)) << "the task did not finish";
  // Comes before the result is read, since a failed task leaves `result` empty.
  if (error) std::rethrow_exception(error);
  return *result;
}

// Overload for tasks without a value: the general form stores its result in an optional, which
// cannot hold void. The task is wrapped in one that yields true, and a failure still passes
// through the wrapper to the caller.
void Await(QCoro::Task<> task) {
  // The task comes in as a parameter rather than a capture, so it is moved into the coroutine's
  // own frame.
  Await([](QCoro::Task<> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  }(std::move(task)));
}

template <typename T>
T ChannelFixture::Wait(QCoro::Task<T> task) {
  return Await(std::move(task));
}

// What an operation produced: a value, a CaptureException (code, message) or another failure.
using Outcome = std::variant<EncodableValue, std::pair<QString, QString>, std::string>;

// Turns each way an operation can end into one comparable value, so that the table below can hold
// results and failures in the same column. Of a failure other than CaptureException only the fact
// is kept, as "other"; its text is not compared.
Outcome RunOp(const std::function<QCoro::Task<EncodableValue>()>& op) {
  try {
    return Await(op());
  } catch (const CaptureException& e) {
    return std::make_pair(e.code(), e.message());
  } catch (const std::exception& e) { return std::string("other"); }
}

// These wrappers give every client call the same signature for the table. Calls without a result
// yield a null EncodableValue, which differs from any failure.
QCoro::Task<EncodableValue> isRecordingOp() { co_return EncodableValue(co_await Kestrune::isRecording()); }
QCoro::Task<EncodableValue> levelOp() { co_return EncodableValue(co_await Kestrune::level()); }
QCoro::Task<EncodableValue> startOp() {
  co_await Kestrune::start(QStringLiteral("C:/rec/1.wav"));
  co_return EncodableValue();
}
QCoro::Task<EncodableValue> stopOp() { co_return EncodableValue((co_await Kestrune::stop()).toStdString()); }
QCoro::Task<EncodableValue> privacyOp() {
  co_await Kestrune::openPrivacySettings();
  co_return EncodableValue();
}
// Goes through WindowsCapture instead of Kestrune directly. The capture lives in the coroutine's
// frame until stop has finished, and a missing path becomes the string "none" so that it cannot be
// mistaken for a null value.
QCoro::Task<EncodableValue> windowsStopOp() {
  WindowsCapture capture;
  auto path = co_await capture.stop();
  co_return path ? EncodableValue(path->toStdString()) : EncodableValue("none");
}

std::pair<QString, QString> Failure(const char* code, const char* message) {
  return {QString::fromUtf8(code), QString::fromUtf8(message)};
}

}  // namespace

TEST_F(ChannelFixture, AnswersOfThePluginMapToResultsAndFailures) {
  InstallFakePlugin();
  struct Case {
    const char* name;
    std::function<QCoro::Task<EncodableValue>()> op;
    std::string method;
    Answer answer;
    Outcome expected;
  };
  // The helpers fill only the fields their kind uses; InstallFakePlugin ignores the rest.
  const auto ok = [](EncodableValue v) { return Answer{Answer::success, std::move(v), "", ""}; };
  const auto err = [](const char* code, const char* message) { return Answer{Answer::error, {}, code, message}; };
  const Answer ni{Answer::notImplemented, {}, "", ""};
  const Answer garbage{Answer::garbage, {}, "", ""};
  const auto unsupported = Failure("unsupported", "Recording is not available on this platform.");
  // Queries fall back to a default on null, error or no implementation, while start and stop fail
  // with a code. An empty message is replaced by the client's own text, and a null path from stop
  // counts as a failure. WindowsCapture turns a stop error into no path, yet an unreadable answer
  // still comes through as a failure.
  const std::vector<Case> cases{
      {"isRecording true", isRecordingOp, "isRecording", ok(EncodableValue(true)), EncodableValue(true)},
      {"isRecording null", isRecordingOp, "isRecording", ok(EncodableValue()), EncodableValue(false)},
      {"isRecording error", isRecordingOp, "isRecording", err("x", "y"), EncodableValue(false)},
      {"isRecording not implemented", isRecordingOp, "isRecording", ni, EncodableValue(false)},
      {"isRecording unreadable", isRecordingOp, "isRecording", garbage, std::string("other")},
      {"start", startOp, "start", ok(EncodableValue()), EncodableValue()},
      {"start error", startOp, "start", err("start_failed", "No speakers or headphones found to record from."),
       Failure("start_failed", "No speakers or headphones found to record from.")},
      {"start error without message", startOp, "start", err("start_failed", ""),
       Failure("start_failed", "Could not start recording.")},
      {"start not implemented", startOp, "start", ni, unsupported},
      {"stop", stopOp, "stop", ok(EncodableValue("C:/rec/1.wav")), EncodableValue("C:/rec/1.wav")},
      {"stop null", stopOp, "stop", ok(EncodableValue()), Failure("stop_failed", "Recording produced no file.")},
      {"stop error", stopOp, "stop", err("stop_failed", "Not currently recording."),
       Failure("stop_failed", "Not currently recording.")},
      {"stop error without message", stopOp, "stop", err("stop_failed", ""),
       Failure("stop_failed", "Could not finish the recording.")},
      {"stop not implemented", stopOp, "stop", ni, unsupported},
      {"capture stop", windowsStopOp, "stop", ok(EncodableValue("C:/rec/1.wav")), EncodableValue("C:/rec/1.wav")},
      {"capture stop error", windowsStopOp, "stop", err("stop_failed", "Not currently recording."),
       EncodableValue("none")},
      {"capture stop unreadable", windowsStopOp, "stop", garbage, std::string("other")},
      {"level", levelOp, "getLevel", ok(EncodableValue(0.25)), EncodableValue(0.25)},
      {"level null", levelOp, "getLevel", ok(EncodableValue()), EncodableValue(0.0)},
      {"level error", levelOp, "getLevel", err("x", "y"), EncodableValue(0.0)},
      {"level not implemented", levelOp, "getLevel", ni, EncodableValue(0.0)},
      {"privacy", privacyOp, "openPrivacySettings", ok(EncodableValue()), EncodableValue()},
      {"privacy error", privacyOp, "openPrivacySettings", err("x", "denied"), Failure("x", "denied")},
      {"privacy not implemented", privacyOp, "openPrivacySettings", ni, EncodableValue()},
  };
  for (const auto& c : cases) {
    answers[c.method] = c.answer;
    // Cleared for each case, so that the count below proves one request per operation, with no
    // retry and no extra query.
    calls.clear();
    EXPECT_EQ(RunOp(c.op), c.expected) << c.name;
    // Must be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].first, c.method) << c.name;
  }
  // `calls` still holds the last case of the table, the privacy request, which sends null
  // arguments.
  EXPECT_EQ(calls[0].second, EncodableValue());
  answers["start"] = ok(EncodableValue());
  calls.clear();
  RunOp(startOp);
  ASSERT_EQ(calls.size(), 1u);
  // The path travels as a map with the single key outputPath, not as a bare string.
  EXPECT_EQ(calls[0].second,
            EncodableValue(EncodableMap{{EncodableValue("outputPath"), EncodableValue("C:/rec/1.wav")}}));
}

TEST_F(ChannelFixture, WithNoPluginQueriesAnswerDefaultsAndStartIsUnsupported) {
  // The first round has a messenger whose channel nobody handles, the second has no messenger at
  // all; the client must answer the same in both.
  for (bool withMessenger : {true, false}) {
    setAppMessenger(withMessenger ? messenger.get() : nullptr);
    EXPECT_EQ(RunOp(isRecordingOp), Outcome(EncodableValue(false)));
    EXPECT_EQ(RunOp(levelOp), Outcome(EncodableValue(0.0)));
    EXPECT_EQ(RunOp(startOp), Outcome(Failure("unsupported", "Recording is not available on this platform.")));
    EXPECT_EQ(RunOp(windowsStopOp), Outcome(EncodableValue("none")));
    EXPECT_EQ(RunOp(privacyOp), Outcome(EncodableValue()));
    EXPECT_FALSE(Wait(Kestrune::wasCutShort()));
    EXPECT_FALSE(Wait(Kestrune::recoverTracks(QStringLiteral("C:/rec/1.wav"))));
  }
}

TEST_F(ChannelFixture, WindowsCaptureConstants) {
  auto capture = MeetingCapture::create();
  ASSERT_TRUE(dynamic_cast<WindowsCapture*>(capture.get()));
  // No handler is installed in this test, so the permission cannot come from a plugin's answer.
  EXPECT_TRUE(Wait(capture->hasPermission(CaptureSource::microphone)));
  EXPECT_TRUE(Wait(capture->hasPermission(CaptureSource::systemAudio)));
  try {
    Await(capture->resume());
    // Reached only when resume returns normally; a different exception type would leave the test
    // body and fail it there.
    ADD_FAILURE() << "resume must fail";
  } catch (const UnsupportedCaptureOperation& e) { EXPECT_STREQ(e.what(), "Windows capture cannot pause"); }
  bool changed = false;
  // The returned object is held while the queue is run, so the check below is made with the
  // listener still in place.
  auto states = capture->stateChanges([&](bool) { changed = true; });
  qvtest::runQueued();
  EXPECT_FALSE(changed);
  capture->release();
  EXPECT_EQ(CaptureException(QStringLiteral("stop_failed"), QStringLiteral("Not currently recording.")).toString(),
            QStringLiteral("CaptureException(stop_failed): Not currently recording."));
}

TEST_F(ChannelFixture, LevelRequestsFollow250MsAfterEachAnswerAndNeverOverlap) {
  // The plugin holds every other answer back for 400 ms.
  QElapsedTimer clock;
  std::vector<qint64> requested, answered;
  int outstanding = 0, most = 0;
  messenger->SetMessageHandler(
      Kestrune::channelName, [&](const engine::Bytes&, std::shared_ptr<engine::BinaryReply> reply) {
        requested.push_back(clock.elapsed());
        // Counts requests not yet answered; a maximum of 1 at the end means that no request was
        // sent while another was pending.
        most = std::max(most, ++outstanding);
        const double level = 0.1 * static_cast<double>(requested.size());
        // Odd requests are answered without delay, even ones after 400 ms: the first has size 1
        // and waits 0, the second has size 2 and waits 400. A client that polled on a fixed 250 ms
        // beat would overlap during the held ones.
        const int delay = requested.size() % 2 ? 0 : 400;
        // The reply and the level are copied because the handler has returned by the time the
        // timer fires; the counters are shared by reference.
        QTimer::singleShot(delay, [&, reply, level] {
          // Lowered, and the time noted, before the reply is sent, so that anything the client
          // does on receiving it is already measured against a finished request.
          --outstanding;
          answered.push_back(clock.elapsed());
          reply->Send(engine::StandardMethodCodec::GetInstance().EncodeSuccessEnvelope(EncodableValue(level)));
        });
      });
  WindowsCapture capture;
  std::vector<double> levels;
  // Started just before subscribing, so the first entry of `requested` is the wait before the
  // first request.
  clock.start();
  auto subscription = capture.levels([&](double level) { levels.push_back(level); });
  // With a pause of 250 ms before each request, they fall at about 250, 500, 1150, 1400 and 2050
  // ms, so five levels need roughly two seconds of the five allowed.
  ASSERT_TRUE(qvtest::waitUntil([&] { return levels.size() >= 5; }, 5000));
  subscription.reset();  // the listener cancels
  const size_t requests = requested.size();
  // Time itself is what is tested: longer than a held answer and the pause after it passes, and no
  // request follows.
  qvtest::settle(700);
  // A held answer and its pause take 400 + 250 = 650 ms, less than the 700 just waited, so a
  // stream still alive would have shown itself.
  EXPECT_LE(requested.size(), requests + 0) << "no request after the listener cancelled";

  EXPECT_EQ(most, 1) << "requests overlapped";
  // The first request also waits for the pause instead of going out on subscribing. The bound is 5
  // ms under 250, which lets a slightly early timer pass.
  EXPECT_GE(requested[0], 245);
  // Request i is measured from answer i - 1. The second condition keeps the index inside
  // `answered`, which can be shorter when a request is still open.
  for (size_t i = 1; i < requested.size() && i - 1 < answered.size(); ++i) {
    EXPECT_GE(requested[i] - answered[i - 1], 245) << "request " << i;
  }
  // Exact equality works because 0.1 times 1 is not rounded and the level is sent as a double; the
  // second level is a real product and gets a tolerance.
  EXPECT_EQ(levels[0], 0.1);
  EXPECT_NEAR(levels[1], 0.2, 1e-12);
}

// The client and the plugin together: a recording on the synthetic device.
TEST_F(ChannelFixture, ARecordingThroughThePlugin) {
  EventLoopRunner platform;
  auto registrar = std::make_unique<engine::PluginRegistrar>("KestrunePluginCApi", messenger.get(), &platform);
  kestrune::KestrunePlugin::RegisterWithRegistrar(registrar.get(),
                                                  std::make_unique<kestrune::SyntheticBackend>(kestrune::SystemClock()),
                                                  kestrune::SystemClock(), kestrune::PlatformHooks{});
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("1700000000000.wav"));

  Await(Kestrune::start(wav));
  EXPECT_TRUE(Wait(Kestrune::isRecording()));
  // Time itself is what is tested here: the recording runs for a moment, which the length of the
  // WAV shows below.
  qvtest::settle(300);
  // The condition itself runs the event loop through Wait. Its outcome is not used here, since the
  // next line makes the actual check.
  qvtest::waitUntil([&] { return std::abs(Wait(Kestrune::level()) - 0.25) <= 0.01; });  // the level is measured
  EXPECT_NEAR(Wait(Kestrune::level()), 0.25, 0.01);
  // Stops through an object that did not start the recording, which shows that the client side
  // keeps no state needed for stopping.
  auto capture = MeetingCapture::create();
  const std::optional<QString> path = Wait(capture->stop());
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, wav);
  // A plain PCM WAV header takes 44 bytes, so the file must hold more than 3000 two-byte samples,
  // or 6044 bytes in all; a bare header would not pass.
  EXPECT_GT(QFile(wav).size(), 44 + 2 * 3000);
  // The track file beside the WAV, named after it, must be gone once stop has returned.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("1700000000000.system.pcm"))));
  EXPECT_FALSE(Wait(Kestrune::isRecording()));
  EXPECT_EQ(Wait(capture->stop()), std::nullopt);  // nothing records any more
  // Released by hand while the temporary folder still exists; `dir` is declared later and would
  // otherwise be destroyed first.
  registrar.reset();
}

// What failed is read from the answer's code alone: every failure the plugin sends gives its kind
// whatever its text says, through the real plugin too with its texts all made the same; a code the
// client does not know is unknown.
TEST_F(ChannelFixture, AFailureIsKnownByItsCodeWhateverItsText) {
  using kestrune::Failure;
  // The left side goes through the plugin's own FailureCode, so plugin and client are checked
  // against each other, not against codes spelled out in the test.
  const std::pair<Failure, CaptureFailure> kinds[] = {
      {Failure::badArguments, CaptureFailure::badArguments},
      {Failure::noRoom, CaptureFailure::noRoom},
      {Failure::cannotCreateFiles, CaptureFailure::cannotCreateFiles},
      {Failure::device, CaptureFailure::device},
      {Failure::noAudio, CaptureFailure::noAudio},
      {Failure::cannotWrite, CaptureFailure::cannotWrite},
      {Failure::notRecording, CaptureFailure::notRecording},
      {Failure::recordingRunning, CaptureFailure::recordingRunning},
  };
  for (const auto& [failure, kind] : kinds) {
    // Two of the texts describe a particular failure, and each is paired with all eight kinds, so
    // reading the kind from the text would give a wrong one in most of the 32 combinations.
    for (const char* text : {"", "There is no room on the disk for the recording.", "No microphone found.", "?"}) {
      const CaptureException e(QString::fromUtf8(kestrune::FailureCode(failure)), QString::fromUtf8(text));
      EXPECT_EQ(e.kind(), kind) << kestrune::FailureCode(failure) << " / " << text;
    }
  }
  EXPECT_EQ(CaptureException(QStringLiteral("unsupported"), QString()).kind(), CaptureFailure::unsupported);
  // Here the message looks like a code, but only the first argument may decide the kind.
  EXPECT_EQ(CaptureException(QStringLiteral("stop_failed"), QStringLiteral("no_room")).kind(), CaptureFailure::unknown);

  EventLoopRunner platform;
  auto registrar = std::make_unique<engine::PluginRegistrar>("KestrunePluginCApi", messenger.get(), &platform);
  auto backend = std::make_unique<kestrune::SyntheticBackend>(kestrune::SystemClock());
  // Kept because ownership moves into the plugin on the next line; it is used below to change the
  // device, before the registrar is released.
  kestrune::SyntheticBackend* synthetic = backend.get();
  kestrune::KestrunePlugin::RegisterWithRegistrar(registrar.get(), std::move(backend), kestrune::SystemClock(),
                                                  kestrune::PlatformHooks{});
  kestrune::FailureTexts& texts = kestrune::Texts();
  // A copy, not a reference: the texts are overwritten through `texts` and must be put back at the
  // end.
  const kestrune::FailureTexts saved = texts;
  texts.cannotCreateFiles = texts.noSpeakers = texts.notRecording = "Something went wrong.";
  QTemporaryDir dir;
  // Gives nothing when the task succeeds, so an operation that wrongly works fails the comparison
  // instead of passing unnoticed.
  const auto kindOf = [](QCoro::Task<> task) -> std::optional<CaptureFailure> {
    try {
      Await(std::move(task));
    } catch (const CaptureException& e) { return e.kind(); }
    return std::nullopt;
  };
  // The folder "absent" is never created, so the file cannot be opened for writing.
  EXPECT_EQ(kindOf(Kestrune::start(dir.filePath(QStringLiteral("absent/1.wav")))), CaptureFailure::cannotCreateFiles);
  kestrune::SyntheticDevice none;
  none.present = false;
  // Takes away the playback device before the next start, which then fails for the device although
  // its folder exists.
  synthetic->Set(kestrune::Flow::render, none);
  EXPECT_EQ(kindOf(Kestrune::start(dir.filePath(QStringLiteral("2.wav")))), CaptureFailure::device);
  // Both starts above failed, so there is nothing to stop. Written out instead of using kindOf
  // because the message is checked as well.
  try {
    Await(Kestrune::stop());
    ADD_FAILURE() << "nothing records";
  } catch (const CaptureException& e) {
    EXPECT_EQ(e.kind(), CaptureFailure::notRecording);
    EXPECT_EQ(e.message(), QStringLiteral("Something went wrong.")) << "the text is only carried";
  }
  texts = saved;
  registrar.reset();
}
