// Recognising the audio formats the service plays by the first bytes of a file.
#pragma once

#include <istream>
#include <optional>
#include <string_view>

namespace quorvanta::service {

struct AudioFormat {
  const char* extension;    // the extension the service stores it under, without the dot
  const char* contentType;  // what it is served as
};

// Bytes a file must start with to be recognised.
inline constexpr std::size_t kAudioSniffBytes = 12;

// The format of a recording from its first bytes (at least kAudioSniffBytes when the file has
// them): WAV (RIFF/RF64 WAVE), AIFF, MP3 (an ID3 tag or an MPEG audio frame), AAC (ADTS or
// ADIF), MP4/M4A/MOV, Ogg (Vorbis, Opus), FLAC, WebM/Matroska, WMA (ASF), AMR and CAF.
// nullopt for anything else (a script, a program, a document, ...).
std::optional<AudioFormat> sniffAudio(std::string_view head);

// Whether a recording of `format` holds sound: a WAV needs a "data" chunk with at least one whole
// sample frame in the file (a header alone is no recording). Other formats are taken as they are.
bool holdsSamples(const AudioFormat& format, std::istream& file);

// The content type of a stored recording by its extension (".wav", ...); for files stored
// before formats were checked, unknown extensions are served as application/octet-stream.
const char* audioContentType(std::string_view extension);

}  // namespace quorvanta::service
