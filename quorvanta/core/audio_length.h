#pragma once
// The playing time of an audio file, read from its own headers without decoding it: WAV (RIFF and
// RF64), MP3 (Xing/Info or VBRI frame counts, else the first frame's bit rate), the MP4 family
// (M4A, MP4, MOV, M4B: the movie header) and FLAC (the stream information). Files are recognised
// by their content, not by their extension. Only the headers are read, never the whole file.

#include <QString>
#include <QStringList>

#include <optional>

// Seconds of audio in the file; none when the file cannot be read or its length cannot be told
// from its headers (another format, a header cut short, a file without a single sample).
std::optional<double> audioLengthSec(const QString& path);

// The whole seconds (rounded) of the files played one after another; none when the length of any
// of them cannot be read.
std::optional<int> audioLengthWholeSec(const QStringList& paths);
