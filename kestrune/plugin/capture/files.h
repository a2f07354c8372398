#pragma once
// Paths and files of a recording: the UTF-8 paths of the channel, the track names derived from
// the WAV path, and C files opened by a path on every platform.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrune {

// The path named by UTF-8 text (converted to UTF-16 for the operating system on Windows).
std::filesystem::path PathFromUtf8(const std::string& utf8);

// The path without its last extension: up to the last "." unless that lies before the last
// "/" or "\", or there is none.
std::string StripExtension(const std::string& path);
std::string SystemTrackPath(const std::string& wavPath);  // base + ".system.pcm"
std::string MicTrackPath(const std::string& wavPath);     // base + ".mic.pcm"
// The name a WAV file is written under until it is complete and on the disk: `output` followed by
// ".part", which ends in no audio extension, so that nothing that takes recordings by their name
// takes a file half-written.
std::filesystem::path PartialWavPath(const std::filesystem::path& output);
// The progress record of a mixdown written into a track's own space: `output` with ".mixing" in
// place of its extension, beside the tracks.
std::filesystem::path MixRecordPath(const std::filesystem::path& output);
// The room kept for that record from the start of the recording (`output` with ".mixroom"), so
// that a disk that the tracks filled to the last byte still takes it.
std::filesystem::path MixRoomPath(const std::filesystem::path& output);

// fopen by path; mode is "rb", "wb" or "r+b". A file that "wb" creates or truncates holds a
// user's meeting: on POSIX systems it is readable and writable by its owner only (0600).
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// An open file, closed when it goes (a close that must succeed is done by hand: fclose(release())).
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Moves the file's position to byte `offset` (past 2 GB too).
bool SeekTo(std::FILE* file, uint64_t offset);
// Writes `bytes` bytes at byte `offset` and hands them to the system; false with errno set when
// that failed.
bool WriteAt(std::FILE* file, uint64_t offset, const void* data, size_t bytes);

// Hands what was written to the file to the system and asks it to put it on the disk (fsync,
// FlushFileBuffers); false when either step failed, with errno saying why (ENOSPC for a full disk).
bool SyncFile(std::FILE* file);
// Puts the folder's entries (a file created or renamed in it) on the disk; does nothing where the
// system offers no such call for folders (Windows: NTFS journals them). False when it failed.
bool SyncFolder(const std::filesystem::path& folder);
// Cuts an open file back to empty and moves its position to the start.
bool TruncateFile(std::FILE* file);
// Cuts (or extends) an open file to `size` bytes.
bool ResizeFile(std::FILE* file, uint64_t size);
// Gives the file `from` the name `to`, replacing any file there, in one step (rename;
// MoveFileEx with replace and write-through on Windows). False with errno set when it failed.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Whether a failed write's errno says that the disk (or the user's share of it) is full.
bool IsNoRoom(int error);

// The bytes of the regular file at `path`; 0 when there is none or its size cannot be read.
uint64_t FileBytes(const std::filesystem::path& path);

// Removes a file left half-written; anything but a regular file (a device, say) is left alone.
void RemovePartialFile(const std::filesystem::path& path);

}  // namespace kestrune
