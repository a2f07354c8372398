// The in-place mixdown's progress record on its own: its blocks, and what it reads back after a
// write that was cut short or damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "capture/files.h"
#include "capture/mix_record.h"
#include "capture/mix_to_wav.h"
#include "test_folders.h"

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

MixRecord RecordOf(uint64_t samples) {
  MixRecord record;
  record.samples = samples;
  record.saved.resize(static_cast<size_t>(SavedSamples(samples)));
  return record;
}

// Every block is written only over floats that blocks before it have read: the output of
// [d, d + len) ends at or before the input at d. The blocks cover the WAV without a gap.
TEST(MixBlocks, NeverReachTheSamplesTheyAreMadeFrom) {
  for (const uint64_t samples : std::vector<uint64_t>{1, 63, 64, 65, 106, 107, 5'000'000}) {
    SCOPED_TRACE(samples);
    const MixRecord record = RecordOf(samples);
    EXPECT_EQ(record.BlockEnd(0), record.saved.size()) << "the first block is the samples the record keeps";
    uint64_t at = record.saved.size(), index = 1;
    for (; at < samples; ++index) {
      const uint64_t end = record.BlockEnd(at);
      ASSERT_GT(end, at);
      EXPECT_LE(end - at, record.LargestBlock());
      EXPECT_LE(kWavHeaderBytes + 2 * end, 4 * at) << "block " << at << ".." << end << " writes over its own input";
      EXPECT_EQ(record.BlockIndex(at), index);
      at = end;
    }
    EXPECT_EQ(at, samples) << "the last block ends with the WAV";
  }
}

struct MixRecordFixture : ::testing::Test {
  qvtest::FreshFolder folder{"kestrune-mix-record-test"};
  fs::path dir = folder.path;
  fs::path path = dir / "rec.mixing";

  // A record of the microphone track's mixdown whose progress was saved at `progress`, in turn.
  MixRecord Write(const std::vector<uint64_t>& progress) {
    MixRecord record = RecordOf(1000);
    record.systemHosts = false;
    record.gain = 2.5f;
    for (size_t i = 0; i < record.saved.size(); ++i) record.saved[i] = 0.001f * static_cast<float>(i) - 0.03f;
    File file(OpenFile(path, "wb"));
    EXPECT_TRUE(file && WriteMixRecord(file.get(), record));
    for (uint64_t done : progress) {
      record.done = done;
      EXPECT_TRUE(SaveMixProgress(file.get(), record));
    }
    return record;
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(fs::file_size(path));
    File file(OpenFile(path, "rb"));
    EXPECT_TRUE(file && std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size());
    return bytes;
  }
  void Put(const std::vector<uint8_t>& bytes) const {
    File file(OpenFile(path, "wb"));
    ASSERT_TRUE(file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size());
  }
};

TEST_F(MixRecordFixture, AWrittenRecordReadsBack) {
  MixRecord read;
  EXPECT_EQ(ReadMixRecord(path, read), RecordRead::absent);

  const MixRecord written = Write({});
  EXPECT_EQ(fs::file_size(path), written.Bytes());
  ASSERT_EQ(ReadMixRecord(path, read), RecordRead::valid);
  EXPECT_EQ(read.done, 0u) << "nothing converted yet";
  EXPECT_EQ(read.sequence, 1u);

  const MixRecord progressed = Write({64, 106, 190});
  ASSERT_EQ(ReadMixRecord(path, read), RecordRead::valid);
  EXPECT_FALSE(read.systemHosts);
  EXPECT_EQ(read.samples, 1000u);
  EXPECT_EQ(read.gain, 2.5f);
  EXPECT_EQ(read.saved, progressed.saved);
  EXPECT_EQ(read.done, 190u);
  EXPECT_EQ(read.sequence, progressed.sequence);
}

// The two progress slots sit at the record's end, the newer last written over the older; a
// fixed part that does not check out was cut short as it was first written.
TEST_F(MixRecordFixture, ADamagedPartIsRefusedAndTheOtherSlotHoldsTheProgress) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&, size_t newest, size_t older)> damage;
    RecordRead read;
    uint64_t done;  // of a valid record
  };
  const Case cases[] = {
      {"undamaged", [](std::vector<uint8_t>&, size_t, size_t) {}, RecordRead::valid, 106},
      {"the newest slot's progress", [](std::vector<uint8_t>& b, size_t newest, size_t) { b[newest + 8] ^= 0x40; },
       RecordRead::valid, 64},
      {"the newest slot's checksum", [](std::vector<uint8_t>& b, size_t newest, size_t) { b[newest + 19] ^= 1; },
       RecordRead::valid, 64},
      {"the newest slot torn", [](std::vector<uint8_t>& b, size_t newest, size_t) { b.resize(newest + 12); },
       RecordRead::valid, 64},
      {"the older slot", [](std::vector<uint8_t>& b, size_t, size_t older) { b[older] ^= 1; }, RecordRead::valid, 106},
      {"both slots",
       [](std::vector<uint8_t>& b, size_t newest, size_t older) {
         b[newest] ^= 1;
         b[older] ^= 1;
       },
       RecordRead::valid, 0},
      {"the gain", [](std::vector<uint8_t>& b, size_t, size_t) { b[24] ^= 1; }, RecordRead::torn, 0},
      {"a saved sample", [](std::vector<uint8_t>& b, size_t, size_t) { b[32 + 4 * 10] ^= 0x80; }, RecordRead::torn, 0},
      {"the host track", [](std::vector<uint8_t>& b, size_t, size_t) { b[12] = 0; }, RecordRead::torn, 0},
      {"the name", [](std::vector<uint8_t>& b, size_t, size_t) { b[0] = 'X'; }, RecordRead::torn, 0},
      {"the fixed part torn", [](std::vector<uint8_t>& b, size_t, size_t) { b.resize(200); }, RecordRead::torn, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MixRecord written = Write({64, 106});  // sequence 3 in the second slot, 2 in the first
    std::vector<uint8_t> bytes = Bytes();
    c.damage(bytes, written.Bytes() - 24, written.Bytes() - 48);
    Put(bytes);
    MixRecord read;
    ASSERT_EQ(ReadMixRecord(path, read), c.read);
    if (c.read == RecordRead::valid) {
      EXPECT_EQ(read.done, c.done);
      EXPECT_EQ(read.saved, written.saved);
    }
  }
}

// A slot that checks out but calls a part of a block done is no record of this mixdown.
TEST_F(MixRecordFixture, ProgressInsideABlockIsNotThisMixdownsRecord) {
  Write({64, 100});
  MixRecord read;
  EXPECT_EQ(ReadMixRecord(path, read), RecordRead::unknown);
}

// The host track's own progress: each update writes the slot that the one before did not, so a
// torn update leaves the progress before it; the slots check out without the mark's name, so a
// track whose name part is damaged still shows that a mixdown is under way on it.
TEST_F(MixRecordFixture, TheTracksProgressOutlivesATornUpdateAndADamagedName) {
  const fs::path track = dir / "rec.system.pcm";
  EXPECT_FALSE(ReadTrackMark(track).found);
  std::vector<uint8_t> raw(4000);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 37 + 11);
  const auto put = [&](const std::vector<uint8_t>& bytes) {
    File file(OpenFile(track, "wb"));
    ASSERT_TRUE(file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size());
  };
  ASSERT_NO_FATAL_FAILURE(put(raw));
  EXPECT_EQ(ReadTrackMark(track).state, TrackState::raw);

  MixRecord record = RecordOf(1000);
  record.gain = 1.5f;
  {
    File file(OpenFile(track, "r+b"));
    ASSERT_TRUE(file && WriteHostMark(file.get(), record));
    ASSERT_TRUE(SaveTrackProgress(file.get(), 64, 1) && SaveTrackProgress(file.get(), 106, 2));
  }
  std::vector<uint8_t> marked(raw.size());
  {
    File file(OpenFile(track, "rb"));
    ASSERT_TRUE(file && std::fread(marked.data(), 1, marked.size(), file.get()) == marked.size());
  }
  EXPECT_TRUE(
      std::equal(marked.begin() + kHostMarkWithProgressBytes, marked.end(), raw.begin() + kHostMarkWithProgressBytes))
      << "the mark and its progress stay within their bytes";
  constexpr size_t newest = kHostMarkBytes, older = kHostMarkBytes + 8;  // block 2's slot is the first
  const struct Case {
    const char* name;
    std::vector<size_t> flipped;  // bytes damaged
    TrackState state;
    bool intact;
    bool progressKnown;
    uint64_t done;
  } cases[] = {
      {"undamaged", {}, TrackState::marked, true, true, 106},
      {"the newest slot torn", {newest + 5}, TrackState::marked, true, true, 64},
      {"the older slot", {older}, TrackState::marked, true, true, 106},
      {"both slots", {newest + 1, older + 6}, TrackState::marked, true, false, 0},
      {"the name", {2}, TrackState::marked, false, true, 106},
      {"the name and both slots", {2, newest + 1, older + 6}, TrackState::raw, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = marked;
    for (size_t at : c.flipped) bytes[at] ^= 0x10;
    ASSERT_NO_FATAL_FAILURE(put(bytes));
    const TrackMark read = ReadTrackMark(track);
    EXPECT_EQ(read.state, c.state);
    EXPECT_EQ(read.intact, c.intact);
    EXPECT_EQ(read.progressKnown, c.progressKnown);
    if (c.progressKnown) EXPECT_EQ(read.mark.done, c.done);
    if (c.intact) EXPECT_TRUE(MarkMatches(read.mark, record));
  }
}

}  // namespace
