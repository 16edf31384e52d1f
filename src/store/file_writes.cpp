// Whole-file replacement, the lock of a file's updaters and the removal of stale temporaries.
#include "store/file_writes.h"

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// A name for the temporary file beside `target` that no other writer (another thread of this
// process, or another process) picks at the same moment.
std::string temporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

void syncFolderOf(const std::string& path) {
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool renameDurably(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  syncFolderOf(to);
  return true;
}

bool replaceFileWhole(const std::string& path, std::string_view text) {
  if (path.empty()) return false;
  std::string temporary;
  int fd = -1;
  // O_EXCL never reuses a stray file; a clash (a leftover of a crashed run) just takes a new name.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = temporaryNameBeside(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The data must be on disk before the rename makes it the file, or a crash could expose an
  // empty or partial file under the target's name.
  const bool written = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || !renameDurably(temporary, path)) {
    const int failure = errno;  // what went wrong, not what the removal says
    ::unlink(temporary.c_str());
    errno = failure;
    return false;
  }
  return true;
}

FileLock::FileLock(const std::string& path) {
  const std::string folder = folderOf(path);
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "the folder " + folder + " cannot be opened (" + std::strerror(errno) + ")";
    return;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = "the folder " + folder + " cannot be locked (" + std::strerror(errno) + ")";
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

FileLock::~FileLock() {
  // Closing the file lets the lock go.
  if (fd_ >= 0) ::close(fd_);
}

void removeStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const FileLock lock(path);
  if (!lock.held()) return;
  const std::string name = fs::path(path).filename().string();
  const std::string written = name + ".tmp.", downloaded = name + ".download-";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folderOf(path), error)) {
    const std::string found = entry.path().filename().string();
    if (found.rfind(written, 0) != 0 && found.rfind(downloaded, 0) != 0) continue;
    std::error_code ignored;
    if (entry.is_regular_file(ignored)) fs::remove(entry.path(), ignored);
  }
}

}  // namespace platform
