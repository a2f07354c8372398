#include "capture/mix_to_wav.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/audio_backend.h"
#include "capture/bytes.h"
#include "capture/files.h"
#include "capture/mix_record.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune {
namespace {

// The tracks are read, and the WAV written, this many chunks at a time (1 MB of a track).
constexpr size_t kChunksPerBlock = 16;

// A raw track read chunk by chunk, through blocks of kChunksPerBlock chunks that are read whole
// into one buffer of the reader's own (few, large reads; no mapping to set up and tear down per
// block). A track that cannot be opened reads as empty.
class TrackReader {
 public:
  explicit TrackReader(const std::filesystem::path& path) {
#if defined(_WIN32)
    file_ = OpenFile(path, "rb");
    if (file_) {
      std::setvbuf(file_, nullptr, _IONBF, 0);
      std::error_code ec;
      const auto bytes = std::filesystem::file_size(path, ec);
      if (!ec) size_ = bytes;
    }
#else
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
#endif
  }
  ~TrackReader() {
#if defined(_WIN32)
    if (file_) std::fclose(file_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  bool isOpen() const {
#if defined(_WIN32)
    return file_ != nullptr;
#else
    return fd_ >= 0;
#endif
  }

  // Whole samples in the track.
  uint64_t samples() const { return size_ / sizeof(float); }

  // Chunk `index` (samples index * kMixChunk on); 0 past the end of the track or on an error.
  size_t At(uint64_t index, const float*& data) {
    if (!isOpen() || index * kMixChunk >= samples()) return 0;
    const uint64_t block = index / kChunksPerBlock;
    if (block != block_ && !Load(block)) return 0;
    const size_t at = static_cast<size_t>(index % kChunksPerBlock) * kMixChunk;
    if (at >= loaded_) return 0;
    data = buffer_.data() + at;
    return std::min(kMixChunk, loaded_ - at);
  }

 private:
  static constexpr size_t kBlockSamples = kChunksPerBlock * kMixChunk;
  static constexpr uint64_t kNoBlock = ~uint64_t{0};

  // Reads block `block` into the buffer: the whole samples of the track in it, or as many as a
  // failing read gave. False when it gave none.
  bool Load(uint64_t block) {
    if (buffer_.empty()) buffer_.resize(kBlockSamples);
    const uint64_t first = block * kBlockSamples;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSamples, samples() - first)) * sizeof(float);
    auto* bytes = reinterpret_cast<char*>(buffer_.data());
    size_t got = 0;
#if defined(_WIN32)
    if (_fseeki64(file_, static_cast<long long>(first * sizeof(float)), SEEK_SET) == 0)
      got = std::fread(bytes, 1, want, file_);
#else
    while (got < want) {
      const ssize_t n = ::pread(fd_, bytes + got, want - got, static_cast<off_t>(first * sizeof(float) + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
#endif
    loaded_ = got / sizeof(float);  // a torn last sample is left out
    block_ = loaded_ ? block : kNoBlock;
    return loaded_ != 0;
  }

  uint64_t size_ = 0;
  std::vector<float> buffer_;
  uint64_t block_ = kNoBlock;
  size_t loaded_ = 0;
#if defined(_WIN32)
  std::FILE* file_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The next chunk of both tracks, as two pointers to `length` samples each: in place where a
// track has them all, else copied into the spare buffer and padded with zeros.
struct Chunk {
  const float* system;
  const float* mic;
  size_t length;
};

Chunk ChunkAt(TrackReader& system, TrackReader& mic, uint64_t index, float* spareA, float* spareB) {
  const float* a = nullptr;
  const float* b = nullptr;
  const size_t la = system.At(index, a);
  const size_t lb = mic.At(index, b);
  const size_t length = std::max(la, lb);
  auto pad = [length](const float* data, size_t got, float* spare) -> const float* {
    if (got == length) return data;
    if (got) std::memcpy(spare, data, got * sizeof(float));
    std::fill(spare + got, spare + length, 0.0f);
    return spare;
  };
  return {pad(a, la, spareA), pad(b, lb, spareB), length};
}

std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t samples) {
  std::array<uint8_t, kWavHeaderBytes> h{};
  const uint32_t dataBytes = samples * 2u;
  std::memcpy(h.data(), "RIFF", 4);
  PutU32(h.data() + 4, dataBytes + 36u);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  PutU32(h.data() + 16, 16);
  PutU16(h.data() + 20, 1);
  PutU16(h.data() + 22, 1);
  PutU32(h.data() + 24, 16000);
  PutU32(h.data() + 28, 32000);
  PutU16(h.data() + 32, 2);
  PutU16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  PutU32(h.data() + 40, dataBytes);
  return h;
}

// The sample itself, or 0 when it is not a finite number (branch-free, so the loops vectorise).
inline float FiniteOrZero(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & 0x7FFFFFFFu) < 0x7F800000u ? x : 0.0f;
}

// The peak of |a + b| over a chunk, as the bit pattern of a non-negative float (whose order is
// that of the numbers); samples that are not finite count as 0.
inline uint32_t PeakBits(const float* a, const float* b, size_t n, uint32_t peak) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i absMask = _mm_set1_epi32(0x7FFFFFFF), infinity = _mm_set1_epi32(0x7F800000);
  __m128i best = _mm_set1_epi32(static_cast<int32_t>(peak));
  for (; i + 4 <= n; i += 4) {
    const __m128 sum = _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
    __m128i bits = _mm_and_si128(_mm_castps_si128(sum), absMask);
    bits = _mm_and_si128(bits, _mm_cmplt_epi32(bits, infinity));
    const __m128i greater = _mm_cmpgt_epi32(bits, best);
    best = _mm_or_si128(_mm_and_si128(greater, bits), _mm_andnot_si128(greater, best));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), best);
  for (uint32_t lane : lanes) peak = lane > peak ? lane : peak;
#endif
  for (; i < n; ++i) {
    const float sum = a[i] + b[i];
    uint32_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    bits &= 0x7FFFFFFFu;
    bits = bits < 0x7F800000u ? bits : 0u;
    peak = bits > peak ? bits : peak;
  }
  return peak;
}

// The mixed samples of a chunk: scaled, clamped to full scale (32767 both ways) and truncated.
inline void ToPcm(const float* a, const float* b, size_t n, float gain, int16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i absMask = _mm_set1_epi32(0x7FFFFFFF), infinity = _mm_set1_epi32(0x7F800000);
  const __m128 g = _mm_set1_ps(gain), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f),
               scale = _mm_set1_ps(32767.0f);
  auto four = [&](size_t at) {
    __m128 sum = _mm_add_ps(_mm_loadu_ps(a + at), _mm_loadu_ps(b + at));
    const __m128i bits = _mm_and_si128(_mm_castps_si128(sum), absMask);
    sum = _mm_and_ps(sum, _mm_castsi128_ps(_mm_cmplt_epi32(bits, infinity)));
    __m128 v = _mm_mul_ps(sum, g);
    v = _mm_max_ps(_mm_min_ps(v, one), minusOne);
    return _mm_cvttps_epi32(_mm_mul_ps(v, scale));
  };
  for (; i + 8 <= n; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four(i), four(i + 4)));
  }
#endif
  for (; i < n; ++i) {
    float v = FiniteOrZero(a[i] + b[i]) * gain;
    v = v < 1.0f ? v : 1.0f;
    v = v < -1.0f ? -1.0f : v;
    out[i] = static_cast<int16_t>(static_cast<int32_t>(v * 32767.0f));
  }
}

}  // namespace

namespace {

// Reads both tracks through to find the length of the mix (at most `maxSamples`) and its peak,
// as the bits of a non-negative float.
uint32_t ScanPeak(TrackReader& system, TrackReader& mic, uint64_t maxSamples, uint64_t& n, float* spareA,
                  float* spareB) {
  uint32_t peakBits = 0;
  for (uint64_t k = 0; n < maxSamples; ++k) {
    const Chunk chunk = ChunkAt(system, mic, k, spareA, spareB);
    if (chunk.length == 0) break;
    const size_t len = static_cast<size_t>(std::min<uint64_t>(chunk.length, maxSamples - n));
    peakBits = PeakBits(chunk.system, chunk.mic, len, peakBits);
    n += len;
  }
  return peakBits;
}

// The one gain of the recording: its peak lands at 0.9 of full scale, raised at most four times.
float GainFor(uint32_t peakBits) {
  float peak;
  std::memcpy(&peak, &peakBits, sizeof peak);
  return peak > 0.0f ? std::min(0.9f / peak, 4.0f) : 1.0f;
}

// A write that failed for want of room, or for another reason.
void SetWriteFailure(CaptureError& error, int errorNumber) {
  if (IsNoRoom(errorNumber)) {
    error.Set(Failure::noRoom, Texts().noRoomForWav);
  } else {
    error.Set(Failure::cannotWrite, Texts().cannotWrite);
  }
}

test_hooks::MixHook& Hook() {
  static test_hooks::MixHook hook;
  return hook;
}

}  // namespace

namespace test_hooks {
void SetMixHook(MixHook hook) { Hook() = std::move(hook); }
bool AtMixPoint(MixPoint point, uint64_t index) {
  const MixHook& hook = Hook();
  return hook && hook(point, index);
}
}  // namespace test_hooks

// Whether the writer's chunk peaks cover every chunk of the track.
bool Covers(const ChunkPeaks* peaks, const TrackReader& track) {
  const uint64_t chunks = (track.samples() + kMixChunk - 1) / kMixChunk;
  return peaks && peaks->size() >= chunks;
}

bool MixToWav(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
              const std::filesystem::path& output, CaptureError& error, const MixHints& hints, uint64_t maxSamples) {
  maxSamples = std::min(maxSamples, kWavMaxSamples);
  std::vector<float> a(kMixChunk), b(kMixChunk);
  TrackReader system(systemTrack), mic(micTrack);
  if (!system.isOpen() && !mic.isOpen()) {
    error.Set(Failure::noAudio, Texts().noAudio);
    return false;
  }

  // First pass: the length and the peak of the mix.
  uint64_t n = 0;
  uint32_t peakBits = 0;
  if (Covers(hints.system, system) && Covers(hints.mic, mic)) {
    // Only chunks whose two loudest samples together could beat the peak found so far are read,
    // loudest first; that is usually a handful.
    n = std::min(std::max(system.samples(), mic.samples()), maxSamples);
    const uint64_t chunks = (n + kMixChunk - 1) / kMixChunk;
    std::vector<float> bound(static_cast<size_t>(chunks));
    std::vector<uint32_t> order(static_cast<size_t>(chunks));
    for (uint64_t k = 0; k < chunks; ++k) {
      const float s = k < hints.system->size() ? (*hints.system)[k] : 0.0f;
      const float m = k < hints.mic->size() ? (*hints.mic)[k] : 0.0f;
      bound[k] = s + m;
      order[k] = static_cast<uint32_t>(k);
    }
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return bound[x] > bound[y]; });
    for (uint32_t k : order) {
      float peak;
      std::memcpy(&peak, &peakBits, sizeof peak);
      if (!(bound[k] > peak)) break;
      const Chunk chunk = ChunkAt(system, mic, k, a.data(), b.data());
      const size_t len = static_cast<size_t>(std::min<uint64_t>(chunk.length, n - uint64_t{k} * kMixChunk));
      peakBits = PeakBits(chunk.system, chunk.mic, len, peakBits);
    }
  } else {
    peakBits = ScanPeak(system, mic, maxSamples, n, a.data(), b.data());
  }
  if (n == 0) {
    error.Set(Failure::noAudio, Texts().noAudio);
    return false;
  }
  const float gain = GainFor(peakBits);

  // Second pass: the samples, under a name of their own until the WAV is complete and on the
  // disk (a reader that takes WAV files by their name never finds one half-written); it then
  // replaces whatever the folder held by the WAV's name. A device is written as it is.
  std::error_code ec;
  const bool device = std::filesystem::exists(output, ec) && !std::filesystem::is_regular_file(output, ec);
  const std::filesystem::path written = device ? output : PartialWavPath(output);
  File out(OpenFile(written, "wb"));
  if (!out) {
    SetWriteFailure(error, errno);
    return false;
  }
  std::setvbuf(out.get(), nullptr, _IOFBF, 1 << 17);
  int failedWith = 0;  // the errno of the step that failed
  const auto check = [&failedWith](bool done) {
    if (!done && failedWith == 0) failedWith = errno ? errno : EIO;
    return done;
  };
  const auto header = WavHeader(static_cast<uint32_t>(n));
  bool ok = check(std::fwrite(header.data(), 1, header.size(), out.get()) == header.size());

  // The samples go out many chunks at a time, in writes as large as the reads (in samples).
  std::vector<int16_t> pcm(kChunksPerBlock * kMixChunk);
  size_t filled = 0;
  uint64_t done = 0, block = 0;
  for (uint64_t k = 0; ok && done < n; ++k) {
    Chunk chunk = ChunkAt(system, mic, k, a.data(), b.data());
    // Should a track read short this time, the rest is silence, so the data matches the header.
    if (chunk.length == 0) {
      std::fill(a.begin(), a.end(), 0.0f);
      chunk = {a.data(), a.data(), kMixChunk};
    }
    const size_t len = static_cast<size_t>(std::min<uint64_t>(chunk.length, n - done));
    ToPcm(chunk.system, chunk.mic, len, gain, pcm.data() + filled);
    filled += len;
    done += len;
    if (filled + kMixChunk > pcm.size() || done == n) {
      if (test_hooks::AtMixPoint(test_hooks::MixPoint::wavBlock, block++)) {
        failedWith = ENOSPC;
        ok = false;
        break;
      }
      ok = check(std::fwrite(pcm.data(), sizeof(int16_t), filled, out.get()) == filled);
      filled = 0;
    }
  }
  ok = ok && check(std::fflush(out.get()) == 0);
  if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::wavWritten);
  // The tracks are deleted once this answers: the WAV, and its name in the folder, are on the
  // disk before then. A file system that finds room for the samples only as it puts them on the
  // disk says there that it has none.
  if (ok && !device) ok = check(SyncFile(out.get()));
  ok = check(std::fclose(out.release()) == 0) && ok;
  bool placed = true;
  if (ok && !device) {
    placed = !test_hooks::AtMixPoint(test_hooks::MixPoint::wavSynced) && RenameOver(written, output);
    ok = placed;
  }
  if (!ok) {
    if (!device) RemovePartialFile(written);
    // A WAV that was written and put on the disk in full, and only could not take its name, did
    // not fail for want of room: the tracks are whole and stay for the next try.
    if (placed) {
      SetWriteFailure(error, failedWith);
    } else {
      error.Set(Failure::cannotWrite, Texts().cannotWrite);
    }
    return false;
  }
  SyncFolder(output.parent_path());
  test_hooks::AtMixPoint(test_hooks::MixPoint::wavPlaced);
  return true;
}

// The in-place mixdown: the host track becomes the WAV block by block (the blocks, and the record
// of how far it got, are those of mix_record.h).
namespace {

// Reads `count` floats from sample `first` on; what the file does not hold reads as 0. The number
// of samples that the file held.
size_t ReadFloats(std::FILE* file, uint64_t first, size_t count, float* out) {
  size_t got = 0;
  if (file && SeekTo(file, first * sizeof(float))) got = std::fread(out, sizeof(float), count, file);
  std::fill(out + got, out + count, 0.0f);
  return got;
}

uint64_t FileBytes(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  const uint64_t bytes = std::filesystem::file_size(path, ec);
  return ec ? 0 : bytes;
}

// The tracks and the record of an in-place mixdown under way.
struct InPlace {
  const std::filesystem::path& host;
  const std::filesystem::path& other;
  const std::filesystem::path& output;
  std::filesystem::path recordPath;
  MixRecord record;
  File recordFile;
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
    ok = ok && ResizeFile(file.get(), kWavHeaderBytes + 2 * n) && SyncFile(file.get());
    if (file && std::fclose(file.release()) != 0) ok = false;
    if (!ok) {
      error.Set(Failure::cannotWrite, Texts().cannotWrite);
      return false;
    }
  }
  test_hooks::AtMixPoint(test_hooks::MixPoint::hostCut);
  mix.recordFile.reset();  // closed before files are renamed and removed (Windows keeps open files)
  if (!RenameOver(mix.host, mix.output) || !SyncFolder(mix.output.parent_path())) {
    error.Set(Failure::cannotWrite, Texts().cannotWrite);
    return false;
  }
  test_hooks::AtMixPoint(test_hooks::MixPoint::hostRenamed);
  // The record goes before the other track: a complete WAV beside a track and without a record
  // is a finished mixdown whose track was not removed yet.
  RemovePartialFile(mix.recordPath);
  SyncFolder(mix.output.parent_path());
  test_hooks::AtMixPoint(test_hooks::MixPoint::recordRemoved);
  RemovePartialFile(MixRoomPath(mix.output));
  RemovePartialFile(mix.other);
  SyncFolder(mix.output.parent_path());
  return true;
}

// Converts the blocks that the record does not call done yet, then finishes.
bool ConvertInPlace(InPlace& mix, CaptureError& error) {
  const uint64_t n = mix.record.samples;
  if (mix.record.done < n) {
    File host(OpenFile(mix.host, "r+b"));
    File other(OpenFile(mix.other, "rb"));
    if (!host) {
      error.Set(Failure::cannotWrite, Texts().cannotWrite);
      return false;
    }
    const size_t most = mix.record.LargestBlock();
    std::vector<float> a(most), b(most);
    std::vector<int16_t> pcm(most);
    uint64_t index = mix.record.BlockIndex(mix.record.done);
    while (mix.record.done < n) {
      const uint64_t d = mix.record.done;
      const size_t len = static_cast<size_t>(mix.record.BlockEnd(d) - d);
      bool ok = true;
      if (d == 0) {
        // The track is marked before its first sample is written over.
        ok = WriteHostMark(host.get(), mix.record);
        std::copy(mix.record.saved.begin(), mix.record.saved.end(), a.begin());
      } else {
        ok = ReadFloats(host.get(), d, len, a.data()) == len;
      }
      ReadFloats(other.get(), d, len, b.data());
      ToPcm(a.data(), b.data(), len, mix.record.gain, pcm.data());
      const size_t half = len / 2;
      ok = ok && WriteAt(host.get(), kWavHeaderBytes + 2 * d, pcm.data(), half * 2);
      if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::blockHalf, index);
      ok = ok && WriteAt(host.get(), kWavHeaderBytes + 2 * (d + half), pcm.data() + half, (len - half) * 2) &&
           SyncFile(host.get());
      if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::blockSynced, index);
      mix.record.done = d + len;
      ok = ok && SaveMixProgress(mix.recordFile.get(), mix.record);
      if (!ok) {
        // The record still says where the mixdown stands; the next try goes on from there.
        error.Set(Failure::cannotWrite, Texts().cannotWrite);
        return false;
      }
      test_hooks::AtMixPoint(test_hooks::MixPoint::progressSynced, index);
      ++index;
    }
  }
  return FinishInPlace(mix, error);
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

bool ReadCompleteWav(const std::filesystem::path& path, uint64_t& samples) {
  const uint64_t bytes = FileBytes(path);
  if (bytes < kWavHeaderBytes) return false;
  File file(OpenFile(path, "rb"));
  uint8_t header[kWavHeaderBytes];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
  const uint64_t data = GetU32(header + 40);
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(header + 36, "data", 4) != 0 || GetU32(header + 4) != data + 36 || bytes != kWavHeaderBytes + data ||
      data % 2 != 0) {
    return false;
  }
  samples = data / 2;
  return true;
}

Resumed ResumeMixInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                         const std::filesystem::path& output, CaptureError& error) {
  const std::filesystem::path recordPath = MixRecordPath(output);
  MixRecord record;
  const RecordRead read = ReadMixRecord(recordPath, record);
  // A marked track may hold converted samples: without a record that says how far the mixdown
  // got, nothing of it is read as raw floats, and nothing is removed.
  MixRecord systemMark, micMark;
  bool systemIntact = false, micIntact = false;
  const TrackState systemState = ReadTrackState(systemTrack, &systemMark, &systemIntact);
  const TrackState micState = ReadTrackState(micTrack, &micMark, &micIntact);
  const bool systemMarked = systemState != TrackState::raw, micMarked = micState != TrackState::raw;
  const auto untrusted = [&error] {
    error.Set(Failure::unfinishedMix, Texts().unfinishedMix);
    return Resumed::failed;
  };
  switch (read) {
    case RecordRead::absent:
    case RecordRead::torn:
      if (systemMarked || micMarked) return untrusted();
      // Cut short before it was on the disk, so before any sample was converted.
      if (read == RecordRead::torn) {
        RemovePartialFile(recordPath);
        SyncFolder(output.parent_path());
      }
      return Resumed::nothing;
    case RecordRead::unknown: return untrusted();
    case RecordRead::valid: break;
  }
  {
    const TrackState host = record.systemHosts ? systemState : micState;
    const bool hostIntact = record.systemHosts ? systemIntact : micIntact;
    const MixRecord& hostMark = record.systemHosts ? systemMark : micMark;
    // The mixdown never writes the other track. A host marked for another mixdown is not the one
    // the record describes; a marked host whose record lost its progress may be converted anywhere;
    // a host converted in full is finished only by a record that says so, of its length.
    const bool trusted =
        (record.systemHosts ? !micMarked : !systemMarked) &&
        (host == TrackState::raw ||
         (host == TrackState::marked && record.sequence != 0 && (!hostIntact || MarkMatches(hostMark, record))) ||
         (host == TrackState::converted && record.done == record.samples &&
          (!hostIntact || hostMark.samples == record.samples)));
    if (!trusted) return untrusted();
  }
  InPlace mix{record.systemHosts ? systemTrack : micTrack,
              record.systemHosts ? micTrack : systemTrack,
              output,
              recordPath,
              std::move(record),
              nullptr};
  const uint64_t n = mix.record.samples;
  const uint64_t hostBytes = FileBytes(mix.host);
  uint64_t wavSamples = 0;
  if (hostBytes == 0) {
    // Renamed already: only the record and the other track are left to remove.
    if (mix.record.done == n && ReadCompleteWav(output, wavSamples) && wavSamples == n) {
      RemovePartialFile(recordPath);
      SyncFolder(output.parent_path());
      RemovePartialFile(mix.other);
      SyncFolder(output.parent_path());
      return Resumed::finished;
    }
    error.Set(Failure::cannotWrite, Texts().cannotWrite);
    return Resumed::failed;
  }
  // The host keeps its size until the last step cuts it: a host shorter than that is not the one
  // the record describes, and is left as it is.
  const bool sized =
      mix.record.done < n ? hostBytes >= 4 * n : hostBytes >= 4 * n || hostBytes == kWavHeaderBytes + 2 * n;
  if (!sized || mix.host.parent_path() != output.parent_path()) {
    error.Set(Failure::cannotWrite, Texts().cannotWrite);
    return Resumed::failed;
  }
  mix.recordFile.reset(OpenFile(recordPath, "r+b"));
  if (!mix.recordFile) {
    error.Set(Failure::cannotWrite, Texts().cannotWrite);
    return Resumed::failed;
  }
  return ConvertInPlace(mix, error) ? Resumed::finished : Resumed::failed;
}

bool MixToWavInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                     const std::filesystem::path& output, CaptureError& error) {
  switch (ResumeMixInPlace(systemTrack, micTrack, output, error)) {
    case Resumed::finished: return true;
    case Resumed::failed: return false;
    case Resumed::nothing: break;
  }
  const uint64_t systemBytes = FileBytes(systemTrack), micBytes = FileBytes(micTrack);
  const bool systemHosts = systemBytes >= micBytes;
  const std::filesystem::path& host = systemHosts ? systemTrack : micTrack;
  const std::filesystem::path& other = systemHosts ? micTrack : systemTrack;
  const uint64_t n = std::min(std::max(systemBytes, micBytes) / sizeof(float), kWavMaxSamples);
  if (n == 0) {
    error.Set(Failure::noAudio, Texts().noAudio);
    return false;
  }
  // The track becomes the WAV by a rename: only within its own folder, and only when that is the
  // WAV's folder. Otherwise the track is left untouched.
  std::error_code ec;
  if (host.parent_path() != output.parent_path() || !std::filesystem::is_directory(output.parent_path(), ec)) {
    error.Set(Failure::cannotWrite, Texts().cannotWrite);
    return false;
  }

  InPlace mix{host, other, output, MixRecordPath(output), {}, nullptr};
  mix.record.systemHosts = systemHosts;
  mix.record.samples = n;
  {
    std::vector<float> a(kMixChunk), b(kMixChunk);
    TrackReader hostReader(host), otherReader(other);
    uint64_t scanned = 0;
    mix.record.gain = GainFor(ScanPeak(hostReader, otherReader, n, scanned, a.data(), b.data()));
  }
  mix.record.saved.resize(static_cast<size_t>(SavedSamples(n)));
  {
    File file(OpenFile(host, "rb"));
    if (!file ||
        ReadFloats(file.get(), 0, mix.record.saved.size(), mix.record.saved.data()) != mix.record.saved.size()) {
      error.Set(Failure::cannotWrite, Texts().cannotWrite);
      return false;
    }
  }

  // The record, and its name in the folder, are on the disk before the first sample is converted.
  // It is written into the room kept for it when the recording started, which a disk that the
  // tracks filled up still has; without room even for that, the tracks stay as they are.
  const std::filesystem::path room = MixRoomPath(output);
  const bool kept = FileBytes(room) >= mix.record.Bytes();
  if (kept) {
    mix.recordFile.reset(OpenFile(room, "r+b"));
  } else {
    mix.recordFile.reset(OpenFile(mix.recordPath, "wb"));
  }
  bool ok = mix.recordFile != nullptr;
  int failedWith = ok ? 0 : errno;
  if (ok) {
    if (test_hooks::AtMixPoint(test_hooks::MixPoint::recordCreated)) {
      ok = false;
      failedWith = ENOSPC;
    }
    const auto check = [&](bool done) {
      if (!done && failedWith == 0) failedWith = errno ? errno : EIO;
      return done;
    };
    ok = ok && check(WriteMixRecord(mix.recordFile.get(), mix.record));  // nothing converted yet
    // On Windows a file cannot be renamed while it is open; the record is opened again after.
    if (ok && kept) {
      mix.recordFile.reset();
      ok = check(RenameOver(room, mix.recordPath));
      if (ok) mix.recordFile.reset(OpenFile(mix.recordPath, "r+b"));
      ok = ok && check(mix.recordFile != nullptr);
    }
    ok = ok && check(SyncFolder(output.parent_path()));
  }
  if (!ok) {
    mix.recordFile.reset();
    if (!kept) RemovePartialFile(mix.recordPath);
    SetWriteFailure(error, failedWith);
    return false;
  }
  test_hooks::AtMixPoint(test_hooks::MixPoint::recordSynced);
  return ConvertInPlace(mix, error);
}

}  // namespace kestrune
