#pragma once
// The progress record of a mixdown written into a track's own space (MixToWavInPlace): what the
// mixdown needs to go on after a crash, and the block arithmetic that makes going on safe.
//
// Sample i of the host track is read from byte 4i and its mixed sample written to byte 44 + 2i.
// A block [d, d + len) is converted only once the record says that everything before d is, and
// the record says so only once the block is on the disk; after a crash the block is converted
// again from the floats still on the disk, which its own output must not have reached:
// 44 + 2(d + len) <= 4d, so len <= d - 22. The first block's output does reach its input, so that
// input (SavedSamples floats, which the header overwrites too) is kept in the record; the blocks
// after it grow from there (42, 84, 168, ... samples) up to 2^20 samples (4 MB in, 2 MB out).
//
// The record (little-endian):
//   0  "KMIXREC1"
//   8  u32 version (1)
//  12  u32 host track: 0 the system track, 1 the microphone track
//  16  u64 samples of the WAV
//  24  u32 gain (the bits of a float)
//  28  u32 saved samples S = min(64, samples)
//  32  S floats: the host's first S samples as they were before the mixdown
//  32 + 4S  u32 CRC-32 of the bytes before it
// then, from the next multiple of 8, two progress slots of 24 bytes: u64 sequence, u64 samples
// converted, u32 CRC-32 of those 16 bytes, u32 0. The valid slot with the higher sequence holds
// the progress; each update writes the other slot, so a torn write leaves the last one intact.
//
// The host track carries its own mark from before its first block is converted until it becomes
// the WAV (the header then takes the mark's place), so that a track that may hold converted
// samples is never taken for raw floats without a record that says how far it got. The mark
// (little-endian, over the host's first bytes, which no block writes and the record keeps):
//   0  "KMIXTRK1"
//   8  u64 samples of the WAV
//  16  u32 gain (the bits of a float)
//  20  u32 host track: 0 the system track, 1 the microphone track
//  24  u32 CRC-32 of the bytes before it
//  28  two progress slots of 8 bytes: u32 samples converted, u32 CRC-32 of "KMIXDONE" and those
//      4 bytes
// The track's slots say how far the track itself got: each block is on the disk before its slot
// says so, and the slot before the record, so that the record says what the track says or one
// block less (killed in between, or a record's torn update). Each update writes the other slot
// (the slot of the block's number), and the larger valid progress holds; the mark writes both.
// A record is trusted only with progress that the slots prove: a copy put back from before (a
// backup) would convert again blocks whose floats are gone. The slots check out on their own, so
// that a track whose name part is damaged is still known as one under way. A track marked by a
// version before the slots has none that checks out: its progress is not proven.
// A record without a valid progress slot of its own is one cut short as it was first written
// while its track is unmarked (nothing converted), and one that lost its progress while it is
// marked.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace kestrune {

// The record of one in-place mixdown, as read from its file or about to be written to it.
struct MixRecord {
  bool systemHosts = true;   // the system track holds the WAV; else the microphone track does
  uint64_t samples = 0;      // of the WAV
  float gain = 1.0f;         // of the whole mix
  std::vector<float> saved;  // the host's first SavedSamples(samples) samples before the mixdown
  uint64_t sequence = 0;     // of the progress slot last written (0: none)
  uint64_t done = 0;         // samples converted: always the end of a block

  // The bytes the record takes on the disk.
  size_t Bytes() const;
  // The end of the block that starts at sample `at` (0, or the end of a block).
  uint64_t BlockEnd(uint64_t at) const;
  // The number of the block that starts at sample `at` (0 for the first).
  uint64_t BlockIndex(uint64_t at) const;
  // The most samples a block holds.
  size_t LargestBlock() const;
};

// How many of the host's first samples the record of a WAV of `samples` samples keeps.
uint64_t SavedSamples(uint64_t samples);

// Writes `record` at the start of `file` (a new file, or the room kept for it): its fixed part,
// then its first progress slot (sequence 1, `record.done`), and puts it on the disk. False with
// errno set when a step failed.
bool WriteMixRecord(std::FILE* file, MixRecord& record);

// Writes `record.done` under the next sequence into the slot that the last update did not use,
// and puts it on the disk. False with errno set when it failed.
bool SaveMixProgress(std::FILE* file, MixRecord& record);

enum class RecordRead {
  absent,   // there is no record
  torn,     // its fixed part does not check out: cut short as it was first written, or damaged since
  unknown,  // not a record this mixdown wrote (another version, or values it never writes)
  valid,    // `record` holds it, with the progress of its newest valid slot
};
// Reads the record at `path`. A valid record whose progress slots are both invalid has sequence 0
// and done 0.
RecordRead ReadMixRecord(const std::filesystem::path& path, MixRecord& record);

// The bytes of the host track's mark, and of the mark with its progress slots.
inline constexpr size_t kHostMarkBytes = 28;
inline constexpr size_t kHostMarkWithProgressBytes = kHostMarkBytes + 2 * 8;

// Writes the mark of `record`'s mixdown over the first bytes of the host track `file`, with both
// progress slots at `record.done`, and puts it on the disk. False with errno set when it failed.
bool WriteHostMark(std::FILE* file, const MixRecord& record);

// Writes `done` into the host track's progress slot for block number `block` (the block that
// starts there) and puts it on the disk. False with errno set when it failed.
bool SaveTrackProgress(std::FILE* file, uint64_t done, uint64_t block);

enum class TrackState {
  raw,        // raw floats as the recording wrote them: no mixdown has touched it
  marked,     // an in-place mixdown has begun on it
  converted,  // every block is converted: it starts with the WAV's header
};
// What the first bytes of a track say of an in-place mixdown.
struct TrackMark {
  TrackState state = TrackState::raw;
  bool found = false;          // the track exists
  bool intact = false;         // the whole mark checks out (`mark` holds its values), or a whole WAV
                               // header does (`mark.samples` holds the samples it names)
  bool progressKnown = false;  // a progress slot checks out: `mark.done` is how far the track got
  MixRecord mark;
};
// Reads the track at `path`. A mark that does not check out still counts as one, and so do
// progress slots that check out without it.
TrackMark ReadTrackMark(const std::filesystem::path& path);

// Whether the whole mark `mark` was written for the mixdown that `record` describes.
bool MarkMatches(const MixRecord& mark, const MixRecord& record);

}  // namespace kestrune
