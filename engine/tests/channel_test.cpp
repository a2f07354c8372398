/*
 * Drives MethodChannel and the binary messenger beneath it through a task runner that the tests
 * pump by hand. A call goes from the channel through the messenger to a handler, and the answer
 * comes back to the caller's callback as a MethodResponse. Nothing is delivered until the runner
 * is pumped, so the tests can look at the state between sending, handling and answering.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/method_channel.h"
#include "engine/task_runner.h"

using namespace engine;

namespace {

// Member order matters: the messenger is built from the runner's address and the channel from the
// messenger's, so each is destroyed before what it points to.
struct Fixture : ::testing::Test {
  QueueTaskRunner runner;
  std::unique_ptr<BinaryMessenger> messenger = CreateMessenger(&runner);
  MethodChannel channel{messenger.get(), "test/channel"};

  MethodResponse Invoke(const std::string& method, EncodableValue args = {}) {
    std::optional<MethodResponse> response;
    channel.InvokeMethod(method, std::move(args), [&](MethodResponse r) { response = std::move(r); });
    EXPECT_FALSE(response) << "the reply must never arrive synchronously";
    // The loop ends at the first reply or after 200 rounds, so a lost reply fails the expectation
    // below and yields a default response instead of hanging.
    for (int i = 0; i < 200 && !response; ++i) runner.WaitAndRun(10);
    EXPECT_TRUE(response);
    return response.value_or(MethodResponse{});
  }
};

}  // namespace

TEST_F(Fixture, OutcomesAsTheCallerSeesThem) {
  channel.SetMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "ok")
      result->Success(EncodableValue(call.arguments.LongValue() + 1));
    else if (call.method == "fail")
      result->Error("bad_args", "Missing outputPath.", EncodableValue("d"));
    else
      result->NotImplemented();
  });

  auto r = Invoke("ok", EncodableValue(int32_t{41}));
  EXPECT_EQ(r.kind, MethodResponse::Kind::success);
  // 41 went out as an int32 and comes back as 42; reading it with LongValue keeps the check
  // independent of the integer width of the answer.
  EXPECT_EQ(r.result.LongValue(), 42);

  r = Invoke("fail");
  EXPECT_EQ(r.kind, MethodResponse::Kind::error);
  EXPECT_EQ(r.code, "bad_args");
  EXPECT_EQ(r.message, "Missing outputPath.");
  EXPECT_EQ(r.details, EncodableValue("d"));

  EXPECT_EQ(Invoke("other").kind, MethodResponse::Kind::notImplemented);

  // The same "ok" succeeded above, so the different outcome comes from the removed handler alone.
  channel.SetMethodCallHandler(nullptr);
  EXPECT_EQ(Invoke("ok").kind, MethodResponse::Kind::noHandler);
}

TEST_F(Fixture, AResultDroppedUnansweredMeansNotImplemented) {
  // The handler owns the result and lets it go unanswered; its destruction is what produces the
  // reply.
  channel.SetMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {});
  EXPECT_EQ(Invoke("x").kind, MethodResponse::Kind::notImplemented);
}

TEST_F(Fixture, DeferredReplyFromAnotherThreadArrivesOnceAndASecondIsRefused) {
  std::unique_ptr<MethodResult> pending;
  // Moving the result out keeps it alive after the handler returns, which leaves the call open.
  channel.SetMethodCallHandler(
      [&](const MethodCall&, std::unique_ptr<MethodResult> result) { pending = std::move(result); });
  int replies = 0;
  MethodResponse last;
  channel.InvokeMethod("stop", {}, [&](MethodResponse r) {
    ++replies;
    last = std::move(r);
  });
  runner.RunPending();
  ASSERT_TRUE(pending);
  EXPECT_EQ(replies, 0);

  bool first = false, second = true;
  std::thread worker([&] {
    first = pending->Success(EncodableValue("/tmp/out.wav"));
    second = pending->Error("late", "too late");
  });
  // The join also makes the worker's writes to the two plain bools visible here.
  worker.join();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  pending.reset();  // destroying an answered result sends nothing more
  // Keeps pumping after the first reply so that a wrongly sent second one would be counted.
  for (int i = 0; i < 5; ++i) runner.WaitAndRun(5);
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(last.kind, MethodResponse::Kind::success);
  EXPECT_EQ(last.result, EncodableValue("/tmp/out.wav"));
}

TEST_F(Fixture, TheRawReplyIsAcceptedOnce) {
  std::shared_ptr<BinaryReply> held;
  messenger->SetMessageHandler("raw", [&](const Bytes&, std::shared_ptr<BinaryReply> reply) { held = reply; });
  int calls = 0;
  messenger->Send("raw", {1}, [&](std::optional<Bytes>) { ++calls; });
  runner.RunPending();
  ASSERT_TRUE(held);
  // An empty reply still uses up the one answer allowed.
  EXPECT_TRUE(held->Send({}));
  EXPECT_FALSE(held->Send({}));
  runner.RunPending();
  EXPECT_EQ(calls, 1);
}

TEST_F(Fixture, MalformedCallsAndRepliesAreReportedNotCrashed) {
  bool handled = false;
  channel.SetMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult>) { handled = true; });
  std::optional<Bytes> reply;
  // Sent through the messenger to skip the channel's own encoding; the bytes fail to decode as a
  // call, so the caller gets an error envelope and the handler never runs.
  messenger->Send("test/channel", {42, 42}, [&](std::optional<Bytes> r) { reply = std::move(r); });
  runner.RunPending();
  EXPECT_FALSE(handled);
  ASSERT_TRUE(reply);
  auto envelope = StandardMethodCodec::GetInstance().DecodeEnvelope(reply->data(), reply->size());
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope.value->code, "bad_args");

  // The opposite direction: the call is fine, but the reply bytes are no valid envelope.
  messenger->SetMessageHandler("garbage", [](const Bytes&, std::shared_ptr<BinaryReply> r) { r->Send({9, 9}); });
  MethodChannel garbage(messenger.get(), "garbage");
  std::optional<MethodResponse> response;
  garbage.InvokeMethod("x", {}, [&](MethodResponse r) { response = r; });
  runner.RunPending();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, MethodResponse::Kind::malformed);
}

TEST_F(Fixture, AMessageQueuedWhenTheMessengerGoesAwayIsDropped) {
  bool answered = false;
  // This handler answers at once, so a delivered call would set the flag during the pumping below.
  channel.SetMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) { result->Success(); });
  channel.InvokeMethod("late", {}, [&](MethodResponse) { answered = true; });
  messenger.reset();  // the engine shuts down with the call still queued
  for (int i = 0; i < 5; ++i) runner.WaitAndRun(10);
  EXPECT_FALSE(answered);
}
