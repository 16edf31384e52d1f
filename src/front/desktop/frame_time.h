// The frame time the window feeds the game, taken from the wall clock between two frames. Plain
// arithmetic without SDL, so that tests can check it on its own.
#pragma once

#include <cmath>

namespace platform::desktop {

// The longest frame the game is given: a stall (a busy machine, a dragged window, a phone that
// paused the app) is played as one slow frame, so the game slows for a moment instead of leaping.
inline constexpr double kLongestFrameSeconds = 0.05;

// The game's frame time for `elapsedSeconds` of wall-clock time: at most kLongestFrameSeconds,
// and no time at all for a clock that went backwards or read nothing sensible.
inline float frameTimeFor(double elapsedSeconds) {
  if (!(elapsedSeconds > 0.0)) return 0.0f;
  return static_cast<float>(std::fmin(elapsedSeconds, kLongestFrameSeconds));
}

}  // namespace platform::desktop
