/*
 * Derives the names of a recording's files and wraps the file calls that differ between Windows
 * and POSIX. The write, sync, cut and resize helpers work on an open C stream, whose buffer they
 * flush so that the file itself is up to date when they succeed. The Windows branches of SyncFile
 * and RenameOver translate system errors into errno, so that IsNoRoom can judge a failure on
 * either platform.
 */
#include "capture/files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrune {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string StripExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t separator = path.find_last_of("/\\");
  if (dot == std::string::npos) return path;
  // The dot belongs to a folder: "a.b/rec" has its last dot at 1 and its separator at 3, and comes
  // back whole.
  if (separator != std::string::npos && dot < separator) return path;
  return path.substr(0, dot);
}

std::string SystemTrackPath(const std::string& wavPath) { return StripExtension(wavPath) + ".system.pcm"; }
std::string MicTrackPath(const std::string& wavPath) { return StripExtension(wavPath) + ".mic.pcm"; }

std::filesystem::path PartialWavPath(const std::filesystem::path& output) {
  std::filesystem::path partial = output;
  // Appended after the extension, not in its place: "rec.wav" gives "rec.wav.part", while the two
  // functions below give "rec.mixing" and "rec.mixroom".
  partial += ".part";
  return partial;
}

std::filesystem::path MixRecordPath(const std::filesystem::path& output) {
  std::filesystem::path record = output;
  record.replace_extension(".mixing");
  return record;
}

std::filesystem::path MixRoomPath(const std::filesystem::path& output) {
  std::filesystem::path room = output;
  room.replace_extension(".mixroom");
  return room;
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
  std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wmode.c_str());
#else
  // Only "wb" can create a file here, so only it needs the open call that sets the mode from the
  // first moment.
  if (std::strcmp(mode, "wb") != 0) return std::fopen(path.c_str(), mode);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // A file that was there before keeps its mode through O_TRUNC; a regular one is made private
  // too (a device, such as /dev/null, is left as it is).
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
  std::FILE* file = ::fdopen(fd, "wb");
  // fdopen takes over the descriptor only when it succeeds; after a failure it would leak without
  // this close.
  if (!file) ::close(fd);
  return file;
#endif
}

bool SeekTo(std::FILE* file, uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

bool WriteAt(std::FILE* file, uint64_t offset, const void* data, size_t bytes) {
  // Without the flush, a full disk might show only at a later call, since fwrite may do no more
  // than fill the buffer.
  return SeekTo(file, offset) && std::fwrite(data, 1, bytes, file) == bytes && std::fflush(file) == 0;
}

bool SyncFile(std::FILE* file) {
  // fsync and FlushFileBuffers know nothing of the C buffer, so it has to be emptied first.
  if (!file || std::fflush(file) != 0) return false;
#if defined(_WIN32)
  const intptr_t handle = _get_osfhandle(_fileno(file));
  if (handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0) return true;
  const DWORD code = GetLastError();
  errno = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
  return false;
#else
  return ::fsync(::fileno(file)) == 0;
#endif
}

bool SyncFolder(const std::filesystem::path& folder) {
#if defined(_WIN32)
  (void)folder;  // NTFS journals its folder entries; a folder cannot be flushed without admin rights
  return true;
#else
  // A bare file name has an empty parent path, which stands for the working folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
#endif
}

bool TruncateFile(std::FILE* file) {
  // Flushed before the cut, or bytes still in the buffer could land in the file after it.
  if (!file || std::fflush(file) != 0) return false;
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_SET) != 0) return false;
  return _chsize_s(_fileno(file), 0) == 0;
#else
  // Cutting a file does not move its position: a write after the cut would otherwise begin at the
  // old offset and leave a gap of zeros before it.
  if (fseeko(file, 0, SEEK_SET) != 0) return false;
  return ::ftruncate(::fileno(file), 0) == 0;
#endif
}

bool ResizeFile(std::FILE* file, uint64_t size) {
  // Unlike TruncateFile, this does no seek; a caller that shrinks the file sets the position
  // itself before it writes again.
  if (!file || std::fflush(file) != 0) return false;
#if defined(_WIN32)
  return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
#else
  return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD code = GetLastError();
  errno = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
  return false;
#else
  // Both names must lie on the same file system; rename does not copy across to another.
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool IsNoRoom(int error) {
#if defined(EDQUOT)
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC;
}

uint64_t FileBytes(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  const uint64_t bytes = std::filesystem::file_size(path, ec);
  // On an error file_size returns the largest possible value, which must not pass for a size.
  return ec ? 0 : bytes;
}

void RemovePartialFile(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a symbolic link stays, even one that leads to a
  // regular file.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
    std::filesystem::remove(path, ec);
  }
}

}  // namespace kestrune
