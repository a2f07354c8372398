#pragma once
// The WAV file of a recording: 16,000 Hz mono 16-bit PCM, a 44-byte header followed by the
// samples. Every part of the plugin that writes or reads one takes the format's numbers from here.
//
// The header (little-endian):
//    0  "RIFF"   4  u32 bytes after this field (36 + the data's bytes)
//    8  "WAVE"  12  "fmt "  16  u32 16 (the format chunk's bytes)
//   20  u16 1 (PCM)  22  u16 channels  24  u32 sample rate  28  u32 bytes per second
//   32  u16 bytes per sample frame  34  u16 bits per sample
//   36  "data"  40  u32 the samples' bytes

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace kestrune {

inline constexpr uint32_t kWavSampleRate = 16000;
inline constexpr uint16_t kWavChannels = 1;
inline constexpr uint16_t kWavBitsPerSample = 16;
inline constexpr uint16_t kWavBytesPerSample = kWavChannels * kWavBitsPerSample / 8;
inline constexpr uint32_t kWavBytesPerSecond = kWavSampleRate * kWavBytesPerSample;
inline constexpr uint16_t kWavFormatPcm = 1;      // the format chunk's format tag
inline constexpr uint32_t kWavFormatBytes = 16;   // the format chunk's size field (PCM)
inline constexpr uint64_t kWavHeaderBytes = 44;   // the bytes before the samples
inline constexpr uint32_t kWavRiffBase = 36;      // the RIFF size field less the samples' bytes

// Where the header's fields stand.
namespace wav_at {
inline constexpr size_t kRiffId = 0;
inline constexpr size_t kRiffSize = 4;
inline constexpr size_t kWaveId = 8;
inline constexpr size_t kFormatId = 12;
inline constexpr size_t kFormatSize = 16;
inline constexpr size_t kFormatTag = 20;
inline constexpr size_t kChannels = 22;
inline constexpr size_t kSampleRate = 24;
inline constexpr size_t kByteRate = 28;
inline constexpr size_t kBlockAlign = 32;
inline constexpr size_t kBitsPerSample = 34;
inline constexpr size_t kDataId = 36;
inline constexpr size_t kDataSize = 40;
}  // namespace wav_at

static_assert(wav_at::kDataSize + 4 == kWavHeaderBytes && kWavRiffBase == kWavHeaderBytes - wav_at::kWaveId);

// The most samples a WAV file's 32-bit size fields can describe (2n + 36 < 2^32).
inline constexpr uint64_t kWavMaxSamples = (0xFFFFFFFFull - kWavRiffBase) / kWavBytesPerSample;

// Where sample `index` of a WAV starts; for index = its samples, the WAV's size.
constexpr uint64_t WavOffset(uint64_t index) { return kWavHeaderBytes + kWavBytesPerSample * index; }

// The header of a WAV of `samples` samples.
std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t samples);

enum class WavStart {
  none,    // not the start of a WAV
  begun,   // "RIFF", "WAVE" and "fmt " as a WAV starts, but no whole header with its "data" chunk
  header,  // a whole header, up to the "data" chunk's size
};
// What the first `got` bytes of a file say (at most kWavHeaderBytes are read); `dataBytes` is the
// "data" chunk's size where the header is whole.
WavStart ReadWavStart(const uint8_t* bytes, size_t got, uint32_t& dataBytes);

// Whether `path` is a WAV as the mixdown writes it, complete: its header's sizes agree with the
// file's. `samples` is then the number of its samples.
bool ReadCompleteWav(const std::filesystem::path& path, uint64_t& samples);

}  // namespace kestrune
