// The player's progress through the levels, kept in the settings store under keys of the
// game's own: per level whether it has been finished and the fewest steps that finished it.
// Only levels played outside a versus series are recorded.
#pragma once

#include <optional>
#include <string>

namespace platform {
class SettingsStore;
}

namespace game {

// "Finished7" holds 1 once level 7 (counted from 0) has been finished.
std::string finishedKey(int level);
// "BestSteps7" holds the fewest steps that finished level 7; missing until it is finished.
std::string bestStepsKey(int level);

// Whether a run of `steps` steps is in `par` (the level's star): `par` steps or fewer, where the
// level has a par.
inline bool withinPar(int steps, std::optional<int> par) {
  return par && steps <= *par;
}

struct LevelProgress {
  bool finished = false;
  std::optional<int> bestSteps;
  // Finished in `par` steps or fewer.
  bool withinPar(std::optional<int> par) const {
    return bestSteps && game::withinPar(*bestSteps, par);
  }
};

LevelProgress progressOf(const platform::SettingsStore& settings, int level);

// Records that `level` was finished in `steps` steps: it is marked finished, and its best steps
// become `steps` unless an earlier run, of this copy of the game or another on the same data
// folder, took fewer.
void recordCompletion(platform::SettingsStore& settings, int level, int steps);

}  // namespace game
