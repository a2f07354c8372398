#pragma once
// The mixdown of a recording's two raw tracks into one 16,000 Hz mono 16-bit PCM WAV file
// (wav_format.h): beside the tracks (mix_to_wav.cpp) or in their own space (mix_in_place.cpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "capture/failure.h"
#include "capture/wav_format.h"

namespace kestrune {

// The samples that the mixdown reads and mixes at a time.
inline constexpr size_t kMixChunk = 16384;

// The loudest |sample| of each chunk of kMixChunk samples of a track, gathered by its writer.
using ChunkPeaks = std::vector<float>;

// What the track writers saw, so that the mixdown finds the peak of the mix from the few chunks
// that can hold it instead of reading both tracks in full twice. Missing or shorter than its
// track: the track is scanned.
struct MixHints {
  const ChunkPeaks* system = nullptr;
  const ChunkPeaks* mic = nullptr;
};

// Adds the two tracks sample by sample, scales the sum so that its peak lands at 0.9 of full
// scale (raising quiet recordings at most four times) and writes the WAV. A track that cannot
// be opened counts as silence. On failure `error` says why and no WAV is left behind; the tracks
// are never touched. Recordings longer than `maxSamples` are cut there.
// Failures: noAudio (nothing to mix); noRoom when the samples could not be written (or put on the
// disk) for want of room; cannotWrite for any other failure, also when the WAV was written in
// full and only putting it on the disk or giving it its name failed.
bool MixToWav(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
              const std::filesystem::path& output, CaptureError& error, const MixHints& hints = {},
              uint64_t maxSamples = kWavMaxSamples);

// The same mix for a disk without room for the WAV beside the tracks (it filled during the
// recording): the WAV is written into the longer track's own file, whose samples are read ahead
// of what is written (2 bytes per sample out, 4 in), and that file is then cut to size and
// renamed to `output`; the other track is removed. Needs no free space beyond a progress record
// of a few hundred bytes (MixRecordPath: written into the room that ReserveMixRoom kept, or
// created), made durable before any sample is converted and after
// each converted block, so that a mixdown cut short at any moment is finished by
// ResumeMixInPlace (MixToWavInPlace resumes it too). Without room for that record the tracks are
// left untouched (noRoom). Only for when MixToWav found no room.
bool MixToWavInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                     const std::filesystem::path& output, CaptureError& error);

// Keeps room on the disk for the in-place mixdown's progress record (MixRoomPath), taken when the
// recording starts; false when the disk has not even that. The record is written into this room
// and then given its own name. Removed with the tracks.
bool ReserveMixRoom(const std::filesystem::path& output);

enum class Resumed {
  nothing,   // no in-place mixdown was under way (a record cut short in its writing is removed)
  finished,  // the WAV is complete at `output`, the tracks and the record are gone
  failed,    // it could not be finished now; everything is left for a later try
};
// Finishes the in-place mixdown of `output` that its progress record says was cut short: from the
// last block the record calls done, with the record's gain and length, whatever stage it reached.
// A track that carries the mark of an in-place mixdown (mix_record.h) without a record to trust
// (none, damaged, of another version or of another mixdown, or without its progress), or whose
// record's progress its own does not prove (an older copy put back: behind the track by more
// than the one block that a kill or a torn write leaves), fails with unfinishedMix and leaves
// every file as it is: such a track is never taken for raw floats.
Resumed ResumeMixInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                         const std::filesystem::path& output, CaptureError& error);

// For tests: the points of a mixdown where a crash leaves something for the next start to finish.
namespace test_hooks {
enum class MixPoint {
  wavBlock,        // a block of the WAV beside the tracks is to be written (index: the block)
  wavWritten,      // the WAV is written in full, not yet put on the disk
  wavSynced,       // the WAV is on the disk under its temporary name
  wavPlaced,       // the WAV has its name; the tracks are still there
  trackRemoved,    // one track is removed, the other not yet
  recordCreated,   // the in-place progress record is to be written (into the kept room, or a new file)
  recordSynced,    // the record and its folder entry are on the disk; nothing converted yet
  blockHalf,       // half of converted block `index` is written over the host track
  blockSynced,     // converted block `index` is on the disk; neither the track nor the record says so yet
  markSynced,      // the track's mark says that block `index` is done; the record does not yet
  progressSynced,  // the record says that block `index` is done
  headerWritten,   // the WAV header is written over the host track, not yet cut to size
  hostCut,         // the host track is cut to the WAV's size and on the disk
  hostRenamed,     // the host track has the WAV's name; the record is still there
  recordRemoved,   // the record is gone; the other track not yet
};
// Called at every point reached (on the thread of the mixdown); answering true at wavBlock or
// recordCreated makes that write fail as on a full disk, at wavSynced makes the WAV's rename fail.
// Set while no mixdown runs.
using MixHook = std::function<bool(MixPoint point, uint64_t index)>;
void SetMixHook(MixHook hook);
bool AtMixPoint(MixPoint point, uint64_t index = 0);
}  // namespace test_hooks

}  // namespace kestrune
