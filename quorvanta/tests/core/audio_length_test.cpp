// Reading an audio file's length from its headers: the formats that are recorded and imported, the
// damage a stopped writer leaves, and files whose length cannot be told.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/audio_length.h"
#include "tests/support/audio_files.h"

using namespace audiofiles;

namespace {

QByteArray box(const char* type, const QByteArray& content) {
  // The leading size counts the whole box, its own 4 bytes and the 4 of the type included: 10
  // bytes of content give a size of 18.
  return be32(std::uint32_t(content.size() + 8)) + QByteArray(type, 4) + content;
}

// A movie header of version 0 (32-bit times) or 1 (64-bit times).
QByteArray mvhd(std::uint32_t timescale, std::uint64_t duration, bool v1) {
  // Version 1 has two 64-bit times (16 bytes) before the timescale and a 64-bit duration, written
  // here as its high and low halves.
  if (v1)
    return box("mvhd", QByteArray("\x01\0\0\0", 4) + QByteArray(16, '\0') + be32(timescale) +
                           be32(std::uint32_t(duration >> 32)) + be32(std::uint32_t(duration)) + QByteArray(80, '\0'));
  // Version 0 has two 32-bit times (8 bytes) and keeps the low 32 bits of the duration.
  return box("mvhd", QByteArray(4, '\0') + QByteArray(8, '\0') + be32(timescale) + be32(std::uint32_t(duration)) +
                         QByteArray(80, '\0'));
}

// An MPEG-1 layer III frame whose Xing header counts `frames` frames.
QByteArray xingMp3(std::uint32_t frames) {
  // The header stands for 128 kbit/s at 44100 Hz without padding; 32 bytes of side information
  // come before the tag, whose flag 1 says that a frame count follows.
  QByteArray first = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(32, '\0') + "Xing" + be32(1) + be32(frames);
  // Such a frame has 144 * 128000 / 44100 = 417 bytes, rounded down. With the three after it the
  // file holds far fewer frames than the 441 its header counts, so a length of 11.52 s has to come
  // from that count.
  first.append(QByteArray(417 - first.size(), '\0'));
  return first + cbrMp3(417 * 3, false);
}

QByteArray flac(std::uint32_t rate, std::uint64_t samples) {
  QByteArray info(18, '\0');
  // The rate takes 20 bits across three bytes: 44100 is 0xAC44, which gives 0x0A, 0xC4 and a 4 in
  // the high half of the third. The sample count has 36 bits, the top four in byte 13 and the rest
  // in bytes 14 to 17.
  info[10] = char(rate >> 12);
  info[11] = char(rate >> 4);
  info[12] = char(((rate & 0x0F) << 4) | 0x02);  // then 2 channels, 16 bits
  info[13] = char(0xF0 | ((samples >> 32) & 0x0F));
  info.replace(14, 4, be32(std::uint32_t(samples)));
  return "fLaC" + QByteArray("\x80\0\0\x22", 4) + info + QByteArray(16, '\0') + QByteArray(100, '\x55');
}

}  // namespace

TEST(AudioLength, EachFormatTellsItsLengthAndDamagedOrForeignFilesTellNone) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    std::optional<double> seconds;
  } cases[] = {
      {"capture.wav", captureWav(10), 10.0},
      {"stereo-with-list.wav", wav(48000, 2, 48000 * 4 * 5 / 2, std::nullopt, true), 2.5},
      {"size-left-at-zero.wav", wav(16000, 1, 32000 * 3, 0u), 3.0},
      {"size-past-the-end.wav", wav(16000, 1, 32000 * 2, 32000 * 60), 2.0},
      {"header-cut-short.wav", captureWav(10).left(30), std::nullopt},
      {"no-format-chunk.wav", QByteArray("RIFF\0\0\0\0WAVE", 12) + QByteArray(4000, '\0'), std::nullopt},
      {"no-samples.wav", wav(16000, 1, 0), std::nullopt},
      {"empty.wav", QByteArray(), std::nullopt},
      {"tagged-cbr.mp3", cbrMp3(128000), 8.0},
      {"untagged-cbr.mp3", cbrMp3(64000, false), 4.0},
      {"xing.mp3", xingMp3(441), 441 * 1152 / 44100.0},
      {"v0.m4a",
       box("ftyp", "M4A \0\0\0\0isom") + box("mdat", QByteArray(1000, '\x22')) + box("moov", mvhd(1000, 8000, false)),
       8.0},
      {"v1-moov-first.mp4",
       box("ftyp", "isom\0\0\0\0mp41") +
           box("moov", box("udta", QByteArray(10, '\0')) + mvhd(48000, 48000ull * 90, true)) +
           box("mdat", QByteArray(10, '\0')),
       90.0},
      {"no-moov.m4a", box("ftyp", "M4A \0\0\0\0isom") + box("mdat", QByteArray(1000, '\x22')), std::nullopt},
      {"moov-cut-short.m4a", (box("ftyp", "M4A \0\0\0\0isom") + box("moov", mvhd(1000, 8000, false))).left(40),
       std::nullopt},
      {"ten.flac", flac(44100, 441000), 10.0},
      {"notes.mp3", "These are notes, not audio.", std::nullopt},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    const std::optional<double> got = audioLengthSec(path);
    // Whether there is a length is compared first, so that both values can be read below.
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.name;
    if (got) EXPECT_NEAR(*got, *c.seconds, 0.01) << c.name;
  }
  EXPECT_FALSE(audioLengthSec(dir.filePath("missing.wav")));

  // Segments played one after another, rounded once; a single unreadable one tells nothing.
  EXPECT_EQ(audioLengthWholeSec({dir.filePath("capture.wav"), dir.filePath("stereo-with-list.wav")}), 13);
  // 441 * 1152 / 44100 is 11.52 s, which rounds to 12.
  EXPECT_EQ(audioLengthWholeSec({dir.filePath("xing.mp3")}), 12);
  EXPECT_FALSE(audioLengthWholeSec({dir.filePath("capture.wav"), dir.filePath("notes.mp3")}));
  // An empty list has no length, rather than a length of 0.
  EXPECT_FALSE(audioLengthWholeSec({}));
}
