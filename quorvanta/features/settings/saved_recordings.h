#pragma once
// Unsent recordings saved in a folder of the user's choice, as the account that made them is
// deleted: each under the name typed while recording, moved there with all the others or not at
// all, and put back when what the move was for did not happen.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// `text` made into a file name's stem that every file system takes: runs of white space become
// one space; characters a file name may not hold become "_"; leading and trailing dots and
// blanks go; a name Windows keeps for a device gets a "_" before it; at most kMaxStemBytes of UTF-8, cut
// between characters. Empty when nothing is left.
QString safeFileStem(const QString& text);
inline constexpr int kMaxStemBytes = 150;

// The stem a recording is saved under: the name typed while recording (kept in its owner record),
// else the local time it started at ("2026-12-17 09.30.05") when its file is named by it, else its
// main file's own stem.
QString savedRecordingStem(const QString& mainFile);

// One file moved, from where to where.
struct MovedFile {
  QString from;
  QString to;
};

// Moves the audio of every recording in `mainFiles` (its main file and its parts) into `folder`,
// each recording under its saved stem (its parts as "<stem>-p2.wav", …), with " (2)", " (3)", …
// after the stem where a name is taken in the folder or by another of these recordings made
// earlier. The files
// kept beside each recording (marks, refusal, owner) stay where they are. All or nothing: when one
// file cannot be moved, every file moved so far goes back and none is answered.
std::optional<QList<MovedFile>> moveRecordingsInto(const QStringList& mainFiles, const QString& folder);
// Puts moved files back where they were, the last moved first; false when one could not go back.
bool putBack(const QList<MovedFile>& moved);
