#include "audio_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvanta::service {

namespace {
constexpr AudioFormat kWav{"wav", "audio/wav"};
constexpr AudioFormat kAiff{"aiff", "audio/aiff"};
constexpr AudioFormat kMp3{"mp3", "audio/mpeg"};
constexpr AudioFormat kAac{"aac", "audio/aac"};
constexpr AudioFormat kMp4{"m4a", "audio/mp4"};
constexpr AudioFormat kOgg{"ogg", "audio/ogg"};
constexpr AudioFormat kFlac{"flac", "audio/flac"};
constexpr AudioFormat kWebm{"webm", "audio/webm"};
constexpr AudioFormat kWma{"wma", "audio/x-ms-wma"};
constexpr AudioFormat kAmr{"amr", "audio/amr"};
constexpr AudioFormat kCaf{"caf", "audio/x-caf"};

bool at(std::string_view head, std::size_t offset, std::string_view magic) {
  return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
}

unsigned byteAt(std::string_view head, std::size_t i) { return static_cast<unsigned char>(head[i]); }

std::uint32_t littleEndian(const char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// A WAV's chunks are walked up to its "data" chunk; a file with more chunks than this before its
// samples is not one any recorder writes.
constexpr int kMaxWavChunks = 1024;

bool wavHoldsSamples(std::istream& in) {
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  std::streamoff at = 12;  // after "RIFF", its size and "WAVE"
  std::uint32_t frame = 1;
  for (int chunk = 0; chunk < kMaxWavChunks && at + 8 <= end; ++chunk) {
    char head[8];
    in.seekg(at);
    if (!in.read(head, sizeof head)) return false;
    const std::string_view id(head, 4);
    const std::uint32_t size = littleEndian(head + 4, 4);
    at += 8;
    if (id == "data") {
      // A writer that was stopped leaves the size 0, and RF64 keeps it elsewhere (all ones): then
      // the bytes present count.
      const auto present = static_cast<std::uint64_t>(end - at);
      const std::uint64_t bytes = size == 0 || size == 0xffffffffu ? present : std::min<std::uint64_t>(size, present);
      return bytes >= frame;
    }
    char format[14];
    if (id == "fmt " && size >= sizeof format && in.read(format, sizeof format))
      frame = std::max<std::uint32_t>(1, littleEndian(format + 12, 2));  // the block alignment
    at += static_cast<std::streamoff>(size) + (size & 1);
  }
  return false;
}

// An MPEG audio frame header (layer I-III): sync, a valid version, layer, bit rate and rate.
bool mpegAudioFrame(std::string_view head) {
  if (head.size() < 4 || byteAt(head, 0) != 0xff || (byteAt(head, 1) & 0xe0) != 0xe0) return false;
  const unsigned version = (byteAt(head, 1) >> 3) & 3, layer = (byteAt(head, 1) >> 1) & 3;
  const unsigned bitrate = byteAt(head, 2) >> 4, rate = (byteAt(head, 2) >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

// An AAC ADTS frame header: 12 sync bits and layer 0.
bool adtsFrame(std::string_view head) {
  return head.size() >= 2 && byteAt(head, 0) == 0xff && (byteAt(head, 1) & 0xf6) == 0xf0;
}

// The boxes an MP4/M4A/MOV file may start with.
bool isoMediaBox(std::string_view head) {
  static constexpr std::array<std::string_view, 7> kBoxes = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
  for (auto box : kBoxes)
    if (at(head, 4, box)) return true;
  return false;
}
}  // namespace

std::optional<AudioFormat> sniffAudio(std::string_view head) {
  using namespace std::string_view_literals;
  if ((at(head, 0, "RIFF") || at(head, 0, "RF64")) && at(head, 8, "WAVE")) return kWav;
  if (at(head, 0, "FORM") && (at(head, 8, "AIFF") || at(head, 8, "AIFC"))) return kAiff;
  if (at(head, 0, "ID3") || mpegAudioFrame(head)) return kMp3;
  if (adtsFrame(head) || at(head, 0, "ADIF")) return kAac;
  if (isoMediaBox(head)) return kMp4;
  if (at(head, 0, "OggS")) return kOgg;
  if (at(head, 0, "fLaC")) return kFlac;
  if (at(head, 0, "\x1a\x45\xdf\xa3"sv)) return kWebm;
  if (at(head, 0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11"sv)) return kWma;
  if (at(head, 0, "#!AMR")) return kAmr;
  if (at(head, 0, "caff")) return kCaf;
  return std::nullopt;
}

bool holdsSamples(const AudioFormat& format, std::istream& file) {
  return std::string_view(format.extension) != kWav.extension || wavHoldsSamples(file);
}

const char* audioContentType(std::string_view extension) {
  static constexpr std::array<AudioFormat, 11> kAll = {kWav,  kAiff, kMp3, kAac, kMp4, kOgg,
                                                       kFlac, kWebm, kWma, kAmr, kCaf};
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  for (const auto& f : kAll)
    if (extension == f.extension) return f.contentType;
  return "application/octet-stream";
}

}  // namespace quorvanta::service
