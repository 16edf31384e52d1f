// System services over POSIX and the C++ library: random numbers, reachability, files and the log.
//
// Files are written whole through a temporary file in the same folder that is renamed over the
// target, so a crash or a full disk leaves either the old contents or the new ones, never a mix.
#include "store/services.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "store/file_writes.h"

namespace platform {

namespace {

// The texts one after the other, with `separator` between them.
std::string joined(const std::vector<std::string>& texts, const char* separator) {
  std::string text;
  for (const std::string& piece : texts) text += (text.empty() ? "" : separator) + piece;
  return text;
}

// The database that the file `name` is a journal file of ("settings.db" for "settings.db-wal"),
// or "" when it is none.
std::string databaseOfJournal(const std::string& name) {
  for (const std::string_view suffix : {"-wal", "-shm", "-journal"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      return name.substr(0, name.size() - suffix.size());
    }
  }
  return {};
}

// The names of `names` in groups that move together: a database's journal files belong to it
// alone (SQLite plays a journal into whatever database stands beside it), so they go with their
// database, which comes first; a journal file without its database is a group of its own.
std::vector<std::vector<std::string>> filesThatMoveTogether(const std::set<std::string>& names) {
  std::map<std::string, std::vector<std::string>> byFirst;
  for (const std::string& name : names) {
    const std::string database = databaseOfJournal(name);
    const bool withDatabase = !database.empty() && names.count(database) != 0;
    std::vector<std::string>& group = byFirst[withDatabase ? database : name];
    // The database's own name sorts before its journal files'.
    group.push_back(name);
  }
  std::vector<std::vector<std::string>> groups;
  for (auto& [first, group] : byFirst) groups.push_back(std::move(group));
  return groups;
}

// Why a group of files stays in the old folder rather than moving into `folder`, or "" when it
// may move.
std::string whyFilesStay(const std::vector<std::string>& files, const std::string& folder) {
  if (!databaseOfJournal(files.front()).empty()) return "a journal without its database";
  for (const std::string& name : files) {
    // Anything at all under the name counts, a link or what cannot be looked at too.
    std::error_code status;
    const auto found = std::filesystem::symlink_status(std::filesystem::path(folder) / name, status);
    if (found.type() != std::filesystem::file_type::not_found) {
      return folder + " has its own " + name;
    }
  }
  return {};
}

// Moves every file of `files` from `from` into `to`, or, when one cannot be moved, none: half a
// database is worse than none. Answers whether they moved.
bool moveTogether(const std::vector<std::string>& files, const std::string& from,
                  const std::string& to, Services& services) {
  namespace fs = std::filesystem;
  std::size_t done = 0;
  std::error_code renamed;
  for (; done < files.size(); ++done) {
    fs::rename(fs::path(from) / files[done], fs::path(to) / files[done], renamed);
    if (renamed) break;
  }
  if (!renamed) return true;
  services.warn("Cannot move " + (fs::path(from) / files[done]).string() + " to " + to + " (" +
                renamed.message() + "); " + joined(files, ", ") +
                (files.size() == 1 ? " stays where it was" : " stay where they were"));
  while (done-- > 0) {
    std::error_code ignored;
    fs::rename(fs::path(to) / files[done], fs::path(from) / files[done], ignored);
  }
  return false;
}

}  // namespace

// Each run of the game gets its own sequence; seed() makes one reproducible.
Services::Services() : random_(std::random_device{}()) {}

int Services::randomRange(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> distribution(minInclusive, maxExclusive - 1);
  return distribution(random_);
}

bool Services::internetReachable() const {
  if (fixedReachability_) return *fixedReachability_;
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return false;
  bool reachable = false;
  constexpr unsigned kUpAndRunning = IFF_UP | IFF_RUNNING;
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    if ((entry->ifa_flags & kUpAndRunning) != kUpAndRunning) continue;
    reachable = true;
    break;
  }
  ::freeifaddrs(interfaces);
  return reachable;
}

bool Services::fileExists(const std::string& path) const {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> Services::readText(const std::string& path, std::string* whyNot,
                                              std::size_t limit) const {
  const auto refuse = [&](std::string reason) -> std::optional<std::string> {
    if (whyNot) *whyNot = std::move(reason);
    return std::nullopt;
  };
  const auto systemReason = [](int error) -> std::string {
    if (error == ENOENT) return "there is no such file";
    if (error == EACCES) return "permission denied";
    return std::generic_category().message(error);
  };
  // What stands at the path decides whether it is opened at all: opening a FIFO waits for a
  // writer, and a device can give bytes without end.
  const auto kindOf = [](const struct stat& status) -> const char* {
    if (S_ISREG(status.st_mode)) return nullptr;
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (S_ISFIFO(status.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
      return "it is a device, not a regular file";
    }
    if (S_ISSOCK(status.st_mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
  };
  const auto tooLarge = [&] {
    return "it is larger than " + (limit % (1024 * 1024) == 0
                                       ? std::to_string(limit / (1024 * 1024)) + " MiB"
                                       : std::to_string(limit) + " bytes");
  };
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return refuse(systemReason(errno));
  if (const char* kind = kindOf(status)) return refuse(kind);
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return refuse(tooLarge());
  // The file may be swapped for something else between the look and the open: O_NONBLOCK keeps
  // a FIFO from blocking the open, and the open file is looked at again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return refuse(systemReason(errno));
  const auto closeAndRefuse = [&](std::string reason) {
    ::close(fd);
    return refuse(std::move(reason));
  };
  if (::fstat(fd, &status) != 0) return closeAndRefuse(systemReason(errno));
  if (const char* kind = kindOf(status)) return closeAndRefuse(kind);
  std::string text;
  text.reserve(std::min(static_cast<std::size_t>(status.st_size), limit));
  char buffer[64 * 1024];
  for (;;) {
    // A file that grows while it is read stops at the limit too.
    const std::size_t room = limit - text.size();
    const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
    const ssize_t count = ::read(fd, buffer, wanted);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return closeAndRefuse(systemReason(errno));
    }
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > limit) return closeAndRefuse(tooLarge());
  }
  ::close(fd);
  return text;
}

bool Services::writeText(const std::string& path, std::string_view text) const {
  return replaceFileWhole(path, text);
}

Services::TextUpdate Services::updateText(const std::string& path, const TextChange& change,
                                          std::string* whyNot) const {
  const auto fail = [&](std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return TextUpdate::Failed;
  };
  const FileLock lock(path);
  if (!lock.held()) return fail(lock.error());
  std::optional<std::string> current;
  if (fileExists(path)) {
    std::string unreadable;
    current = readText(path, &unreadable);
    if (!current) return fail(path + " cannot be read (" + unreadable + ")");
  } else {
    // Something other than a file (a folder, a FIFO) is not "no file": it is never replaced.
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() !=
        std::filesystem::file_type::not_found) {
      return fail(path + " is not a regular file");
    }
  }
  const std::optional<std::string> text = change(current);
  if (!text) return TextUpdate::Left;
  if (!replaceFileWhole(path, *text)) {
    return fail(path + " cannot be written (" + std::generic_category().message(errno) + ")");
  }
  return TextUpdate::Written;
}

void Services::removeStaleTemporaries(const std::string& path) const {
  platform::removeStaleTemporaries(path);
}

void Services::log(std::string_view line) {
  keep(line, echo_ && echoDevelopmentLog_);
}

void Services::warn(std::string_view line) {
  keep(line, echo_);
}

void Services::keep(std::string_view line, bool echo) {
  std::lock_guard<std::mutex> lock(logMutex_);
  if (echo) {
    // One write per line keeps lines of several threads (and processes) from interleaving.
    std::string echoed(line);
    echoed.push_back('\n');
    std::fwrite(echoed.data(), 1, echoed.size(), stderr);
  }
  // A front end that never takes the lines (the window) must not grow without end: the oldest
  // goes once the capture is full.
  if (logLines_.size() >= kCapturedLogLines) logLines_.erase(logLines_.begin());
  logLines_.emplace_back(line);
}

std::vector<std::string> Services::takeLogLines() {
  std::lock_guard<std::mutex> lock(logMutex_);
  std::vector<std::string> taken;
  taken.swap(logLines_);
  return taken;
}

std::string resolveDataFolder(const std::string& fallback) {
  const char* fromEnvironment = std::getenv("TURNSTILE_DATA_DIR");
  std::string folder =
      fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : fallback;
  if (folder.empty()) return ".";
  // The root folder keeps its only slash.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A folder that cannot be made (a file in the way, no permission) must not stop the game; the
  // working folder is the place of last resort.
  if (!std::filesystem::is_directory(folder, error)) return ".";
  return folder;
}

std::vector<std::string> moveOldDataFolder(const std::string& oldFolder, const std::string& folder,
                                           Services& services) {
  namespace fs = std::filesystem;
  std::vector<std::string> moved;
  std::error_code error;
  if (oldFolder.empty() || !fs::is_directory(oldFolder, error)) return moved;
  // The listing is taken whole first, since moving files out changes the folder it reads; its
  // order is the names', so that what happens does not depend on the folder's.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(oldFolder, error)) {
    std::error_code status;
    if (entry.is_regular_file(status)) names.insert(entry.path().filename().string());
  }
  std::vector<std::string> kept;
  for (const std::vector<std::string>& files : filesThatMoveTogether(names)) {
    if (std::string why = whyFilesStay(files, folder); !why.empty()) {
      kept.push_back(joined(files, ", ") + " (" + why + ")");
    } else if (moveTogether(files, oldFolder, folder, services)) {
      moved.insert(moved.end(), files.begin(), files.end());
    }
  }
  if (!kept.empty()) {
    services.warn("Kept in " + oldFolder + ", not moved up to " + folder + ": " +
                  joined(kept, "; "));
  }
  // Only an empty folder goes: whatever could not be moved is left for the player to find.
  std::error_code ignored;
  fs::remove(oldFolder, ignored);
  if (!moved.empty()) services.log("Moved the game's data from " + oldFolder + " to " + folder);
  return moved;
}

}  // namespace platform
