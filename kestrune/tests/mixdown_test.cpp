// The mixdown of two raw tracks into the WAV file: exact samples and header bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "capture/audio_backend.h"
#include "capture/files.h"
#include "capture/mix_to_wav.h"
#include "test_folders.h"

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

struct MixFixture : ::testing::Test {
  qvtest::FreshFolder folder{"kestrune-mixdown-test"};
  fs::path dir = folder.path;
  fs::path system = dir / "rec.system.pcm";
  fs::path mic = dir / "rec.mic.pcm";
  fs::path wav = dir / "rec.wav";

  static void WriteTrack(const fs::path& path, const std::vector<float>& samples) {
    std::FILE* f = OpenFile(path, "wb");
    ASSERT_TRUE(f);
    if (!samples.empty()) { ASSERT_EQ(std::fwrite(samples.data(), 4, samples.size(), f), samples.size()); }
    ASSERT_EQ(std::fclose(f), 0);
  }

  static std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::vector<uint8_t> bytes(fs::file_size(path));
    std::FILE* f = OpenFile(path, "rb");
    EXPECT_TRUE(f);
    if (f) {
      EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
      std::fclose(f);
    }
    return bytes;
  }

  std::vector<int16_t> Samples() const {
    auto bytes = ReadBytes(wav);
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

  // The 44 header bytes, written out field by field.
  static std::vector<uint8_t> Header(uint32_t n) {
    const uint32_t data = 2 * n, riff = 2 * n + 36;
    auto b = [](uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); };
    return {'R', 'I', 'F',  'F',  b(riff, 0), b(riff, 1), b(riff, 2), b(riff, 3), 'W',        'A',        'V',
            'E', 'f', 'm',  't',  ' ',        16,         0,          0,          0,          1,          0,
            1,   0,   0x80, 0x3E, 0,          0,          0x00,       0x7D,       0,          0,          2,
            0,   16,  0,    'd',  'a',        't',        'a',        b(data, 0), b(data, 1), b(data, 2), b(data, 3)};
  }
};

struct MixCase {
  const char* name;
  std::vector<float> system;
  std::vector<float> mic;
  std::vector<int16_t> expected;
};

}  // namespace

TEST_F(MixFixture, SamplesAndHeaderForSmallTracks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<MixCase> cases{
      // Peak 0.45: gain 2.0.
      {"gain 2", {0.25f, -0.45f, 0.1f}, {0.0f, 0.0f, 0.15f}, {16383, -29490, 16383}},
      // Peak 0.1: gain capped at 4.0, not 9.0.
      {"gain capped at 4", {0.1f, 0.05f}, {}, {13106, 6553}},
      // Peak 1.8: gain 0.5.
      {"gain 0.5", {0.9f, -0.5f}, {0.9f, 0.0f}, {29490, -8191}},
      // The longer microphone track sets the length; its tail is the microphone alone.
      {"longer microphone", {0.45f}, {0.0f, 0.225f, -0.45f}, {29490, 14745, -29490}},
      // A mixed value at or past full scale becomes 32767 either way, never -32768.
      {"only zeros", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0, 0, 0}},
      // NaN counts as silence and plays no part in the gain.
      {"NaN input", {nan, 0.45f}, {0.1f, 0.0f}, {0, 29490}},
  };
  for (const auto& c : cases) {
    WriteTrack(system, c.system);
    WriteTrack(mic, c.mic);
    CaptureError error;
    ASSERT_TRUE(MixToWav(system, mic, wav, error)) << c.name << ": " << error;
    const auto bytes = ReadBytes(wav);
    ASSERT_EQ(bytes.size(), 44 + 2 * c.expected.size()) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), Header(c.expected.size())) << c.name;
    EXPECT_EQ(Samples(), c.expected) << c.name;
  }
}

TEST_F(MixFixture, FullScaleIsSymmetric) {
  // After the gain of 0.9/peak the loudest is 0.9; samples of the other sign at the same size
  // come out as the mirror image, and -1.0 would become -32767.
  WriteTrack(system, {1.0f, -1.0f, 0.5f});
  WriteTrack(mic, {});
  CaptureError error;
  ASSERT_TRUE(MixToWav(system, mic, wav, error));
  EXPECT_EQ(Samples(), (std::vector<int16_t>{29490, -29490, 14745}));
}

TEST_F(MixFixture, AMissingTrackIsSilence) {
  WriteTrack(system, {0.45f, -0.225f});
  CaptureError error;
  ASSERT_TRUE(MixToWav(system, dir / "absent.pcm", wav, error));
  EXPECT_EQ(Samples(), (std::vector<int16_t>{29490, -14745}));
}

TEST_F(MixFixture, FailuresLeaveNoWavAndKeepTheTracks) {
  struct Case {
    const char* name;
    bool tracksExist;
    fs::path output;
    Failure failure;
    const char* error;
  };
  const std::vector<Case> cases{
      {"two empty tracks", true, wav, Failure::noAudio, "The recording produced no audio."},
      {"no tracks at all", false, wav, Failure::noAudio, "The recording produced no audio."},
      {"missing folder", true, dir / "absent" / "rec.wav", Failure::cannotWrite,
       "Could not write the finished recording."},
  };
  for (const auto& c : cases) {
    fs::remove(system);
    fs::remove(mic);
    if (c.tracksExist) {
      WriteTrack(system, std::string(c.name) == "missing folder" ? std::vector<float>{0.5f} : std::vector<float>{});
      WriteTrack(mic, {});
    }
    CaptureError error;
    EXPECT_FALSE(MixToWav(system, mic, c.output, error)) << c.name;
    EXPECT_EQ(error.kind, c.failure) << c.name;
    EXPECT_EQ(error.text, c.error) << c.name;
    EXPECT_FALSE(fs::exists(c.output)) << c.name;
    EXPECT_EQ(fs::exists(system), c.tracksExist) << c.name;
  }
}

#if !defined(_WIN32)
TEST_F(MixFixture, AFullDiskFailsTheMixdownAndLeavesTheDeviceAlone) {
  // Small enough to fit the write buffer: the failure surfaces on close. Large enough to fill
  // it: the failure surfaces on a chunk.
  for (size_t n : {size_t{3}, size_t{200000}}) {
    WriteTrack(system, std::vector<float>(n, 0.25f));
    WriteTrack(mic, {});
    CaptureError error;
    EXPECT_FALSE(MixToWav(system, mic, "/dev/full", error)) << n;
    EXPECT_EQ(error.kind, Failure::noRoom) << n << ": the device is full, and says so";
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_TRUE(fs::exists(system));
  }
}
#endif

TEST_F(MixFixture, PastTheSizeLimitTheDataIsCappedNotWrapped) {
  WriteTrack(system, {0.1f, 0.2f, 0.45f, 0.9f, 0.9f});
  WriteTrack(mic, {});
  CaptureError error;
  ASSERT_TRUE(MixToWav(system, mic, wav, error, {}, /*maxSamples=*/3));
  const auto bytes = ReadBytes(wav);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44), Header(3));
  // The gain comes from the samples kept.
  EXPECT_EQ(Samples(), (std::vector<int16_t>{6553, 13106, 29490}));
  EXPECT_EQ(kWavMaxSamples, 2147483629u);
  EXPECT_LE(2 * kWavMaxSamples + 36, 0xFFFFFFFFull);
}

// With the writers' chunk peaks the mixdown reads only the chunks that can hold the peak; the
// WAV is the same as with a full scan, also when the hints do not cover a track.
TEST_F(MixFixture, ChunkPeaksFromTheWritersGiveTheSameWav) {
  std::vector<float> s(5 * kMixChunk + 123), m(3 * kMixChunk + 7);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(0.01f * static_cast<float>(i));
  for (size_t i = 0; i < m.size(); ++i) m[i] = 0.1f * std::sin(0.003f * static_cast<float>(i));
  s[3 * kMixChunk + 5] = 0.7f;  // the peak of the mix, in the fourth chunk
  m[3 * kMixChunk + 5] = -0.05f;
  s[kMixChunk] = std::numeric_limits<float>::quiet_NaN();
  m[2 * kMixChunk + 1] = std::numeric_limits<float>::infinity();

  // The peaks as a track writer gathers them.
  auto peaksOf = [](const std::vector<float>& v) {
    ChunkPeaks p((v.size() + kMixChunk - 1) / kMixChunk, 0.0f);
    for (size_t i = 0; i < v.size(); ++i) p[i / kMixChunk] = std::max(p[i / kMixChunk], std::fabs(v[i]));
    return p;
  };
  const ChunkPeaks ps = peaksOf(s), pm = peaksOf(m), shortHint(2, 1.0f);
  WriteTrack(system, s);
  WriteTrack(mic, m);
  CaptureError error;
  ASSERT_TRUE(MixToWav(system, mic, wav, error));
  const auto scanned = ReadBytes(wav);
  for (const MixHints& hints : {MixHints{&ps, &pm}, MixHints{&ps, &shortHint}, MixHints{&ps, nullptr}}) {
    ASSERT_TRUE(MixToWav(system, mic, wav, error, hints));
    EXPECT_EQ(ReadBytes(wav), scanned);
  }
  EXPECT_EQ(Samples()[3 * kMixChunk + 5], 29490);
}

TEST_F(MixFixture, TheMixWrittenInPlaceIsTheSameWav) {
  // Either track the longer one; a torn last sample; values that the mix leaves out.
  std::vector<float> longer(4 * kMixChunk + 321), shorter(kMixChunk + 5);
  for (size_t i = 0; i < longer.size(); ++i) longer[i] = 0.3f * std::sin(0.02f * static_cast<float>(i));
  for (size_t i = 0; i < shorter.size(); ++i) shorter[i] = -0.2f * std::sin(0.005f * static_cast<float>(i));
  longer[2 * kMixChunk] = std::numeric_limits<float>::quiet_NaN();
  for (const bool systemLonger : {true, false}) {
    SCOPED_TRACE(systemLonger);
    WriteTrack(system, systemLonger ? longer : shorter);
    WriteTrack(mic, systemLonger ? shorter : longer);
    CaptureError error;
    ASSERT_TRUE(MixToWav(system, mic, wav, error)) << error;
    const auto expected = ReadBytes(wav);
    fs::remove(wav);
    std::FILE* torn = OpenFile(systemLonger ? system : mic, "ab");
    std::fputc(0x3f, torn);
    std::fclose(torn);
    ASSERT_TRUE(MixToWavInPlace(system, mic, wav, error)) << error;
    EXPECT_EQ(ReadBytes(wav), expected);
    EXPECT_FALSE(fs::exists(system));
    EXPECT_FALSE(fs::exists(mic));
  }
  CaptureError error;
  EXPECT_FALSE(MixToWavInPlace(system, mic, wav, error));
  EXPECT_EQ(error.text, "The recording produced no audio.");
  EXPECT_EQ(error.kind, Failure::noAudio);
}

namespace {

// The mix as plain per-sample arithmetic, one sample at a time: the WAV's samples must be these,
// bit for bit, whichever way the mixdown gets there.
std::vector<int16_t> ReferenceMix(const std::vector<float>& system, const std::vector<float>& mic) {
  const size_t n = std::max(system.size(), mic.size());
  const auto at = [](const std::vector<float>& track, size_t i) { return i < track.size() ? track[i] : 0.0f; };
  std::vector<float> sums(n);
  float peak = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float sum = at(system, i) + at(mic, i);
    sums[i] = std::isfinite(sum) ? sum : 0.0f;
    peak = std::max(peak, std::fabs(sums[i]));
  }
  const float gain = peak > 0.0f ? std::min(0.9f / peak, 4.0f) : 1.0f;
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const float v = std::clamp(sums[i] * gain, -1.0f, 1.0f);
    out[i] = static_cast<int16_t>(static_cast<int32_t>(v * 32767.0f));
  }
  return out;
}

// A tone of `n` samples.
std::vector<float> Tone(size_t n, float amplitude, float step) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(step * static_cast<float>(i));
  return v;
}

}  // namespace

// Lengths that end inside and after a group of samples handled together, sums that clip,
// overflow or are not numbers in every position of such a group, silence and tracks of unequal
// lengths (also across a chunk): the WAV, written beside the tracks or in their place, holds the
// reference samples.
TEST_F(MixFixture, EveryPathMatchesThePlainPerSampleMix) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    std::string name;
    std::vector<float> system, mic;
  };
  std::vector<Case> cases{
      {"loud tracks past full scale",
       {3.0f, -5.0f, 1.0f, -1.0f, 0.999f, -0.5f, 2.5f, -2.5f, 4.9f, -4.9f, 0.0f, 1.5f, -1.5f},
       {2.0f, 0.1f, 1.0f, -1.0f, 0.001f, -4.5f, 0.0f, 0.0f, 0.1f, -0.1f, 0.0f, -1.5f}},
      {"sums that overflow count as silence",
       {big, -big, big, 0.5f, big, -big, 0.25f, big, -0.75f},
       {big, -big, -big, 0.5f, big / 2, -big / 2, 0.25f, 0.0f, 0.0f}},
      {"not finite in every position of a group",
       {nan, 0.1f, inf, -0.2f, -inf, 0.3f, nan, -0.4f, inf, 0.5f, -inf, nan, 0.6f, inf, -0.7f, nan, 0.8f},
       {0.1f, nan, 0.1f, -inf, 0.1f, inf, 0.1f, nan, -inf, 0.1f, inf, 0.1f, 0.1f, -inf, 0.1f, 0.1f, nan}},
      {"a peak too small to divide by", std::vector<float>(19, tiny), {-tiny, 0.0f, tiny}},
      {"silence", std::vector<float>(23, 0.0f), std::vector<float>(17, -0.0f)},
      {"the peak in the last sample", Tone(8 * 5 + 3, 0.1f, 0.3f), {}},
      {"the microphone across a chunk", Tone(5, 0.3f, 0.1f), Tone(kMixChunk + 13, 0.2f, 0.01f)},
      {"the system track across a chunk", Tone(2 * kMixChunk + 1, 0.05f, 0.02f), Tone(kMixChunk - 1, 0.4f, 0.003f)},
  };
  cases[5].system.back() = -0.6f;
  for (const size_t n : std::initializer_list<size_t>{1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33}) {
    cases.push_back({"length " + std::to_string(n), Tone(n, 0.3f, 0.7f), Tone(n / 2, 0.2f, 1.1f)});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> expected = ReferenceMix(c.system, c.mic);
    WriteTrack(system, c.system);
    WriteTrack(mic, c.mic);
    CaptureError error;
    ASSERT_TRUE(MixToWav(system, mic, wav, error)) << error;
    const auto beside = ReadBytes(wav);
    EXPECT_EQ(std::vector<uint8_t>(beside.begin(), beside.begin() + 44), Header(expected.size()));
    EXPECT_EQ(Samples(), expected);
    fs::remove(wav);
    ASSERT_TRUE(MixToWavInPlace(system, mic, wav, error)) << error;
    EXPECT_EQ(ReadBytes(wav), beside);
  }
}
