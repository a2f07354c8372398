#include "capture/track_writer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "capture/files.h"

namespace kestrune {
namespace {

constexpr size_t kSilenceBlock = 4096;

const float* SilenceBlock() {
  static const float* zeros = new float[kSilenceBlock]();  // freed with the process
  return zeros;
}

}  // namespace

TrackWriter::~TrackWriter() { Close(); }

bool TrackWriter::Open(const std::filesystem::path& path, int64_t origin) {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  origin_ = origin;
  written_ = 0;
  flushedAt_ = 0;
  syncedAt_ = 0;
  failed_ = false;
  peaks_.clear();
  std::error_code ec;
  regular_ = false;
  file_ = OpenFile(path, "wb");
  if (file_) regular_ = std::filesystem::is_regular_file(path, ec);
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  return file_ != nullptr;
}

void TrackWriter::SetOnFailure(std::function<void()> onFailure) {
  std::lock_guard lock(mutex_);
  onFailure_ = std::move(onFailure);
}

bool TrackWriter::CanWrite() {
  std::lock_guard lock(mutex_);
  if (!file_) return false;
  if (!regular_) return true;
  const size_t count = static_cast<size_t>(kTrackFlushSamples);
  bool ok = true;
  for (size_t done = 0; ok && done < count; done += kSilenceBlock) {
    const size_t piece = std::min(kSilenceBlock, count - done);
    ok = std::fwrite(SilenceBlock(), sizeof(float), piece, file_) == piece;
  }
  ok = ok && std::fflush(file_) == 0;
  // The probe never stays in the track, whatever its outcome.
  return TruncateFile(file_) && ok;
}

void TrackWriter::MarkFailed() {
  if (failed_) return;
  failed_ = true;
  if (onFailure_) onFailure_();
}

void TrackWriter::Append(const float* samples, size_t count) {
  // After a failed write (a full disk) the file ends there; later blocks are counted but not
  // written, so that what the file holds stays on the time line, and the failure is reported
  // when the track is closed.
  if (!failed_) {
    if (std::fwrite(samples, sizeof(float), count, file_) != count) MarkFailed();
    NotePeaks(samples, count);
  }
  written_ += static_cast<int64_t>(count);
  if (!failed_ && written_ - flushedAt_ >= kTrackFlushSamples) {
    if (std::fflush(file_) != 0) MarkFailed();
    flushedAt_ = written_;
  }
  // What the system holds goes to the disk every few seconds, so that a power loss leaves the
  // track too, not only a killed process; a device (no disk behind it) is not asked.
  if (!failed_ && regular_ && written_ - syncedAt_ >= kTrackSyncSamples) {
    SyncFile(file_);
    syncedAt_ = written_;
  }
}

void TrackWriter::NotePeaks(const float* samples, size_t count) {
  const uint64_t first = static_cast<uint64_t>(written_);
  const uint64_t end = first + count;
  const size_t chunks = static_cast<size_t>((end + kMixChunk - 1) / kMixChunk);
  if (peaks_.size() < chunks) peaks_.resize(chunks, 0.0f);
  size_t i = 0;
  while (i < count) {
    const uint64_t chunk = (first + i) / kMixChunk;
    const size_t until = static_cast<size_t>(std::min<uint64_t>(end, (chunk + 1) * kMixChunk) - first);
    float loudest = peaks_[static_cast<size_t>(chunk)];
    for (; i < until; ++i) {
      const float v = std::fabs(samples[i]);
      loudest = v > loudest ? v : loudest;  // NaN never counts: it mixes as silence
    }
    peaks_[static_cast<size_t>(chunk)] = loudest;
  }
}

void TrackWriter::Write(const float* samples, size_t count, int64_t position, bool timestampValid) {
  std::lock_guard lock(mutex_);
  if (!file_ || count == 0) return;

  int64_t expected = written_;
  if (timestampValid && position >= origin_) {
    expected = static_cast<int64_t>(static_cast<double>(position - origin_) / 10'000'000.0 * 16000.0);
  }

  if (expected - written_ > kTrackTolerance) {
    int64_t gap = expected - written_;
    while (gap > 0) {
      const size_t piece = static_cast<size_t>(std::min<int64_t>(gap, kSilenceBlock));
      Append(SilenceBlock(), piece);
      gap -= static_cast<int64_t>(piece);
    }
  }

  size_t skip = 0;
  if (written_ - expected > kTrackTolerance) {
    const int64_t lead = written_ - expected;
    if (lead >= static_cast<int64_t>(count)) return;  // the whole block runs ahead: level kept
    skip = static_cast<size_t>(lead);
  }
  Append(samples + skip, count - skip);

  double squares = 0.0;
  for (size_t i = 0; i < count; ++i) squares += static_cast<double>(samples[i]) * samples[i];
  level_.store(static_cast<float>(std::sqrt(squares / static_cast<double>(count))), std::memory_order_relaxed);
}

bool TrackWriter::Close() {
  std::lock_guard lock(mutex_);
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

ChunkPeaks TrackWriter::peaks() const {
  std::lock_guard lock(mutex_);
  return peaks_;
}

int64_t TrackWriter::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

bool TrackWriter::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace kestrune
