#pragma once
// Small audio files of a known length, made byte by byte for the tests of reading a file's length
// and of the uploads that send it.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace audiofiles {

inline QByteArray le32(std::uint32_t v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
inline QByteArray le16(std::uint16_t v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
inline QByteArray be32(std::uint32_t v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

// The 44-byte header of a mono 16-bit PCM WAV at `rate` whose "data" chunk announces `dataBytes`.
inline QByteArray wavHeader(std::uint32_t rate, std::uint32_t dataBytes) {
  return "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) +
         le16(2) + le16(16) + "data" + le32(dataBytes);
}

// A PCM WAV of `dataBytes` bytes of samples. `declared` replaces the data chunk's size (a writer
// that was stopped leaves 0); `extraChunk` puts a "LIST" chunk of odd size between "fmt " and
// "data".
inline QByteArray wav(std::uint32_t rate, std::uint16_t channels, std::uint32_t dataBytes,
                      std::optional<std::uint32_t> declared = std::nullopt, bool extraChunk = false) {
  const std::uint16_t block = channels * 2;
  QByteArray fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(16);
  QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt;
  if (extraChunk) body += "LIST" + le32(5) + QByteArray("abcde") + QByteArray(1, '\0');
  body += "data" + le32(declared.value_or(dataBytes)) + QByteArray(int(dataBytes), '\x11');
  return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// The capture plugin's WAV (16 kHz, mono, 16-bit) of whole seconds.
inline QByteArray captureWav(int seconds) { return wav(16000, 1, std::uint32_t(seconds) * 32000); }

// An MPEG-1 layer III stream at a constant 128 kbit/s and 44.1 kHz of `bytes` bytes: a frame
// header every 417 bytes, after an ID3v2 tag of 20 bytes when `tagged`.
inline QByteArray cbrMp3(int bytes, bool tagged = true) {
  QByteArray frames(bytes, '\0');
  for (int at = 0; at + 4 <= bytes; at += 417) frames.replace(at, 4, QByteArray("\xFF\xFB\x90\x64", 4));
  if (!tagged) return frames;
  return QByteArray("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + QByteArray(20, '\0') + frames;
}

}  // namespace audiofiles
