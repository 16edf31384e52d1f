#include "game/progress.h"

#include "store/settings.h"

namespace game {

std::string finishedKey(int level) {
  return "Finished" + std::to_string(level);
}

std::string bestStepsKey(int level) {
  return "BestSteps" + std::to_string(level);
}

LevelProgress progressOf(const platform::SettingsStore& settings, int level) {
  LevelProgress progress;
  progress.finished = settings.getInt(finishedKey(level)) == 1;
  // A damaged or hand-edited store may hold nonsense; a best of no steps at all is none.
  const int best = settings.getInt(bestStepsKey(level));
  if (progress.finished && best > 0) progress.bestSteps = best;
  return progress;
}

void recordCompletion(platform::SettingsStore& settings, int level, int steps) {
  settings.setInt(finishedKey(level), 1);
  // The store compares with what its file holds, not with what this copy of the game read when
  // it started: a better run that another copy saved meanwhile stays the best. A best below one
  // step is none, so any run replaces it.
  if (steps > 0) settings.lowerInt(bestStepsKey(level), steps, 1);
}

}  // namespace game
