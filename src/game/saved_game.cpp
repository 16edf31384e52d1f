#include "game/saved_game.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/settings.h"

namespace game {

std::optional<SavedGame> readSavedGame(const platform::SettingsStore& settings) {
  SavedGame game;
  game.level = settings.getInt(kSavedLevelKey, -1);
  if (game.level < 0) return std::nullopt;
  game.moves = settings.getText(kSavedMovesKey);
  game.steps = settings.getInt(kSavedStepsKey, -1);
  game.seconds = settings.getFloat(kSavedTimeKey, -1.0f);
  game.fingerprint = static_cast<std::uint32_t>(settings.getInt(kSavedFingerprintKey));
  // Every step counted is one letter; an undo or a change adds a letter and no step.
  const bool sound = !game.moves.empty() && areMoves(game.moves) && game.steps >= 0 &&
                     static_cast<std::size_t>(game.steps) <= game.moves.size() &&
                     std::isfinite(game.seconds) && game.seconds >= 0.0f;
  if (!sound) return std::nullopt;
  return game;
}

void keepSavedGame(platform::SettingsStore& settings, const SavedGame& game) {
  // The fingerprint's bits as an int, as C++20 converts (the browser build's library has no
  // std::bit_cast).
  settings.setValues({{kSavedLevelKey, game.level},
                      {kSavedMovesKey, game.moves},
                      {kSavedStepsKey, game.steps},
                      {kSavedTimeKey, game.seconds},
                      {kSavedFingerprintKey, static_cast<int>(game.fingerprint)}});
}

void forgetSavedGame(platform::SettingsStore& settings) {
  if (settings.getInt(kSavedLevelKey, -1) < 0) return;  // nothing to write
  settings.setValues({{kSavedLevelKey, -1}, {kSavedMovesKey, std::string()}});
}

bool areMoves(std::string_view moves) {
  for (const char move : moves) {
    if (move != 'U' && move != 'D' && move != 'L' && move != 'R' && move != 'X' && move != 'Z') {
      return false;
    }
  }
  return true;
}

std::optional<char> moveLetter(platform::Vec3 step) {
  if (std::abs(step.x) >= std::abs(step.y)) {
    if (step.x > 0.0f) return 'R';
    if (step.x < 0.0f) return 'L';
    return std::nullopt;
  }
  return step.y > 0.0f ? 'U' : 'D';
}

}  // namespace game
