#include "menu/main_manager.h"

#include <charconv>

#include "game/scene_names.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "versus/versus.h"

namespace game {

void MainManager::start() {
  platform::SettingsStore& settings = engine().settings();
  if (settings.getInt(kMusicKey) != 0) {
    musicOffBool = false;
    if (musicOff) musicOff->setActive(true);
  } else {
    musicOffBool = true;
    if (musicOff) musicOff->setActive(false);
  }
  // A new menu starts a new series from nothing.
  if (versus::_versus) versus::_versus->OnStartUp();
  vsMode = false;
  settings.setInt(kVsModeKey, 0);
}

void MainManager::frameTick() {
  if (engine().input().keyDown(platform::Key::Escape)) engine().services().quit();
}

void MainManager::LoadGame(int level) {
  if (!vsMode) engine().settings().setInt(kVsModeKey, 0);
  engine().settings().setInt(kLevelKey, level);
  startRoutine(disable());
}

void MainManager::NoLoad(const std::string& text) {
  int typed = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, typed);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return;
  no = typed - 1;  // players count levels from 1
}

void MainManager::LoadLevel() {
  engine().settings().setInt(kLevelKey, no);
  startRoutine(disable());
}

void MainManager::VsMode() {
  vsMode = true;
  engine().settings().setInt(kVsModeKey, 1);
}

void MainManager::NoVsMode() {
  vsMode = false;
  engine().settings().setInt(kVsModeKey, 0);
}

void MainManager::LoadVsMode() {
  if (versus::_versus) versus::_versus->LoadVersusMode();
}

void MainManager::MusicControl() {
  platform::SettingsStore& settings = engine().settings();
  if (musicOffBool) {
    settings.setInt(kMusicKey, 1);
    musicOffBool = false;
    if (musicOff) musicOff->setActive(true);
  } else {
    settings.setInt(kMusicKey, 0);
    musicOffBool = true;
    if (musicOff) musicOff->setActive(false);
  }
}

platform::Routine MainManager::disable() {
  co_await platform::waitSeconds(0.2f);
  engine().loadScene(kGameplayScene);
}

}  // namespace game
