#include "game/progress.h"

#include "platform/settings.h"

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
  const LevelProgress before = progressOf(settings, level);
  settings.setInt(finishedKey(level), 1);
  if (steps > 0 && (!before.bestSteps || steps < *before.bestSteps)) {
    settings.setInt(bestStepsKey(level), steps);
  }
}

}  // namespace game
