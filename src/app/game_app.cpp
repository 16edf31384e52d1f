#include "app/game_app.h"

#include <filesystem>

#include "game/scene_names.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_library.h"
#include "scenes/main_menu_scene.h"

namespace app {

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {
  services_.setEchoToStderr(options_.echoLog);
  services_.setEchoDevelopmentLog(options_.verbose);
  // A folder given by the front end is used as it is; without one, the environment decides.
  std::string folder = options_.dataFolder;
  if (folder.empty()) {
    folder = platform::resolveDataFolder(".");
  } else {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  services_.setPersistentDataPath(folder);
  settings_ = std::make_unique<platform::SettingsStore>(
      options_.persistentSettings ? folder + "/settings.db" : std::string(), services_);
  // The real client only where a bucket is configured; without one every transfer fails at
  // once and the game plays as if offline.
  const platform::CloudConfig cloud =
      options_.cloud ? *options_.cloud : platform::loadCloudConfig(folder, TURNSTILE_BUCKET_URL);
  // What is wrong with the configuration shows in the terminal, as a broken level file does.
  for (const std::string& note : cloud.notes) services_.warn(note);
  std::string bucketUrl = cloud.bucketUrl;
#if TURNSTILE_OFFLINE_CLOUD_ONLY
  // A build without a client that reaches buckets (the browser's: a page has no curl) keeps the
  // records on the device, as a build without a bucket does.
  if (!bucketUrl.empty()) {
    services_.warn("This version cannot reach the cloud bucket " + bucketUrl +
                   "; the versus records stay on this device");
    bucketUrl.clear();
  }
#endif
  if (bucketUrl.empty()) {
    cloud_ = std::make_unique<platform::OfflineCloudStorage>();
  } else {
#if !TURNSTILE_OFFLINE_CLOUD_ONLY
    cloud_ = std::make_unique<platform::S3CloudStorage>(cloud.credentials, options_.cloudTimeouts);
    services_.log("Cloud bucket: " + bucketUrl +
                  (cloud.credentials.hasKeys() ? "" : " (no keys configured: requests unsigned)"));
#endif
  }
  cloud_->setBucketUrl(bucketUrl);
  levels_ = std::make_unique<game::LevelLibrary>();
  levels_->loadFolder(options_.levelsFolder, services_);
  engine_ = std::make_unique<platform::Engine>(services_, *settings_, *cloud_);
  engine_->registerScene(game::kMainMenuScene, [this](platform::Engine& engine) {
    game::buildMainMenuScene(engine, *levels_);
  });
  engine_->registerScene(game::kGameplayScene, [this](platform::Engine& engine) {
    game::buildGameplayScene(engine, *levels_);
  });
}

GameApp::~GameApp() {
  // Transfers still running end first: their completions reach into the engine.
  cloud_->shutdown();
}

void GameApp::start() {
  if (started_) return;
  started_ = true;
  engine_->loadSceneNow(game::kMainMenuScene);
}

}  // namespace app
