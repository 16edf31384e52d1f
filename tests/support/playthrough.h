// A game driven headless through real frames, for tests: inline levels, script commands and
// the JSON state the driver dumps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/script_driver.h"
#include "game/game_manager.h"
#include "engine/engine.h"
#include "player/move.h"
#include "scenes/level_library.h"

namespace testing_support {

using nlohmann::json;

// A fresh folder of its own under the system's temporary folder, removed with the object. Its
// name is unique, so that test runs side by side (ctest -j, or two checkouts) never share one.
class TempFolder {
 public:
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("turnstile-") + (test ? test->test_suite_name() : "x") + "-" +
                       (test ? test->name() : "y");
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A game for tests in `folder`: settings kept in memory, the log not echoed, and offline unless
// given a bucket (never the bucket the environment or the build names).
// The numbers of the level files in the shipped folder, in order, by the level library's reading
// of their names.
inline std::vector<int> shippedLevelNumbers() {
  std::vector<int> numbers;
  for (const auto& entry : std::filesystem::directory_iterator(TURNSTILE_LEVELS_DIR)) {
    if (const auto number = game::levelNumberOf(entry.path().filename().string())) {
      numbers.push_back(*number);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

inline app::GameOptions headlessOptions(const TempFolder& folder,
                                        platform::CloudConfig cloud = {}) {
  app::GameOptions options;
  options.dataFolder = folder.path();
  options.persistentSettings = false;
  options.echoLog = false;
  options.cloud = std::move(cloud);
  return options;
}

class Playthrough {
 public:
  // Offline unless given a bucket.
  explicit Playthrough(platform::CloudConfig cloud = {})
      : Playthrough(std::make_shared<TempFolder>(), std::move(cloud)) {}
  // A game on the data folder `folder`, which it shares with every other game given it (the
  // game started again, or a second window), with the cloud client's `timeouts`.
  Playthrough(std::shared_ptr<TempFolder> folder, platform::CloudConfig cloud,
              platform::S3Timeouts timeouts = {})
      : folder_(std::move(folder)),
        game_(withTimeouts(headlessOptions(*folder_, std::move(cloud)), timeouts)),
        driver_(game_) {}

  // Replaces level `number` with an inline map and starts it, ready for input.
  void startLevel(int number, const std::string& text) {
    const auto error = game_.levels().loadText(number, text);
    ASSERT_FALSE(error) << error->text();
    run("level " + std::to_string(number));
    run("frames 2");  // the load, then the level's start
  }

  // Runs script commands, one per line.
  void run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    std::ostringstream ignored;
    while (std::getline(lines, line)) driver_.execute(line, ignored);
  }
  void frames(int count) { run("frames " + std::to_string(count)); }

  json dump() { return json::parse(driver_.dump()); }

  app::GameApp& game() { return game_; }
  // The persistent data folder of this player.
  const TempFolder& dataFolder() const { return *folder_; }
  std::shared_ptr<TempFolder> sharedDataFolder() const { return folder_; }
  platform::Engine& engine() { return game_.engine(); }
  game::GameManager* level() { return engine().findObjectOfType<game::GameManager>(); }
  platform::GameObject* figure(int k) {
    for (game::Move* move : engine().findAllOfType<game::Move>()) {
      if (move->gameObject().name() == "Figure" + std::to_string(k)) return &move->gameObject();
    }
    return nullptr;
  }
  game::Move& move(int k) { return *figure(k)->getComponent<game::Move>(); }

 private:
  static app::GameOptions withTimeouts(app::GameOptions options, platform::S3Timeouts timeouts) {
    options.cloudTimeouts = timeouts;
    return options;
  }
  std::shared_ptr<TempFolder> folder_;
  app::GameApp game_;
  app::ScriptDriver driver_;
};

}  // namespace testing_support
