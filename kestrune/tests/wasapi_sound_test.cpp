// The WASAPI backend against a sound server (wine's PulseAudio driver and a private server with
// null devices): the default microphone opens, and its packets come with their frames, a
// readable format and performance-counter positions on the recording's clock.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/audio_backend.h"
#include "capture/dsp.h"

using namespace kestrune;

TEST(WasapiWithSoundServer, TheMicrophoneDeliversTimedPackets) {
  auto backend = CreatePlatformBackend();
  std::string error;
  auto context = backend->CreateContext(error);
  ASSERT_TRUE(context) << error;
  if (context->DefaultEndpointId(Flow::capture).empty()) GTEST_SKIP() << "No sound server with a microphone";

  auto stream = context->Open(Flow::capture, false, error);
  ASSERT_TRUE(stream) << error;
  const StreamFormat format = stream->format();
  ASSERT_GT(format.sampleRate, 0u);
  EXPECT_NE(format.sample, SampleFormat::unknown);
  EXPECT_FALSE(stream->deviceId().empty());
  EXPECT_EQ(stream->deviceId(), context->DefaultEndpointId(Flow::capture));

  Clock& clock = SystemClock();
  const int64_t start = clock.Now();
  int64_t frames = 0, lastPosition = 0;
  std::vector<float> mono;
  // Reads until a second of sound has arrived (or ten seconds passed): a loaded machine delivers
  // late, never more than real time.
  while (frames < static_cast<int64_t>(format.sampleRate) && clock.Now() - start < 100'000'000) {
    uint32_t size = 0;
    ASSERT_TRUE(stream->NextPacketSize(size));
    if (size == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    Packet packet;
    ASSERT_TRUE(stream->GetBuffer(packet));
    Downmix(format, packet.data, packet.frames, (packet.flags & kPacketSilent) != 0, mono);
    if ((packet.flags & kPacketTimestampError) == 0) {
      // Captured a moment ago, on the same clock.
      EXPECT_LE(packet.position, clock.Now());
      EXPECT_GT(packet.position, clock.Now() - 5'000'000);
      EXPECT_GE(packet.position, lastPosition);
      lastPosition = packet.position;
    }
    frames += packet.frames;
    stream->ReleaseBuffer(packet.frames);
  }
  // The sound keeps pace with the clock (the device hands it over in blocks of its own).
  const double seconds = static_cast<double>(frames) / format.sampleRate;
  const double elapsed = static_cast<double>(clock.Now() - start) / 10'000'000;
  EXPECT_GE(seconds, 1.0);
  EXPECT_LT(seconds, elapsed + 0.5);
}
