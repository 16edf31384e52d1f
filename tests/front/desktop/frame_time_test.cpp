// The frame time the desktop window gives the game for the wall-clock time between two frames.
#include "front/desktop/frame_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform::desktop {
namespace {

TEST(FrameTime, AStallIsPlayedAsOneSlowFrameAndNeverAsALeap) {
  struct Case {
    double elapsed;
    float given;
  };
  const Case cases[] = {
      {1.0 / 60.0, 1.0f / 60.0f},
      {0.05, 0.05f},
      {0.25, 0.05f},  // a phone that stalled for a quarter second
      {30.0, 0.05f},  // a window dragged for half a minute
      {0.0, 0.0f},
      {-0.01, 0.0f},  // a clock that went backwards
      {std::numeric_limits<double>::quiet_NaN(), 0.0f},
      {std::numeric_limits<double>::infinity(), 0.05f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(frameTimeFor(c.elapsed), c.given) << c.elapsed;
}

}  // namespace
}  // namespace platform::desktop
