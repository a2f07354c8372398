#pragma once
// One raw track of a recording: 32-bit float samples at 16,000 Hz, placed on the recording's
// time line. Blocks that arrive late get the gap filled with zeros in front; samples that run
// ahead are dropped; within 1600 samples (100 ms) nothing is corrected.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>

#include "capture/mix_to_wav.h"

namespace kestrune {

inline constexpr int64_t kTrackTolerance = 1600;  // samples: 100 ms at 16 kHz
// The samples after which what was written is handed to the system: a process that is killed
// loses at most this much of its tracks.
inline constexpr int64_t kTrackFlushSamples = 16000;  // 1 s
// The samples after which the system is asked to put the track on the disk as well, so that a
// power loss costs no more than this; more often would stall the capture thread on slow disks.
inline constexpr int64_t kTrackSyncSamples = 5 * 16000;  // 5 s

class TrackWriter {
 public:
  TrackWriter() = default;
  ~TrackWriter();
  TrackWriter(const TrackWriter&) = delete;
  TrackWriter& operator=(const TrackWriter&) = delete;

  // Creates (truncates) the file and starts a new time line at `origin` (units of 100 ns).
  bool Open(const std::filesystem::path& path, int64_t origin);
  // Whether the open file takes a second of samples: they are written, handed to the system and
  // cut off again, so that a disk that is already full is found before the recording starts.
  // A file that is not a regular file (a device) is not tried.
  bool CanWrite();
  // Called once, on the capture thread, when a write of this track first fails (a full disk);
  // set before Open.
  void SetOnFailure(std::function<void()> onFailure);
  // Appends a block whose first sample was captured at `position`. Without a valid timestamp,
  // or with one before the origin, the block goes right after the previous one.
  void Write(const float* samples, size_t count, int64_t position, bool timestampValid);
  // Closes the file; false when any write or the close itself failed. After a failed write the
  // file holds the track up to the failure, on the time line: everything after it is lost.
  bool Close();

  int64_t written() const;
  // The loudest |sample| of each chunk of the mixdown, for the mixdown's first pass.
  ChunkPeaks peaks() const;
  bool failed() const;
  // The RMS of the last block accepted; kept across recordings.
  float level() const { return level_.load(std::memory_order_relaxed); }

 private:
  void Append(const float* samples, size_t count);
  void NotePeaks(const float* samples, size_t count);
  void MarkFailed();

  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  int64_t origin_ = 0;
  int64_t written_ = 0;
  int64_t flushedAt_ = 0;  // `written_` at the last hand-over to the system
  int64_t syncedAt_ = 0;   // `written_` when the track was last put on the disk
  bool regular_ = false;   // a regular file (not a device)
  std::function<void()> onFailure_;
  bool failed_ = false;
  ChunkPeaks peaks_;
  std::atomic<float> level_{0.0f};
};

}  // namespace kestrune
