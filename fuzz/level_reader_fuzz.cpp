// Fuzzes the level reader: any text must be read into a level or refused with a located error;
// a level that reads must build into a template, and a few frames of play in it, with a few key
// presses, must run without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "game/scene_names.h"
#include "cloud/cloud_storage.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "store/services.h"
#include "store/settings.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_file.h"
#include "scenes/level_library.h"
#include "scenes/main_menu_scene.h"

namespace {

// Every character of a message is printable ASCII, whatever bytes the level held.
void checkPrintable(const std::string& line) {
  for (const char c : line) {
    if (c < 0x20 || c > 0x7e) __builtin_trap();
  }
}

// The level in the gameplay scene of an engine of its own, with in-memory settings: frames of
// play with the arrow keys, some at the longest frame time the window feeds the game.
void play(game::LevelLibrary& levels, int number, std::uint8_t choice) {
  platform::Services services;
  services.setEchoToStderr(false);
  platform::SettingsStore settings("", services);
  platform::OfflineCloudStorage cloud;
  platform::Engine engine(services, settings, cloud);
  engine.registerScene(game::kMainMenuScene,
                       [&](platform::Engine& e) { game::buildMainMenuScene(e, levels); });
  engine.registerScene(game::kGameplayScene,
                       [&](platform::Engine& e) { game::buildGameplayScene(e, levels); });
  settings.setInt(game::kLevelKey, number);
  engine.loadSceneNow(game::kGameplayScene);
  static constexpr platform::Key kKeys[] = {platform::Key::Right, platform::Key::Up,
                                            platform::Key::Left, platform::Key::Down};
  for (int frame = 0; frame < 48; ++frame) {
    if (frame % 4 == 2) engine.input().queueKeyDown(kKeys[(choice + frame / 4) % 4]);
    engine.runFrame(frame % 8 == 7 ? 0.1f : 1.0f / 60.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The level number decides how many spawn markers a level needs; take it from the first byte
  // so that the multi-figure levels are read too.
  static constexpr int kNumbers[] = {0, 5, 18, 27};
  const int number = size > 0 ? kNumbers[data[0] % 4] : 0;
  game::LevelParseResult parsed = game::parseLevel(text, "fuzz", number);
  if (const auto* error = std::get_if<game::LevelError>(&parsed)) {
    checkPrintable(error->text());
    return 0;
  }
  game::LevelLibrary levels;
  if (levels.loadText(number, std::string(text), "fuzz")) __builtin_trap();
  play(levels, number, size > 1 ? data[1] : 0);
  return 0;
}
