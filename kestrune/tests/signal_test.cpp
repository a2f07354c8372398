// The signal path of a capture thread: downmix, resampling and placing blocks on the time line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "capture/dsp.h"
#include "capture/files.h"
#include "capture/stream_timeline.h"
#include "capture/synthetic_backend.h"
#include "capture/track_writer.h"
#include "test_folders.h"

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

std::vector<float> Resample(double ratio, const std::vector<float>& in, const std::vector<size_t>& splits) {
  Resampler r;
  r.Reset(ratio);
  std::vector<float> all, part;
  size_t at = 0;
  for (size_t i = 0; i <= splits.size(); ++i) {
    const size_t end = i < splits.size() ? splits[i] : in.size();
    r.Process(in.data() + at, end - at, part);
    all.insert(all.end(), part.begin(), part.end());
    at = end;
  }
  return all;
}

std::vector<float> Ramp(size_t n) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = std::sin(0.01f * static_cast<float>(i)) * 0.5f + 0.001f * (i % 7);
  return v;
}

fs::path TempFile(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / qvtest::runFolderName("kestrune-signal-test");
  fs::create_directories(dir);
  return dir / name;
}

std::vector<float> ReadFloats(const fs::path& path) {
  std::vector<float> out(fs::file_size(path) / sizeof(float));
  std::FILE* f = OpenFile(path, "rb");
  EXPECT_TRUE(f);
  if (f) {
    EXPECT_EQ(std::fread(out.data(), sizeof(float), out.size(), f), out.size());
    std::fclose(f);
  }
  return out;
}

}  // namespace

TEST(Resampler, AnySplitOfTheSameInputGivesTheSameOutput) {
  const std::vector<float> input = Ramp(4410);
  for (double rate : {48000.0, 44100.0, 8000.0, 22050.0}) {
    const double ratio = rate / 16000.0;
    const std::vector<float> whole = Resample(ratio, input, {});
    for (const std::vector<size_t>& splits :
         std::vector<std::vector<size_t>>{{1}, {2, 3, 4}, {441, 882, 1000}, {4409}, {17, 1500, 1501, 3333}}) {
      EXPECT_EQ(Resample(ratio, input, splits), whole) << "rate " << rate;
    }
    // About rate/16000 inputs per output.
    EXPECT_NEAR(static_cast<double>(whole.size()), input.size() / ratio, 2.0) << "rate " << rate;
  }
}

TEST(Resampler, BoxAverageAt48kHz) {
  std::vector<float> in(480);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i % 3);  // 0,1,2 -> mean 1
  std::vector<float> out;
  Resampler r;
  r.Reset(3.0);
  r.Process(in.data(), in.size(), out);
  ASSERT_EQ(out.size(), 160u);
  for (float v : out) EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(Resampler, At8kHzEachInputBecomesThePreviousAndTheMidpoint) {
  const std::vector<float> in{0.5f, 1.0f, -1.0f};
  std::vector<float> out;
  Resampler r;
  r.Reset(0.5);
  r.Process(in.data(), in.size(), out);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f}));
}

TEST(Resampler, AnUnknownRateGivesNothingInsteadOfHanging) {
  std::vector<float> in(10, 0.5f), out{1.0f};
  Resampler r;
  r.Reset(0.0);
  r.Process(in.data(), in.size(), out);
  EXPECT_TRUE(out.empty());
}

struct DownmixCase {
  const char* name;
  SampleFormat sample;
  uint16_t channels;
  std::vector<double> frame;  // one frame's channel values
  float expected;
};

TEST(Downmix, EachFormatByItsTagAndEveryChannel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<DownmixCase> cases{
      {"int16 mono", SampleFormat::int16, 1, {0.5}, 0.5f},
      {"int16 stereo", SampleFormat::int16, 2, {0.5, -0.25}, 0.125f},
      {"int24 stereo", SampleFormat::int24, 2, {0.75, 0.25}, 0.5f},
      {"int32 six channels", SampleFormat::int32, 6, {0.5, 0.5, 0.25, 0.25, -0.5, 0.0}, 1.0f / 6.0f},
      {"float stereo", SampleFormat::float32, 2, {0.3, 0.1}, 0.2f},
      {"float with NaN", SampleFormat::float32, 2, {nan, 0.5}, 0.25f},
      {"float with infinity", SampleFormat::float32, 2, {inf, -inf}, 0.0f},
      {"unknown format", SampleFormat::unknown, 2, {0.5, 0.5}, 0.0f},
  };
  for (const auto& c : cases) {
    const uint32_t bytes = StreamFormat::BytesPerSample(c.sample) ? StreamFormat::BytesPerSample(c.sample) : 4;
    StreamFormat format{48000, c.channels, c.sample, bytes * c.channels};
    std::vector<uint8_t> data(format.blockAlign * 3);
    for (uint32_t f = 0; f < 3; ++f) {
      for (uint16_t ch = 0; ch < c.channels; ++ch) {
        EncodeSample(c.sample == SampleFormat::unknown ? SampleFormat::float32 : c.sample, c.frame[ch],
                     data.data() + f * format.blockAlign + ch * bytes);
      }
    }
    std::vector<float> mono;
    Downmix(format, data.data(), 3, false, mono);
    ASSERT_EQ(mono.size(), 3u) << c.name;
    for (float v : mono) EXPECT_NEAR(v, c.expected, 1e-4) << c.name;
  }
}

TEST(Downmix, SilentPacketsHolesAndShortFramesGiveZeros) {
  StreamFormat stereo{48000, 2, SampleFormat::float32, 8};
  std::vector<uint8_t> data(80);
  for (size_t i = 0; i < 20; ++i) EncodeSample(SampleFormat::float32, 0.5, data.data() + 4 * i);
  std::vector<float> mono;
  Downmix(stereo, data.data(), 10, /*silent=*/true, mono);
  EXPECT_EQ(mono, std::vector<float>(10, 0.0f));
  Downmix(stereo, nullptr, 10, false, mono);
  EXPECT_EQ(mono, std::vector<float>(10, 0.0f));
  StreamFormat lying{48000, 2, SampleFormat::float32, 4};  // a frame too small for its channels
  Downmix(lying, data.data(), 10, false, mono);
  EXPECT_EQ(mono, std::vector<float>(10, 0.0f));
}

TEST(TrackNames, LastExtensionOfTheFileOnly) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"C:\\rec\\42.wav", "C:\\rec\\42.system.pcm"},
      {"C:\\a.b\\rec", "C:\\a.b\\rec.system.pcm"},
      {"C:\\rec\\x.y.wav", "C:\\rec\\x.y.system.pcm"},
      {"/home/u/a.b/rec", "/home/u/a.b/rec.system.pcm"},
      {"noext", "noext.system.pcm"},
  };
  for (const auto& [wav, system] : cases) EXPECT_EQ(SystemTrackPath(wav), system) << wav;
  EXPECT_EQ(MicTrackPath("C:\\rec\\42.wav"), "C:\\rec\\42.mic.pcm");
}

// A block at a given time after the origin, its length and whether its timestamp holds.
struct Block {
  int64_t atMs;
  size_t samples;
  bool valid = true;
  float value = 0.5f;
};

struct TrackCase {
  const char* name;
  std::vector<Block> blocks;
  int64_t written;     // samples in the file afterwards
  size_t zerosBefore;  // zeros in front of the last block's samples
  float level;
};

TEST(TrackWriter, PlacesBlocksOnTheTimeLine) {
  const int64_t origin = 123'456'789;
  const std::vector<TrackCase> cases{
      {"in time", {{0, 160}, {10, 160}}, 320, 0, 0.5f},
      {"200 ms late gets 3200 zeros", {{0, 160}, {210, 160}}, 160 + 3200 + 160, 3200, 0.5f},
      {"50 ms late is left alone", {{0, 160}, {60, 160}}, 320, 0, 0.5f},
      {"a late start gets the zeros of the gap", {{500, 160}}, 8000 + 160, 8000, 0.5f},
      {"150 ms ahead loses its lead", {{0, 4000}, {100, 3200, true, 0.25f}}, 4000 + 3200 - 2400, 0, 0.25f},
      {"no longer than its lead is dropped, level kept", {{0, 4000}, {100, 2400, true, 0.25f}}, 4000, 0, 0.5f},
      {"timestamp error is appended", {{0, 160}, {900, 160, false}}, 320, 0, 0.5f},
      {"before the origin is appended", {{0, 160}, {-5000, 160}}, 320, 0, 0.5f},
  };
  for (const auto& c : cases) {
    const fs::path path = TempFile("track.pcm");
    TrackWriter w;
    ASSERT_TRUE(w.Open(path, origin));
    for (const auto& b : c.blocks) {
      std::vector<float> block(b.samples, b.value);
      w.Write(block.data(), block.size(), origin + b.atMs * 10'000, b.valid);
    }
    EXPECT_TRUE(w.Close()) << c.name;
    EXPECT_EQ(w.written(), c.written) << c.name;
    EXPECT_NEAR(w.level(), c.level, 1e-6) << c.name;
    const auto samples = ReadFloats(path);
    ASSERT_EQ(static_cast<int64_t>(samples.size()), c.written) << c.name;
    const size_t lastLength = c.written > 0 ? c.blocks.back().samples : 0;
    if (c.zerosBefore > 0) {
      const size_t tail = samples.size() - std::min(lastLength, samples.size());
      for (size_t i = tail - c.zerosBefore; i < tail; ++i) ASSERT_EQ(samples[i], 0.0f) << c.name << " @" << i;
      if (tail > c.zerosBefore) { EXPECT_NE(samples[tail - c.zerosBefore - 1], 0.0f) << c.name; }
    }
    EXPECT_NE(samples.back(), 0.0f) << c.name;
  }
}

TEST(TrackWriter, SilentBlockSetsLevelToZeroAndNothingIsWrittenWithoutAFile) {
  TrackWriter w;
  std::vector<float> block(160, 0.5f);
  w.Write(block.data(), block.size(), 0, true);  // no file: ignored
  EXPECT_EQ(w.written(), 0);
  ASSERT_TRUE(w.Open(TempFile("silent.pcm"), 0));
  w.Write(block.data(), block.size(), 0, true);
  EXPECT_FLOAT_EQ(w.level(), 0.5f);
  std::vector<float> zeros(160, 0.0f);
  w.Write(zeros.data(), zeros.size(), 100'000, true);
  EXPECT_EQ(w.level(), 0.0f);
  EXPECT_TRUE(w.Close());
}

#if !defined(_WIN32)
TEST(TrackWriter, AFullDiskIsReportedWhenTheTrackCloses) {
  TrackWriter w;
  ASSERT_TRUE(w.Open("/dev/full", 0));
  std::vector<float> block(40000, 0.5f);
  w.Write(block.data(), block.size(), 0, false);
  EXPECT_FALSE(w.Close());
  EXPECT_TRUE(fs::exists("/dev/full"));
}
#endif

// A stream that reports only what is waiting (PulseAudio) is read by a thread that may be held
// up; the clock times given to its samples must still be the times they were captured.
TEST(StreamTimeline, SamplesKeepTheirCaptureTimesWhenTheReaderIsHeldUp) {
  struct Case {
    const char* name;
    double drift;        // how much slower than its nominal rate the device runs
    double stallAt;      // the reader sleeps from here (s)...
    double stallFor;     // ...this long
    double dropAt;       // the server drops what is captured from here (s)...
    double dropFor;      // ...this long
  };
  const Case cases[] = {
      {"steady", 0, 0, 0, 0, 0},
      {"reader held up 0.5 s", 0, 3.0, 0.5, 0, 0},
      {"reader held up 1.5 s twice", 0, 3.0, 1.5, 0, 0},
      {"device clock 0.2 % slow", 0.002, 0, 0, 0, 0},
      {"server dropped 1 s", 0, 0, 0, 3.0, 1.0},
  };
  constexpr uint32_t kRate = 48000;
  constexpr double kFragment = 0.010;  // the server hands over 10 ms at a time...
  constexpr double kDelivery = 0.003;  // ...this long after its last sample was captured
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double rate = kRate * (1.0 - c.drift);
    StreamTimeline timeline(kRate);
    // Capture time (s) of the stream's n-th delivered frame: frames of the dropped span never come.
    const uint64_t dropFirst = static_cast<uint64_t>(c.dropAt * rate), dropCount = static_cast<uint64_t>(c.dropFor * rate);
    auto captured = [&](uint64_t n) {
      if (dropCount && n >= dropFirst) n += dropCount;
      return static_cast<double>(n) / rate;
    };
    auto arrivedBy = [&](double t) {  // frames delivered by clock time t
      const double fragments = std::floor((t - kDelivery) / kFragment);
      if (fragments <= 0) return uint64_t{0};
      uint64_t n = static_cast<uint64_t>(fragments * kFragment * rate);
      if (dropCount && n > dropFirst) n = n < dropFirst + dropCount ? dropFirst : n - dropCount;
      return n;
    };
    const uint64_t fragmentFrames = static_cast<uint64_t>(kFragment * rate);
    uint64_t taken = 0, inClient = 0;
    double worst = 0;
    int reads = 0;
    for (double now = 0.005; now < 60.0; now += 0.005) {
      const bool stalled = now >= c.stallAt && now < c.stallAt + c.stallFor;
      const bool stalledAgain = c.stallFor > 1 && now >= 30.0 && now < 30.0 + c.stallFor;
      if (stalled || stalledAgain) continue;
      // Right after the server's drop, until the bounds of before it have aged out (two windows),
      // the samples after the gap may be placed early by up to the gap.
      if (c.dropFor && now >= c.dropAt && now < c.dropAt + c.dropFor + 4.1) {
        inClient = arrivedBy(now);
        timeline.Read(static_cast<int64_t>(now * 1e7), inClient - taken);
        timeline.Take(inClient - taken);
        taken = inClient;
        continue;
      }
      // Each look at the stream moves at most one fragment from the socket into the client's
      // queue; only the queue counts as waiting. The reader takes packets of at most 10 ms.
      while (true) {
        inClient = std::min(arrivedBy(now), inClient + fragmentFrames);
        const uint64_t waiting = inClient - taken;
        if (waiting == 0) break;
        const int64_t position = timeline.Read(static_cast<int64_t>(now * 1e7), waiting);
        const uint64_t packet = std::min<uint64_t>(waiting, kRate / 100);
        timeline.Take(packet);
        worst = std::max(worst, std::fabs(position / 1e7 - captured(taken)));
        taken += packet;
        ++reads;
      }
    }
    EXPECT_GT(reads, 1000);
    // A sample is placed at most a fragment and its delivery after it was captured.
    EXPECT_LT(worst, kFragment + kDelivery + 0.005);
  }
}
