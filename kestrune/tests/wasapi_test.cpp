// The WASAPI backend on a system without audio devices (wine with its audio drivers disabled).

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/capture_session.h"
#include "test_folders.h"

using namespace kestrune;
namespace fs = std::filesystem;

TEST(Wasapi, WithoutAnAudioDeviceStartFailsWithTheNoSpeakersText) {
  auto backend = CreatePlatformBackend();
  std::string error;
  auto context = backend->CreateContext(error);
  // A missing device does not stop the context from being made. It shows only afterwards, as an
  // empty endpoint id and a failed Open.
  ASSERT_TRUE(context) << error;
  EXPECT_EQ(context->DefaultEndpointId(Flow::render), "");
  EXPECT_FALSE(context->Open(Flow::capture, false, error));
  EXPECT_EQ(error, "No microphone found.");
  // The session below gets the backend itself, so the context used for these checks is let go
  // first.
  context.reset();

  const qvtest::FreshFolder folder{"kestrune-wasapi-test"};
  const fs::path& dir = folder.path;
  CaptureSession session(*backend, SystemClock());
  CaptureError failure;
  EXPECT_FALSE(session.Start(dir / "r.system.pcm", dir / "r.mic.pcm", dir / "r.wav", failure));
  EXPECT_EQ(failure.kind, Failure::device);
  // Both directions lack a device here, and the session's failure names the speakers, not the
  // microphone.
  EXPECT_EQ(failure.text, "No speakers or headphones found to record from.");
  EXPECT_FALSE(fs::exists(dir / "r.system.pcm")) << "a start that fails leaves no track";
  EXPECT_FALSE(session.recording());
}
