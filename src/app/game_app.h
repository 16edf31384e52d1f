// The whole game wired to one engine: services, settings store, cloud client, scenes and levels.
// Both front ends (the desktop window and the headless driver) drive one of these.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cloud/cloud_config.h"
#include "cloud/cloud_storage.h"
#include "engine/engine.h"
#include "cloud/s3_storage.h"
#include "store/services.h"
#include "store/settings.h"

namespace game {
class LevelLibrary;
}

namespace app {

struct GameOptions {
  // Folder for the settings store and the records file; empty: resolveDataFolder(".").
  std::string dataFolder;
  // False keeps the settings in memory only (the headless driver's default).
  bool persistentSettings = true;
  // Where the shipped level files live.
  std::string levelsFolder = TURNSTILE_LEVELS_DIR;
  // Write warnings to stderr (tests keep them to the captured lines only).
  bool echoLog = true;
  // Write the development log to stderr too, beside the warnings.
  bool verbose = false;
  // The cloud bucket and its credentials; unset: from the environment, the data folder's
  // cloud.conf and the build (cloud/cloud_config.h). A bucket URL of "" plays offline.
  std::optional<platform::CloudConfig> cloud;
  // Timeouts of the cloud client's transfers.
  platform::S3Timeouts cloudTimeouts;
};

class GameApp {
 public:
  explicit GameApp(GameOptions options);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Loads "MainMenu" before the first frame (once; later calls do nothing).
  void start();
  bool started() const { return started_; }

  platform::Engine& engine() { return *engine_; }
  platform::Services& services() { return services_; }
  platform::SettingsStore& settings() { return *settings_; }
  platform::CloudStorage& cloud() { return *cloud_; }
  game::LevelLibrary& levels() { return *levels_; }

 private:
  GameOptions options_;
  platform::Services services_;
  std::unique_ptr<platform::SettingsStore> settings_;
  std::unique_ptr<platform::CloudStorage> cloud_;
  std::unique_ptr<game::LevelLibrary> levels_;
  std::unique_ptr<platform::Engine> engine_;
  bool started_ = false;
};

}  // namespace app
