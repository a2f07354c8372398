#pragma once
// The mixdown of a recording's two raw tracks into one 16,000 Hz mono 16-bit PCM WAV file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune {

// The most samples a WAV file's 32-bit size fields can describe (2n + 36 < 2^32).
inline constexpr uint64_t kWavMaxSamples = (0xFFFFFFFFull - 36) / 2;
inline constexpr size_t kMixChunk = 16384;

// The loudest |sample| of each chunk of kMixChunk samples of a track, gathered by its writer.
using ChunkPeaks = std::vector<float>;

// What the track writers saw, so that the mixdown finds the peak of the mix from the few chunks
// that can hold it instead of reading both tracks in full twice. Missing or shorter than its
// track: the track is scanned.
struct MixHints {
  const ChunkPeaks* system = nullptr;
  const ChunkPeaks* mic = nullptr;
};

// Adds the two tracks sample by sample, scales the sum so that its peak lands at 0.9 of full
// scale (raising quiet recordings at most four times) and writes the WAV. A track that cannot
// be opened counts as silence. On failure `error` holds the reason and no WAV is left behind;
// the tracks are never touched. Recordings longer than `maxSamples` are cut there.
bool MixToWav(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
              const std::filesystem::path& output, std::string& error, const MixHints& hints = {},
              uint64_t maxSamples = kWavMaxSamples);

// The same mix for a disk without room for the WAV beside the tracks (it filled during the
// recording): the WAV is written into the longer track's own file, whose samples are read ahead
// of what is written (2 bytes per sample out, 4 in), and that file is then cut to size and
// renamed to `output`; the other track is removed. Needs no free space. On failure the longer
// track may be lost in part; it is only for when MixToWav could not write.
bool MixToWavInPlace(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                     const std::filesystem::path& output, std::string& error);

}  // namespace kestrune
