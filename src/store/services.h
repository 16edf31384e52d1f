// System services: random numbers, reachability, quitting, the data folder, files and the log.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Services {
 public:
  Services();

  // A random whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int randomRange(int minInclusive, int maxExclusive);
  void seed(unsigned seed) { random_.seed(seed); }

  // Whether a network other than the loopback is up. Tests and the headless driver may fix it.
  bool internetReachable() const;
  void setInternetReachable(std::optional<bool> fixed) { fixedReachability_ = fixed; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Whether quitting leaves the game; a page in a browser tab has nowhere to quit to.
  bool canQuit() const { return canQuit_; }
  void setCanQuit(bool canQuit) { canQuit_ = canQuit; }
  // Whether the front end can make the phone vibrate (a browser on a phone); the desktop cannot.
  bool canVibrate() const { return canVibrate_; }
  void setCanVibrate(bool canVibrate) { canVibrate_ = canVibrate; }

  // The folder that survives restarts of the game, without a trailing slash.
  const std::string& persistentDataPath() const { return dataPath_; }
  void setPersistentDataPath(std::string path) { dataPath_ = std::move(path); }

  // Whole-file text access. readText answers nothing when the file cannot be read, and then
  // puts the reason into `whyNot` when given: the file is missing, a folder, not a regular file
  // (a FIFO or a device, or a link to one, which is never opened), not readable, or larger than
  // `limit` bytes.
  static constexpr std::size_t kTextFileLimit = 1024 * 1024;
  bool fileExists(const std::string& path) const;
  std::optional<std::string> readText(const std::string& path, std::string* whyNot = nullptr,
                                      std::size_t limit = kTextFileLimit) const;
  bool writeText(const std::string& path, std::string_view text) const;
  // Replaces the file's text with what `change` makes of the text it holds now (nothing when
  // there is no file), holding the lock that every update of the file takes (file_writes.h): two
  // processes, or two threads, that update one file at once both keep their changes. `change`
  // answers nothing to leave the file as it is; it runs under the lock, so it must be quick.
  // Safe to call from any thread. On failure the file is as it was and `whyNot` says why.
  enum class TextUpdate { Written, Left, Failed };
  using TextChange =
      std::function<std::optional<std::string>(const std::optional<std::string>& current)>;
  TextUpdate updateText(const std::string& path, const TextChange& change,
                        std::string* whyNot = nullptr) const;
  // Removes the temporary files that a write or a download of `path`, killed midway, left beside
  // it (file_writes.h).
  void removeStaleTemporaries(const std::string& path) const;

  // The development log: each line goes to the captured lines, of which the newest
  // kCapturedLogLines are kept until taken, and to stderr when the development log is echoed.
  // Safe to call from any thread.
  static constexpr std::size_t kCapturedLogLines = 4096;
  void log(std::string_view line);
  // A problem that whoever runs the game should hear of (no sound device, a damaged store, a
  // broken level file): captured like a log line and written to stderr even when the
  // development log is not.
  void warn(std::string_view line);
  std::vector<std::string> takeLogLines();
  // Whether anything at all goes to stderr; tests silence it.
  void setEchoToStderr(bool echo) { echo_ = echo; }
  // Whether the development log goes to stderr beside the warnings (a front end's --verbose).
  void setEchoDevelopmentLog(bool echo) { echoDevelopmentLog_ = echo; }

 private:
  std::mt19937 random_;
  std::optional<bool> fixedReachability_;
  bool quitRequested_ = false;
  bool canQuit_ = true;
  bool canVibrate_ = false;
  std::string dataPath_ = ".";
  bool echo_ = true;
  bool echoDevelopmentLog_ = true;
  void keep(std::string_view line, bool echo);
  std::mutex logMutex_;
  std::vector<std::string> logLines_;
};

// The data folder for this player: $TURNSTILE_DATA_DIR when set, else `fallback` (the desktop
// passes SDL's preference path). The folder is created when missing.
std::string resolveDataFolder(const std::string& fallback);

// Moves the files of a data folder used by an earlier version (`oldFolder`) into `folder`, so
// that a player's settings and records survive the move. A database's journal files ("-wal",
// "-shm", "-journal") move only together with their database, never beside another: a file that
// `folder` already has stays where it is with the rest of its database, and so does a journal
// file without its database, all named in one warning; everything that is not a plain file stays
// too. The old folder goes once it is empty. Answers the names of the files moved; files that
// cannot be moved are warned about.
std::vector<std::string> moveOldDataFolder(const std::string& oldFolder, const std::string& folder,
                                           Services& services);

}  // namespace platform
