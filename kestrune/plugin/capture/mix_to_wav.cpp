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
#include "capture/files.h"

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

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::array<uint8_t, 44> WavHeader(uint32_t samples) {
  std::array<uint8_t, 44> h{};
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

// Whether the writer's chunk peaks cover every chunk of the track.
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

}  // namespace

bool Covers(const ChunkPeaks* peaks, const TrackReader& track) {
  const uint64_t chunks = (track.samples() + kMixChunk - 1) / kMixChunk;
  return peaks && peaks->size() >= chunks;
}

bool MixToWav(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
              const std::filesystem::path& output, std::string& error, const MixHints& hints, uint64_t maxSamples) {
  maxSamples = std::min(maxSamples, kWavMaxSamples);
  std::vector<float> a(kMixChunk), b(kMixChunk);
  TrackReader system(systemTrack), mic(micTrack);
  if (!system.isOpen() && !mic.isOpen()) {
    error = text::kNoAudio;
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
    error = text::kNoAudio;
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
    error = text::kCannotWrite;
    return false;
  }
  std::setvbuf(out.get(), nullptr, _IOFBF, 1 << 17);
  bool ok = true;
  const auto header = WavHeader(static_cast<uint32_t>(n));
  ok = std::fwrite(header.data(), 1, header.size(), out.get()) == header.size();

  // The samples go out many chunks at a time, in writes as large as the reads (in samples).
  std::vector<int16_t> pcm(kChunksPerBlock * kMixChunk);
  size_t filled = 0;
  uint64_t done = 0;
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
      ok = std::fwrite(pcm.data(), sizeof(int16_t), filled, out.get()) == filled;
      filled = 0;
    }
  }
  // The tracks are deleted once this answers: the WAV, and its name in the folder, are on the
  // disk before then.
  if (ok && !device) ok = SyncFile(out.get());
  if (std::fclose(out.release()) != 0) ok = false;
  if (ok && !device) {
    std::filesystem::rename(written, output, ec);  // MoveFileEx with replace on Windows
    ok = !ec;
  }
  if (!ok) {
    if (!device) RemovePartialFile(written);
    error = text::kCannotWrite;
    return false;
  }
  SyncFolder(output.parent_path());
  return true;
}

bool MixToWavInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                     const std::filesystem::path& output, std::string& error) {
  std::error_code ec;
  const uint64_t systemBytes =
      std::filesystem::is_regular_file(systemTrack, ec) ? std::filesystem::file_size(systemTrack, ec) : 0;
  const uint64_t micBytes =
      std::filesystem::is_regular_file(micTrack, ec) ? std::filesystem::file_size(micTrack, ec) : 0;
  const bool systemHosts = systemBytes >= micBytes;
  const std::filesystem::path& host = systemHosts ? systemTrack : micTrack;
  const std::filesystem::path& other = systemHosts ? micTrack : systemTrack;
  const uint64_t n = std::min(std::max(systemBytes, micBytes) / sizeof(float), kWavMaxSamples);
  if (n == 0) {
    error = text::kNoAudio;
    return false;
  }
  // The track becomes the WAV by a rename: only within its own folder, and only when that is the
  // WAV's folder. Otherwise the track is left untouched.
  if (host.parent_path() != output.parent_path() || !std::filesystem::is_directory(output.parent_path(), ec)) {
    error = text::kCannotWrite;
    return false;
  }

  std::vector<float> a(kMixChunk), b(kMixChunk);
  uint32_t peakBits = 0;
  {
    TrackReader hostReader(host), otherReader(other);
    uint64_t scanned = 0;
    peakBits = ScanPeak(hostReader, otherReader, n, scanned, a.data(), b.data());
  }
  const float gain = GainFor(peakBits);

  // Sample i is read from byte 4i and written to byte 44 + 2i: a chunk's output never reaches
  // the samples not read yet, and the header goes in last, over the first chunk's samples.
  File file(OpenFile(host, "r+b"));
  if (!file) {
    error = text::kCannotWrite;
    return false;
  }
  const auto seek = [&file](uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file.get(), static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  };
  // Closed before the files are renamed and removed (Windows keeps open files).
  auto otherReader = std::make_unique<TrackReader>(other);
  std::vector<int16_t> pcm(kMixChunk);
  bool ok = true;
  for (uint64_t k = 0, done = 0; ok && done < n; ++k) {
    const size_t len = static_cast<size_t>(std::min<uint64_t>(kMixChunk, n - done));
    ok = seek(done * sizeof(float));
    const size_t got = ok ? std::fread(a.data(), sizeof(float), len, file.get()) : 0;
    std::fill(a.begin() + static_cast<ptrdiff_t>(got), a.begin() + static_cast<ptrdiff_t>(len), 0.0f);
    const float* otherData = nullptr;
    const size_t otherGot = otherReader->At(k, otherData);
    const size_t copied = std::min(otherGot, len);
    if (copied) std::memcpy(b.data(), otherData, copied * sizeof(float));
    std::fill(b.begin() + static_cast<ptrdiff_t>(copied), b.begin() + static_cast<ptrdiff_t>(len), 0.0f);
    ToPcm(a.data(), b.data(), len, gain, pcm.data());
    ok = ok && seek(44 + done * 2) && std::fwrite(pcm.data(), sizeof(int16_t), len, file.get()) == len;
    done += len;
  }
  const auto header = WavHeader(static_cast<uint32_t>(n));
  ok = ok && seek(0) && std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
  if (std::fclose(file.release()) != 0) ok = false;
  otherReader.reset();
  if (ok) std::filesystem::resize_file(host, 44 + n * 2, ec);
  // On the disk, cut to size, before it takes the WAV's name and the other track goes.
  if (ok && !ec) {
    File synced(OpenFile(host, "r+b"));
    ok = synced && SyncFile(synced.get());
  }
  if (ok && !ec) std::filesystem::rename(host, output, ec);
  if (!ok || ec) {
    error = text::kCannotWrite;
    return false;
  }
  SyncFolder(output.parent_path());
  RemovePartialFile(other);
  return true;
}

}  // namespace kestrune
