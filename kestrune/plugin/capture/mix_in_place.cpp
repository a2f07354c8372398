// The in-place mixdown: the longer track becomes the WAV block by block, and a mixdown cut short
// is finished from its progress record (the blocks, the record and the track's mark are those of
// mix_record.h).

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "capture/files.h"
#include "capture/mix_record.h"
#include "capture/mix_to_wav.h"
#include "capture/mixdown.h"

namespace kestrune {
namespace {

// Reads `count` floats from sample `first` on; what the file does not hold reads as 0. The number
// of samples that the file held.
size_t ReadFloats(std::FILE* file, uint64_t first, size_t count, float* out) {
  size_t got = 0;
  if (file && SeekTo(file, first * sizeof(float))) got = std::fread(out, sizeof(float), count, file);
  std::fill(out + got, out + count, 0.0f);
  return got;
}

// The tracks and the record of an in-place mixdown under way.
struct InPlace {
  InPlace(bool systemHosts, const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
          const std::filesystem::path& output)
      : host(systemHosts ? systemTrack : micTrack),
        other(systemHosts ? micTrack : systemTrack),
        output(output),
        recordPath(MixRecordPath(output)) {
    record.systemHosts = systemHosts;
  }

  std::filesystem::path host;   // the track that becomes the WAV
  std::filesystem::path other;  // the track that is only read
  std::filesystem::path output;
  std::filesystem::path recordPath;
  MixRecord record;
  File recordFile;

  std::filesystem::path folder() const { return output.parent_path(); }
};

// The last steps, once every sample is converted: the header, the size, the name; then the
// record and the other track go. Each can be done again after a crash.
bool FinishInPlace(InPlace& mix, CaptureError& error) {
  const uint64_t n = mix.record.samples;
  {
    File file(OpenFile(mix.host, "r+b"));
    const auto header = WavHeader(static_cast<uint32_t>(n));
    bool ok = file && WriteAt(file.get(), 0, header.data(), header.size());
    if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::headerWritten);
    ok = ok && ResizeFile(file.get(), WavOffset(n)) && SyncFile(file.get());
    if (file && std::fclose(file.release()) != 0) ok = false;
    if (!ok) return MixFailed(error, Failure::cannotWrite);
  }
  test_hooks::AtMixPoint(test_hooks::MixPoint::hostCut);
  mix.recordFile.reset();  // closed before files are renamed and removed (Windows keeps open files)
  if (!RenameOver(mix.host, mix.output) || !SyncFolder(mix.folder())) return MixFailed(error, Failure::cannotWrite);
  test_hooks::AtMixPoint(test_hooks::MixPoint::hostRenamed);
  // The record goes before the other track: a complete WAV beside a track and without a record
  // is a finished mixdown whose track was not removed yet.
  RemovePartialFile(mix.recordPath);
  SyncFolder(mix.folder());
  test_hooks::AtMixPoint(test_hooks::MixPoint::recordRemoved);
  RemovePartialFile(MixRoomPath(mix.output));
  RemovePartialFile(mix.other);
  SyncFolder(mix.folder());
  return true;
}

// The samples of one block, read and converted.
struct BlockBuffers {
  explicit BlockBuffers(size_t most) : host(most), other(most), pcm(most) {}
  std::vector<float> host, other;
  std::vector<int16_t> pcm;
};

// Converts the block that starts where the record says the mixdown stands (block `index`), puts
// it on the disk over its own floats, then the track's word that it is done, then the record's.
bool ConvertBlock(InPlace& mix, std::FILE* host, std::FILE* other, uint64_t index, BlockBuffers& buffers) {
  const uint64_t d = mix.record.done;
  const size_t len = static_cast<size_t>(mix.record.BlockEnd(d) - d);
  bool ok = true;
  if (d == 0) {
    // The track is marked before its first sample is written over.
    ok = WriteHostMark(host, mix.record);
    std::copy(mix.record.saved.begin(), mix.record.saved.end(), buffers.host.begin());
  } else {
    ok = ReadFloats(host, d, len, buffers.host.data()) == len;
  }
  ReadFloats(other, d, len, buffers.other.data());
  ToPcm(buffers.host.data(), buffers.other.data(), len, mix.record.gain, buffers.pcm.data());
  const size_t half = len / 2;
  ok = ok && WriteAt(host, WavOffset(d), buffers.pcm.data(), half * kWavBytesPerSample);
  if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::blockHalf, index);
  ok = ok && WriteAt(host, WavOffset(d + half), buffers.pcm.data() + half, (len - half) * kWavBytesPerSample) &&
       SyncFile(host);
  if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::blockSynced, index);
  mix.record.done = d + len;
  ok = ok && SaveTrackProgress(host, mix.record.done, index + 1);
  if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::markSynced, index);
  return ok && SaveMixProgress(mix.recordFile.get(), mix.record);
}

// Converts the blocks that the record does not call done yet, then finishes.
bool ConvertInPlace(InPlace& mix, CaptureError& error) {
  if (mix.record.done < mix.record.samples) {
    File host(OpenFile(mix.host, "r+b"));
    File other(OpenFile(mix.other, "rb"));
    if (!host) return MixFailed(error, Failure::cannotWrite);
    BlockBuffers buffers(mix.record.LargestBlock());
    for (uint64_t index = mix.record.BlockIndex(mix.record.done); mix.record.done < mix.record.samples; ++index) {
      // On failure the record still says where the mixdown stands; the next try goes on from there.
      if (!ConvertBlock(mix, host.get(), other.get(), index, buffers)) return MixFailed(error, Failure::cannotWrite);
      test_hooks::AtMixPoint(test_hooks::MixPoint::progressSynced, index);
    }
  }
  return FinishInPlace(mix, error);
}

// Where the mixdown that `record` describes goes on, when the tracks prove that it may; none when
// they do not. The mixdown never writes the other track. A raw host has nothing converted (its
// mark goes on first), unless it is gone because it became the WAV. A host marked for another
// mixdown is not the one the record describes, and one whose record lost its progress may be
// converted anywhere. A marked host goes on from its own progress when the record says the same or
// one block less (a record behind by more is an older copy: the floats of the blocks between may
// be gone); without progress of its own (marked by an earlier version) only when nothing is left
// to convert. A host converted in full is finished only by a record that says so, of its length.
std::optional<uint64_t> ProvenProgress(const MixRecord& record, const TrackMark& system, const TrackMark& mic) {
  const TrackMark& host = record.systemHosts ? system : mic;
  const TrackMark& other = record.systemHosts ? mic : system;
  if (other.state != TrackState::raw) return std::nullopt;
  const uint64_t r = record.done, n = record.samples;
  switch (host.state) {
    case TrackState::raw:
      if (r == 0 || (r == n && !host.found)) return r;
      return std::nullopt;
    case TrackState::marked: {
      if (record.sequence == 0 || (host.intact && !MarkMatches(host.mark, record))) return std::nullopt;
      if (!host.progressKnown) return r == n ? std::optional<uint64_t>(n) : std::nullopt;
      const uint64_t m = host.mark.done;
      if (m == r || m == record.BlockEnd(r)) return m;
      return std::nullopt;
    }
    case TrackState::converted:
      if (r == n && (!host.intact || host.mark.samples == n)) return n;
      return std::nullopt;
  }
  return std::nullopt;
}

// Goes on with the mixdown that a trusted record describes, from wherever it was cut short: from
// sample `from`, which the host's own progress proved.
bool GoOnInPlace(InPlace& mix, uint64_t from, CaptureError& error) {
  const uint64_t n = mix.record.samples;
  const uint64_t hostBytes = FileBytes(mix.host);
  if (hostBytes == 0) {
    // Renamed already: only the record and the other track are left to remove.
    uint64_t wavSamples = 0;
    if (mix.record.done != n || !ReadCompleteWav(mix.output, wavSamples) || wavSamples != n) {
      return MixFailed(error, Failure::cannotWrite);
    }
    RemovePartialFile(mix.recordPath);
    SyncFolder(mix.folder());
    RemovePartialFile(mix.other);
    SyncFolder(mix.folder());
    return true;
  }
  // The host keeps its size until the last step cuts it: a host shorter than that is not the one
  // the record describes, and is left as it is.
  const bool sized = mix.record.done < n ? hostBytes >= sizeof(float) * n
                                            : hostBytes >= sizeof(float) * n || hostBytes == WavOffset(n);
  if (!sized || mix.host.parent_path() != mix.folder()) return MixFailed(error, Failure::cannotWrite);
  mix.recordFile.reset(OpenFile(mix.recordPath, "r+b"));
  if (!mix.recordFile) return MixFailed(error, Failure::cannotWrite);
  if (from != mix.record.done) {
    // The record one block behind the track catches up first: the last steps trust only a record
    // that calls every block done.
    mix.record.done = from;
    if (!SaveMixProgress(mix.recordFile.get(), mix.record)) return MixFailed(error, Failure::cannotWrite);
  }
  return ConvertInPlace(mix, error);
}

// The record's gain, from a scan of both tracks, and the host's first samples as they are. False
// when those could not be read.
bool PlanRecord(InPlace& mix) {
  mix.record.gain = GainFor(TrackPair(mix.host, mix.other).Scan(mix.record.samples).peakBits);
  std::vector<float>& saved = mix.record.saved;
  saved.resize(static_cast<size_t>(SavedSamples(mix.record.samples)));
  File file(OpenFile(mix.host, "rb"));
  return file && ReadFloats(file.get(), 0, saved.size(), saved.data()) == saved.size();
}

// The record, and its name in the folder, are on the disk before the first sample is converted.
// It is written into the room kept for it when the recording started, which a disk that the
// tracks filled up still has; without room even for that, the tracks stay as they are.
bool CreateRecord(InPlace& mix, CaptureError& error) {
  const std::filesystem::path room = MixRoomPath(mix.output);
  const bool kept = FileBytes(room) >= mix.record.Bytes();
  mix.recordFile.reset(kept ? OpenFile(room, "r+b") : OpenFile(mix.recordPath, "wb"));
  WriteSteps steps;
  bool ok = steps(mix.recordFile != nullptr);
  if (ok && test_hooks::AtMixPoint(test_hooks::MixPoint::recordCreated)) {
    steps.Failed(ENOSPC);
    ok = false;
  }
  ok = ok && steps(WriteMixRecord(mix.recordFile.get(), mix.record));  // nothing converted yet
  // On Windows a file cannot be renamed while it is open; the record is opened again after.
  if (ok && kept) {
    mix.recordFile.reset();
    ok = steps(RenameOver(room, mix.recordPath));
    if (ok) mix.recordFile.reset(OpenFile(mix.recordPath, "r+b"));
    ok = ok && steps(mix.recordFile != nullptr);
  }
  ok = ok && steps(SyncFolder(mix.folder()));
  if (ok) return true;
  mix.recordFile.reset();
  if (!kept) RemovePartialFile(mix.recordPath);
  return steps.Report(error);
}

}  // namespace

bool ReserveMixRoom(const std::filesystem::path& output) {
  std::error_code ec;
  if (std::filesystem::exists(output, ec) && !std::filesystem::is_regular_file(output, ec)) return true;  // a device
  const std::filesystem::path room = MixRoomPath(output);
  File file(OpenFile(room, "wb"));
  // A page of zeros: more than the largest record, and written out, so that the disk has
  // allocated it.
  const std::vector<uint8_t> zeros(4096, 0);
  bool ok = file && std::fwrite(zeros.data(), 1, zeros.size(), file.get()) == zeros.size() && SyncFile(file.get());
  if (file && std::fclose(file.release()) != 0) ok = false;
  ok = ok && SyncFolder(output.parent_path());
  if (!ok) RemovePartialFile(room);
  return ok;
}

Resumed ResumeMixInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                         const std::filesystem::path& output, CaptureError& error) {
  const std::filesystem::path recordPath = MixRecordPath(output);
  MixRecord record;
  const RecordRead read = ReadMixRecord(recordPath, record);
  // A marked track may hold converted samples: without a record that says how far the mixdown
  // got, nothing of it is read as raw floats, and nothing is removed.
  const TrackMark system = ReadTrackMark(systemTrack), mic = ReadTrackMark(micTrack);
  const bool marked = system.state != TrackState::raw || mic.state != TrackState::raw;
  std::optional<uint64_t> from;
  switch (read) {
    case RecordRead::absent:
    case RecordRead::torn:
      if (marked) break;
      // Cut short before it was on the disk, so before any sample was converted.
      if (read == RecordRead::torn) {
        RemovePartialFile(recordPath);
        SyncFolder(output.parent_path());
      }
      return Resumed::nothing;
    case RecordRead::unknown: break;
    case RecordRead::valid: from = ProvenProgress(record, system, mic); break;
  }
  if (!from) {
    MixFailed(error, Failure::unfinishedMix);
    return Resumed::failed;
  }
  InPlace mix(record.systemHosts, systemTrack, micTrack, output);
  mix.record = std::move(record);
  return GoOnInPlace(mix, *from, error) ? Resumed::finished : Resumed::failed;
}

bool MixToWavInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                     const std::filesystem::path& output, CaptureError& error) {
  switch (ResumeMixInPlace(systemTrack, micTrack, output, error)) {
    case Resumed::finished: return true;
    case Resumed::failed: return false;
    case Resumed::nothing: break;
  }
  const uint64_t systemBytes = FileBytes(systemTrack), micBytes = FileBytes(micTrack);
  InPlace mix(/*systemHosts=*/systemBytes >= micBytes, systemTrack, micTrack, output);
  mix.record.samples = std::min(std::max(systemBytes, micBytes) / sizeof(float), kWavMaxSamples);
  if (mix.record.samples == 0) return MixFailed(error, Failure::noAudio);
  // The track becomes the WAV by a rename: only within its own folder, and only when that is the
  // WAV's folder. Otherwise the track is left untouched.
  std::error_code ec;
  if (mix.host.parent_path() != mix.folder() || !std::filesystem::is_directory(mix.folder(), ec) || !PlanRecord(mix)) {
    return MixFailed(error, Failure::cannotWrite);
  }
  if (!CreateRecord(mix, error)) return false;
  test_hooks::AtMixPoint(test_hooks::MixPoint::recordSynced);
  return ConvertInPlace(mix, error);
}

}  // namespace kestrune
