// A level left half-played, kept in the settings store so that a closed window, a killed app or
// a reloaded page brings that very board back: which level, the moves that led to the board in
// the letters of a level file's solution line (U, D, L and R the steered figure's steps, pushes
// and turns; X a press of the change button; Z an undo), the steps counted and the clock.
//
// The board itself is not stored: the level controller plays the moves again through the real
// frame loop when the player continues, so every rule of play rebuilds it exactly as it was, the
// undo history with it. A level file that changed since (its fingerprint differs) is not played
// again: its moves might lead elsewhere. A versus series is never kept; its fairness rests on
// one sitting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace platform {
class SettingsStore;
}

namespace game {

// The keys, of the game's own; "resume.level" below zero means no game is kept.
inline constexpr const char* kSavedLevelKey = "resume.level";
inline constexpr const char* kSavedMovesKey = "resume.moves";
inline constexpr const char* kSavedStepsKey = "resume.steps";
inline constexpr const char* kSavedTimeKey = "resume.time";
inline constexpr const char* kSavedFingerprintKey = "resume.fingerprint";

struct SavedGame {
  int level = 0;
  std::string moves;
  int steps = 0;
  float seconds = 0.0f;
  std::uint32_t fingerprint = 0;  // of the level's file when the moves were played
};

// The kept game, or none when there is none or what the store holds is no game (a negative
// clock, steps or letters that no game of those moves could have).
std::optional<SavedGame> readSavedGame(const platform::SettingsStore& settings);
// Keeps `game` in one write of the store, so that a kill finds all of it or the game before.
void keepSavedGame(platform::SettingsStore& settings, const SavedGame& game);
void forgetSavedGame(platform::SettingsStore& settings);

// Whether `moves` holds only the letters of moves.
bool areMoves(std::string_view moves);
// The letter of a step, push or turn in the direction `step` (right, up, left or down in the
// board's cells, y upward); none for no direction.
std::optional<char> moveLetter(platform::Vec3 step);

}  // namespace game
