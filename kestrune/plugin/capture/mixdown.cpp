/*
 * Reads two float tracks in step and holds the arithmetic that turns them into 16-bit samples. A
 * chunk request goes from TrackPair to both TrackReaders, each of which goes to the disk only when
 * the chunk lies outside the block it holds, so rising indexes cost one read per block. The
 * pointers handed out lead into the readers' buffers or the pair's spares, and later calls
 * overwrite these. The peak passes as a bit pattern from PeakBits to GainFor, whose gain ToPcm
 * applies; both loops zero non-finite sums alike, so the gain fits what is written.
 */
#include "capture/mixdown.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune {

TrackReader::TrackReader(const std::filesystem::path& path) {
#if defined(_WIN32)
  file_ = OpenFile(path, "rb");
  if (file_) {
    // Load reads whole blocks straight into buffer_, so a stdio buffer would add nothing.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (!ec) size_ = bytes;
  }
#else
  // The size is taken once, here: samples appended later are not seen, and a failed fstat leaves
  // it 0, which reads as an empty track.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
#endif
}

TrackReader::~TrackReader() {
#if defined(_WIN32)
  if (file_) std::fclose(file_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

bool TrackReader::isOpen() const {
#if defined(_WIN32)
  return file_ != nullptr;
#else
  return fd_ >= 0;
#endif
}

// Chunk 35, for example, is in block 2 (35 / 16) at sample 3 * 16384 = 49152 of the buffer. `data`
// is set only when the result is not 0, and holds until another block is loaded.
size_t TrackReader::At(uint64_t index, const float*& data) {
  if (!isOpen() || index * kMixChunk >= samples()) return 0;
  const uint64_t block = index / kChunksPerBlock;
  if (block != block_ && !Load(block)) return 0;
  const size_t at = static_cast<size_t>(index % kChunksPerBlock) * kMixChunk;
  // After a short read the block can end before this chunk, although the file's size covers it.
  if (at >= loaded_) return 0;
  data = buffer_.data() + at;
  return std::min(kMixChunk, loaded_ - at);
}

bool TrackReader::Load(uint64_t block) {
  if (buffer_.empty()) buffer_.resize(kBlockSamples);
  const uint64_t first = block * kBlockSamples;
  // At has checked that the block starts inside the track, so the subtraction cannot wrap. Of
  // 300000 samples, block 1 starts at 262144 and wants the last 37856.
  const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSamples, samples() - first)) * sizeof(float);
  auto* bytes = reinterpret_cast<char*>(buffer_.data());
  size_t got = 0;
#if defined(_WIN32)
  if (_fseeki64(file_, static_cast<long long>(first * sizeof(float)), SEEK_SET) == 0)
    got = std::fread(bytes, 1, want, file_);
#else
  // pread may give less than asked or be interrupted by a signal; only the end of the file or a
  // real error ends the loop, and what came before it is kept.
  while (got < want) {
    const ssize_t n = ::pread(fd_, bytes + got, want - got, static_cast<off_t>(first * sizeof(float) + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
#endif
  loaded_ = got / sizeof(float);  // a torn last sample is left out
  // The buffer may have been overwritten, so after a read that gave nothing no block counts as
  // held, and the next At tries again.
  block_ = loaded_ ? block : kNoBlock;
  return loaded_ != 0;
}

Chunk TrackPair::At(uint64_t index) {
  const float* a = nullptr;
  const float* b = nullptr;
  const size_t la = system.At(index, a);
  const size_t lb = mic.At(index, b);
  const size_t length = std::max(la, lb);
  // With 16384 samples of one track and 5000 of the other, the shorter is copied and followed by
  // 11384 zeros. A track that gave nothing has a null `data`, hence no copy.
  auto pad = [length](const float* data, size_t got, float* spare) -> const float* {
    if (got == length) return data;
    if (got) std::memcpy(spare, data, got * sizeof(float));
    std::fill(spare + got, spare + length, 0.0f);
    return spare;
  };
  return {pad(a, la, spareSystem_.data()), pad(b, lb, spareMic_.data()), length};
}

Chunk TrackPair::Silence() {
  std::fill(spareSystem_.begin(), spareSystem_.end(), 0.0f);
  return {spareSystem_.data(), spareSystem_.data(), kMixChunk};
}

bool Covers(const ChunkPeaks* peaks, const TrackReader& track) {
  // Rounded up: 16385 samples need two peaks.
  const uint64_t chunks = (track.samples() + kMixChunk - 1) / kMixChunk;
  return peaks && peaks->size() >= chunks;
}

namespace {

// The sample itself, or 0 when it is not a finite number (branch-free, so the loops vectorise).
inline float FiniteOrZero(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // Without the sign bit, infinity is 0x7F800000 and every NaN lies above it.
  return (bits & 0x7FFFFFFFu) < 0x7F800000u ? x : 0.0f;
}

}  // namespace

uint32_t PeakBits(const float* a, const float* b, size_t n, uint32_t peak) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i absMask = _mm_set1_epi32(0x7FFFFFFF), infinity = _mm_set1_epi32(0x7F800000);
  __m128i best = _mm_set1_epi32(static_cast<int32_t>(peak));
  for (; i + 4 <= n; i += 4) {
    const __m128 sum = _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
    __m128i bits = _mm_and_si128(_mm_castps_si128(sum), absMask);
    // Lanes that are not finite become 0, which never beats `best`. The signed compares are right
    // because the sign bit is clear on both sides, which `peak` must keep to as well.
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

MixExtent TrackPair::Scan(uint64_t maxSamples) {
  MixExtent mix;
  for (uint64_t k = 0; mix.samples < maxSamples; ++k) {
    const Chunk chunk = At(k);
    // The first chunk that neither track can give ends the mix.
    if (chunk.length == 0) break;
    const size_t len = static_cast<size_t>(std::min<uint64_t>(chunk.length, maxSamples - mix.samples));
    mix.peakBits = PeakBits(chunk.system, chunk.mic, len, mix.peakBits);
    mix.samples += len;
  }
  return mix;
}

float GainFor(uint32_t peakBits) {
  float peak;
  std::memcpy(&peak, &peakBits, sizeof peak);
  // A peak of 0.5 gives 1.8; 0.1 would give 9 and is held to 4; silence keeps 1 instead of
  // dividing by zero.
  return peak > 0.0f ? std::min(0.9f / peak, 4.0f) : 1.0f;
}

void ToPcm(const float* a, const float* b, size_t n, float gain, int16_t* out) {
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
    // Clamped before the conversion, which has no valid result for values beyond an int32.
    v = _mm_max_ps(_mm_min_ps(v, one), minusOne);
    return _mm_cvttps_epi32(_mm_mul_ps(v, scale));
  };
  for (; i + 8 <= n; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four(i), four(i + 4)));
  }
#endif
  // The samples left over take the same steps as the vector loop, so a sample's value does not
  // hang on where its chunk was split: 0.5 at gain 1.8 becomes 29490 (29490.3 truncated) in both.
  for (; i < n; ++i) {
    float v = FiniteOrZero(a[i] + b[i]) * gain;
    v = v < 1.0f ? v : 1.0f;
    v = v < -1.0f ? -1.0f : v;
    out[i] = static_cast<int16_t>(static_cast<int32_t>(v * 32767.0f));
  }
}

bool MixFailed(CaptureError& error, Failure kind) {
  const FailureTexts& texts = Texts();
  switch (kind) {
    case Failure::noAudio: error.Set(kind, texts.noAudio); break;
    case Failure::noRoom: error.Set(kind, texts.noRoomForWav); break;
    case Failure::unfinishedMix: error.Set(kind, texts.unfinishedMix); break;
    default: error.Set(Failure::cannotWrite, texts.cannotWrite); break;  // it fails in no other way
  }
  return false;
}

namespace {

test_hooks::MixHook& Hook() {
  // Built on first use, so it is ready however early a hook is set.
  static test_hooks::MixHook hook;
  return hook;
}

}  // namespace

namespace test_hooks {
void SetMixHook(MixHook hook) { Hook() = std::move(hook); }
bool AtMixPoint(MixPoint point, uint64_t index) {
  const MixHook& hook = Hook();
  // With no hook set the answer is false, and the mixdown goes on.
  return hook && hook(point, index);
}
}  // namespace test_hooks

}  // namespace kestrune
