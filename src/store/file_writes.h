// Writing files so that a crash, a kill or a full disk never leaves a torn one, and so that two
// processes that update one file at once never lose each other's changes.
//
// A file is replaced whole: the new text goes to a temporary file beside it
// ("NAME.tmp.PROCESS.COUNT"), is flushed to the disk, is renamed over the file, and the folder is
// flushed too, so that the rename itself survives a power cut. Updaters of a file take an
// advisory lock (flock) on the folder that holds it for the whole read, change and replace: the
// folder, unlike the file, is never replaced under the lock, and no lock file is left beside the
// player's files. The lock goes with its holder, so a killed process never leaves it taken.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes all `bytes` at `data` to `fd`, retrying short writes and interruptions; false on the
// first other failure (errno tells which).
inline bool writeAll(int fd, const char* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t written = ::write(fd, data, bytes);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    bytes -= static_cast<std::size_t>(written);
  }
  return true;
}

// The folder that holds `path`: its parent, or "." for a bare name.
std::string folderOf(const std::string& path);

// Flushes the folder that holds `path`, which makes a finished rename in it durable; a folder
// that cannot be flushed is no reason to fail what was done.
void syncFolderOf(const std::string& path);

// Renames `from` over `to` and flushes the folder; false (with errno) when the rename failed.
bool renameDurably(const std::string& from, const std::string& to);

// Replaces the file at `path` with `text` as described above; on failure the file is as it was
// and errno says why.
bool replaceFileWhole(const std::string& path, std::string_view text);

// The advisory lock of the updaters of `path` (on its folder), held from construction to
// destruction: another process (or another thread) that wants it waits.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Whether the lock is held; when not, `error` says why (the folder cannot be opened).
  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// Removes what writes (the ".tmp." files above) and downloads ("NAME.download-" files) of
// `path` that were killed midway left beside it. Under the file's lock, so that an update in
// progress in another process is never cut short.
void removeStaleTemporaries(const std::string& path);

}  // namespace platform
