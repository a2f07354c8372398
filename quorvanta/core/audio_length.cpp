#include "core/audio_length.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaxChunks = 4096;          // chunks or boxes walked before giving up
constexpr qint64 kFrameSearch = 64 * 1024;  // bytes searched for the first MP3 frame after its tags

std::uint8_t byteAt(const QByteArray& b, qsizetype i) { return static_cast<std::uint8_t>(b.at(i)); }

std::uint32_t le16(const QByteArray& b, qsizetype i) { return byteAt(b, i) | (std::uint32_t(byteAt(b, i + 1)) << 8); }
std::uint32_t le32(const QByteArray& b, qsizetype i) { return le16(b, i) | (le16(b, i + 2) << 16); }
std::uint64_t le64(const QByteArray& b, qsizetype i) { return le32(b, i) | (std::uint64_t(le32(b, i + 4)) << 32); }
std::uint32_t be32(const QByteArray& b, qsizetype i) {
  return (std::uint32_t(byteAt(b, i)) << 24) | (std::uint32_t(byteAt(b, i + 1)) << 16) |
         (std::uint32_t(byteAt(b, i + 2)) << 8) | byteAt(b, i + 3);
}
std::uint64_t be64(const QByteArray& b, qsizetype i) { return (std::uint64_t(be32(b, i)) << 32) | be32(b, i + 4); }

// Exactly `n` bytes at `offset`, or an empty array when the file has fewer there.
QByteArray readAt(QFile& file, qint64 offset, qint64 n) {
  if (offset < 0 || !file.seek(offset)) return {};
  QByteArray bytes = file.read(n);
  return bytes.size() == n ? bytes : QByteArray();
}

std::optional<double> positive(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
  return seconds;
}

// ---- WAV ------------------------------------------------------------------------------------
// The chunks after "RIFF"/"RF64" <size> "WAVE": "fmt " gives the byte rate, "data" the audio. A
// data size that is unknown (0 or all ones, as a writer that was stopped leaves it) or larger than
// what the file holds counts up to the end of the file.
std::optional<double> wavLength(QFile& file, bool rf64) {
  const qint64 size = file.size();
  std::optional<std::uint32_t> byteRate, sampleRate, factSamples;
  std::uint32_t formatTag = 0;
  std::optional<std::uint64_t> ds64Data;
  qint64 at = 12;
  for (int i = 0; i < kMaxChunks && at + 8 <= size; ++i) {
    const QByteArray head = readAt(file, at, 8);
    if (head.isEmpty()) return std::nullopt;
    const QByteArray id = head.left(4);
    const std::uint32_t chunkSize = le32(head, 4);
    const qint64 body = at + 8;
    if (id == "fmt ") {
      const QByteArray fmt = readAt(file, body, 16);
      if (fmt.isEmpty()) return std::nullopt;
      formatTag = le16(fmt, 0);
      sampleRate = le32(fmt, 4);
      byteRate = le32(fmt, 8);
    } else if (id == "fact" && chunkSize >= 4) {
      const QByteArray fact = readAt(file, body, 4);
      if (!fact.isEmpty()) factSamples = le32(fact, 0);
    } else if (id == "ds64" && rf64 && chunkSize >= 16) {
      const QByteArray ds64 = readAt(file, body, 16);
      if (!ds64.isEmpty()) ds64Data = le64(ds64, 8);
    } else if (id == "data") {
      const qint64 available = size - body;
      std::uint64_t declared = chunkSize;
      if (chunkSize == 0xFFFFFFFFu && ds64Data) declared = *ds64Data;
      qint64 bytes = available;
      if (declared != 0 && declared != 0xFFFFFFFFu && declared <= std::uint64_t(available)) bytes = qint64(declared);
      const bool pcm = formatTag == 1 || formatTag == 3 || formatTag == 0xFFFE;
      if (!pcm && factSamples && sampleRate && *sampleRate > 0) return positive(double(*factSamples) / *sampleRate);
      if (!byteRate || *byteRate == 0) return std::nullopt;
      return positive(double(bytes) / *byteRate);
    }
    at = body + qint64(chunkSize) + (chunkSize & 1);
  }
  return std::nullopt;
}

// ---- MP3 ------------------------------------------------------------------------------------

struct Mp3Frame {
  int version = 0;  // 1, 2, or 25 for 2.5
  int layer = 0;    // 1, 2 or 3
  int bitrateKbps = 0;
  int sampleRate = 0;
  bool mono = false;
  int samplesPerFrame() const { return layer == 1 ? 384 : (layer == 2 || version == 1) ? 1152 : 576; }
  // Where a Xing or Info header starts, after the frame header and the side information.
  int xingOffset() const { return 4 + (version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17)); }
};

std::optional<Mp3Frame> mp3Frame(const QByteArray& b, qsizetype i) {
  if (i + 4 > b.size() || byteAt(b, i) != 0xFF || (byteAt(b, i + 1) & 0xE0) != 0xE0) return std::nullopt;
  const int versionBits = (byteAt(b, i + 1) >> 3) & 3;
  const int layerBits = (byteAt(b, i + 1) >> 1) & 3;
  const int bitrateIndex = byteAt(b, i + 2) >> 4;
  const int rateIndex = (byteAt(b, i + 2) >> 2) & 3;
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return std::nullopt;
  static constexpr int kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 and 2.5, layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 and 2.5, layers II and III
  };
  static constexpr int kRates[3] = {44100, 48000, 32000};
  Mp3Frame f;
  f.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  f.layer = 4 - layerBits;
  const int table = f.version == 1 ? f.layer - 1 : (f.layer == 1 ? 3 : 4);
  f.bitrateKbps = kBitrates[table][bitrateIndex];
  f.sampleRate = kRates[rateIndex] / (f.version == 1 ? 1 : f.version == 2 ? 2 : 4);
  f.mono = (byteAt(b, i + 3) >> 6) == 3;
  return f;
}

// After any ID3v2 tags, the first frame: a Xing/Info or VBRI header counts the frames; otherwise
// the stream is taken as constant bit rate up to an ID3v1 tag at the end.
std::optional<double> mp3Length(QFile& file) {
  const qint64 size = file.size();
  qint64 start = 0;
  for (int i = 0; i < kMaxChunks; ++i) {
    const QByteArray tag = readAt(file, start, 10);
    if (tag.isEmpty() || !tag.startsWith("ID3")) break;
    const qint64 tagSize = (qint64(byteAt(tag, 6) & 0x7F) << 21) | ((byteAt(tag, 7) & 0x7F) << 14) |
                           ((byteAt(tag, 8) & 0x7F) << 7) | (byteAt(tag, 9) & 0x7F);
    start += 10 + tagSize + ((byteAt(tag, 5) & 0x10) ? 10 : 0);
  }
  if (!file.seek(start)) return std::nullopt;
  const QByteArray buffer = file.read(kFrameSearch);
  // Without a tag the file must open with a frame; after one, the frame may follow some padding.
  const qsizetype searchEnd = start == 0 ? 1 : buffer.size();
  for (qsizetype i = 0; i < searchEnd; ++i) {
    const std::optional<Mp3Frame> frame = mp3Frame(buffer, i);
    if (!frame) continue;
    const double perFrame = double(frame->samplesPerFrame()) / frame->sampleRate;
    const qsizetype xing = i + frame->xingOffset();
    if (xing + 12 <= buffer.size()) {
      const QByteArray id = buffer.mid(xing, 4);
      if ((id == "Xing" || id == "Info") && (be32(buffer, xing + 4) & 1)) return positive(be32(buffer, xing + 8) * perFrame);
    }
    const qsizetype vbri = i + 4 + 32;
    if (vbri + 18 <= buffer.size() && buffer.mid(vbri, 4) == "VBRI") return positive(be32(buffer, vbri + 14) * perFrame);
    qint64 audioBytes = size - (start + i);
    if (size >= 128 && readAt(file, size - 128, 3) == "TAG") audioBytes -= 128;
    return positive(double(audioBytes) * 8.0 / (frame->bitrateKbps * 1000.0));
  }
  return std::nullopt;
}

// ---- MP4, M4A, MOV --------------------------------------------------------------------------

// The box of `type` among the boxes in [from, to): its content's start and end.
std::optional<std::pair<qint64, qint64>> findBox(QFile& file, qint64 from, qint64 to, const char* type) {
  qint64 at = from;
  for (int i = 0; i < kMaxChunks && at + 8 <= to; ++i) {
    const QByteArray head = readAt(file, at, 8);
    if (head.isEmpty()) return std::nullopt;
    std::uint64_t boxSize = be32(head, 0);
    qint64 header = 8;
    if (boxSize == 1) {
      const QByteArray large = readAt(file, at + 8, 8);
      if (large.isEmpty()) return std::nullopt;
      boxSize = be64(large, 0);
      header = 16;
    } else if (boxSize == 0) {
      boxSize = std::uint64_t(to - at);
    }
    if (boxSize < std::uint64_t(header) || boxSize > std::uint64_t(to - at)) return std::nullopt;
    if (head.mid(4, 4) == type) return std::make_pair(at + header, at + qint64(boxSize));
    at += qint64(boxSize);
  }
  return std::nullopt;
}

// The movie header's duration over its time scale.
std::optional<double> mp4Length(QFile& file) {
  const auto moov = findBox(file, 0, file.size(), "moov");
  if (!moov) return std::nullopt;
  const auto mvhd = findBox(file, moov->first, moov->second, "mvhd");
  if (!mvhd) return std::nullopt;
  const QByteArray header = readAt(file, mvhd->first, std::min<qint64>(32, mvhd->second - mvhd->first));
  if (header.size() < 20) return std::nullopt;
  std::uint32_t timescale = 0;
  std::uint64_t duration = 0;
  if (byteAt(header, 0) == 1) {
    if (header.size() < 32) return std::nullopt;
    timescale = be32(header, 20);
    duration = be64(header, 24);
    if (duration == ~std::uint64_t(0)) return std::nullopt;
  } else {
    timescale = be32(header, 12);
    duration = be32(header, 16);
    if (duration == 0xFFFFFFFFu) return std::nullopt;
  }
  if (timescale == 0) return std::nullopt;
  return positive(double(duration) / timescale);
}

// ---- FLAC -----------------------------------------------------------------------------------

// The stream information block that follows "fLaC": sample rate and total samples.
std::optional<double> flacLength(QFile& file) {
  const QByteArray info = readAt(file, 4, 4 + 18);
  if (info.isEmpty() || (byteAt(info, 0) & 0x7F) != 0) return std::nullopt;
  const std::uint32_t rate = (std::uint32_t(byteAt(info, 14)) << 12) | (std::uint32_t(byteAt(info, 15)) << 4) |
                             (byteAt(info, 16) >> 4);
  const std::uint64_t samples = (std::uint64_t(byteAt(info, 17) & 0x0F) << 32) | be32(info, 18);
  if (rate == 0) return std::nullopt;
  return positive(double(samples) / rate);
}

}  // namespace

std::optional<double> audioLengthSec(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = readAt(file, 0, 12);
  if (head.isEmpty()) return std::nullopt;
  if ((head.startsWith("RIFF") || head.startsWith("RF64")) && head.mid(8, 4) == "WAVE")
    return wavLength(file, head.startsWith("RF64"));
  if (head.startsWith("fLaC")) return flacLength(file);
  const QByteArray box = head.mid(4, 4);
  if (box == "ftyp" || box == "moov" || box == "wide" || box == "free" || box == "mdat") return mp4Length(file);
  if (head.startsWith("ID3") || mp3Frame(head, 0)) return mp3Length(file);
  return std::nullopt;
}

std::optional<int> audioLengthWholeSec(const QStringList& paths) {
  if (paths.isEmpty()) return std::nullopt;
  double total = 0;
  for (const QString& path : paths) {
    const std::optional<double> seconds = audioLengthSec(path);
    if (!seconds) return std::nullopt;
    total += *seconds;
  }
  if (total >= 2147483647.0) return std::nullopt;
  return int(std::llround(total));
}
