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

  // The folder that survives restarts of the game, without a trailing slash.
  const std::string& persistentDataPath() const { return dataPath_; }
  void setPersistentDataPath(std::string path) { dataPath_ = std::move(path); }

  // Whole-file text access. readText answers nothing when the file cannot be read.
  bool fileExists(const std::string& path) const;
  std::optional<std::string> readText(const std::string& path) const;
  bool writeText(const std::string& path, std::string_view text) const;

  // The development log: each line goes to stderr (unless silenced) and to the captured lines,
  // of which the newest kCapturedLogLines are kept until taken. Safe to call from any thread.
  static constexpr std::size_t kCapturedLogLines = 4096;
  void log(std::string_view line);
  std::vector<std::string> takeLogLines();
  void setEchoToStderr(bool echo) { echo_ = echo; }

 private:
  std::mt19937 random_;
  std::optional<bool> fixedReachability_;
  bool quitRequested_ = false;
  std::string dataPath_ = ".";
  bool echo_ = true;
  std::mutex logMutex_;
  std::vector<std::string> logLines_;
};

// The data folder for this player: $TURNSTILE_DATA_DIR when set, else `fallback` (the desktop
// passes SDL's preference path). The folder is created when missing.
std::string resolveDataFolder(const std::string& fallback);

}  // namespace platform
