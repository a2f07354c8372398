/*
 * Builds the 44-byte header of a recording's WAV and checks headers read back. Both ways take the
 * field positions from wav_at, so a change there moves writer and reader together. ReadCompleteWav
 * adds the file's real size to what ReadWavStart finds in the header.
 */
#include "capture/wav_format.h"

#include <cstdio>
#include <cstring>

#include "capture/bytes.h"
#include "capture/files.h"

namespace kestrune {
namespace {

void PutId(uint8_t* header, size_t at, const char (&id)[5]) { std::memcpy(header + at, id, 4); }
bool HasId(const uint8_t* header, size_t at, const char (&id)[5]) { return std::memcmp(header + at, id, 4) == 0; }

}  // namespace

std::array<uint8_t, kWavHeaderBytes> WavHeader(uint32_t samples) {
  std::array<uint8_t, kWavHeaderBytes> h{};
  // The product has 32 bits, so callers keep `samples` within kWavMaxSamples. 16000 samples give
  // 32000 data bytes and a RIFF size of 32036.
  const uint32_t dataBytes = samples * kWavBytesPerSample;
  PutId(h.data(), wav_at::kRiffId, "RIFF");
  PutU32(h.data() + wav_at::kRiffSize, dataBytes + kWavRiffBase);
  PutId(h.data(), wav_at::kWaveId, "WAVE");
  PutId(h.data(), wav_at::kFormatId, "fmt ");
  PutU32(h.data() + wav_at::kFormatSize, kWavFormatBytes);
  PutU16(h.data() + wav_at::kFormatTag, kWavFormatPcm);
  PutU16(h.data() + wav_at::kChannels, kWavChannels);
  PutU32(h.data() + wav_at::kSampleRate, kWavSampleRate);
  PutU32(h.data() + wav_at::kByteRate, kWavBytesPerSecond);
  PutU16(h.data() + wav_at::kBlockAlign, kWavBytesPerSample);
  PutU16(h.data() + wav_at::kBitsPerSample, kWavBitsPerSample);
  PutId(h.data(), wav_at::kDataId, "data");
  PutU32(h.data() + wav_at::kDataSize, dataBytes);
  return h;
}

WavStart ReadWavStart(const uint8_t* bytes, size_t got, uint32_t& dataBytes) {
  // The length test stands first, so that no id is compared beyond the bytes given.
  if (got < wav_at::kFormatId + 4 || !HasId(bytes, wav_at::kRiffId, "RIFF") || !HasId(bytes, wav_at::kWaveId, "WAVE") ||
      !HasId(bytes, wav_at::kFormatId, "fmt ")) {
    return WavStart::none;
  }
  if (got < kWavHeaderBytes || !HasId(bytes, wav_at::kDataId, "data")) return WavStart::begun;
  dataBytes = GetU32(bytes + wav_at::kDataSize);
  return WavStart::header;
}

bool ReadCompleteWav(const std::filesystem::path& path, uint64_t& samples) {
  const uint64_t bytes = FileBytes(path);
  if (bytes < kWavHeaderBytes) return false;
  File file(OpenFile(path, "rb"));
  uint8_t header[kWavHeaderBytes];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
  uint32_t data = 0;
  // The sums are made in 64 bits, so a huge data size cannot wrap round to a match. 32000 data
  // bytes need a RIFF size of 32036 and a file of 32044 bytes; a bare header passes with 0
  // samples.
  if (ReadWavStart(header, sizeof header, data) != WavStart::header ||
      GetU32(header + wav_at::kRiffSize) != uint64_t{data} + kWavRiffBase || bytes != kWavHeaderBytes + data ||
      data % kWavBytesPerSample != 0) {
    return false;
  }
  samples = data / kWavBytesPerSample;
  return true;
}

}  // namespace kestrune
