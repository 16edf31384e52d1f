// Every tap is a step: taps of the arrow keys, of the on-screen arrows and swipes on the board,
// made faster than the figure walks or over within one frame, are kept and each taken as the
// figure arrives, at any frame time; a tap into a wall stops the figure and keeps nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenes/screen_layout.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::Playthrough;

enum class Tap { Key, Arrow, Swipe };

const char* nameOf(Tap tap) {
  switch (tap) {
    case Tap::Key:
      return "a tapped key";
    case Tap::Arrow:
      return "an on-screen arrow pressed and released within one frame";
    case Tap::Swipe:
      return "a flick on the board within one frame";
  }
  return "";
}

// One tap of `direction` ("up", "down", "left", "right") on figure 1, as a driver script.
std::string tap(Tap how, const std::string& direction) {
  if (how == Tap::Key) return "key " + direction + "\n";
  if (how == Tap::Arrow) {
    return "press player1." + direction + "\nrelease player1." + direction + "\n";
  }
  const Rect board = gameplayLayout({}).board;
  const float x = board.x + 0.5f * board.w, y = board.y + 0.5f * board.h;
  const float dx = direction == "right" ? 40.0f : direction == "left" ? -40.0f : 0.0f;
  const float dy = direction == "down" ? 40.0f : direction == "up" ? -40.0f : 0.0f;
  std::ostringstream flick;
  flick << "touch down " << x << " " << y << "\n"
        << "touch move " << x + dx << " " << y + dy << "\n"
        << "touch up " << x + dx << " " << y + dy << "\n";
  return flick.str();
}

// Figure 1 beside box a, with room to push it along.
constexpr const char* kBoxAhead =
    "#########\n"
    "#1a.....#\n"
    "#......E#\n"
    "#########\n";

struct Scenario {
  const char* name;
  std::string map;
  std::vector<const char*> taps;
  Vec3 expected;     // where figure 1 stands at the end
  int steps;         // steps counted
  Vec3 box{-1, -1};  // where box a stands at the end, for a map with one
};

const Scenario kScenarios[] = {
    {"five taps, five cells",
     "###########\n"
     "#1........#\n"
     "#........E#\n"
     "###########\n",
     {"right", "right", "right", "right", "right"},
     {6, 2},
     5},
    {"five taps into a wall two cells away",
     "#####\n"
     "#1..#\n"
     "#..E#\n"
     "#####\n",
     {"right", "right", "right", "right", "right"},
     {3, 2},
     2},
    {"a tap during a push, taken after it", kBoxAhead, {"right", "right"}, {3, 2}, 2, {4, 2}},
    {"a tap during a push of a slow box, taken after it",
     std::string("boxspeed: 2\n---\n") + kBoxAhead,
     {"right", "right"},
     {3, 2},
     2,
     {4, 2}},
    {"a tap of another arrow behind a step turns the figure at its arrival",
     "######\n"
     "#....#\n"
     "#1...#\n"
     "#...E#\n"
     "######\n",
     {"right", "up", "right"},
     {3, 3},
     3},
};

TEST(Taps, EachTapIsAStepAtAnyFrameTimeAndSpacing) {
  for (const float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f}) {
    for (const Tap how : {Tap::Key, Tap::Arrow, Tap::Swipe}) {
      for (const float spacing : {0.05f, 0.15f, 0.3f}) {
        for (const Scenario& scenario : kScenarios) {
          SCOPED_TRACE(std::string(scenario.name) + ", " + nameOf(how) + " every " +
                       std::to_string(spacing) + " s, frame time " + std::to_string(dt));
          Playthrough play;
          play.startLevel(3, scenario.map);
          std::string script = "dt " + std::to_string(dt) + "\n";
          for (const char* direction : scenario.taps) {
            script += tap(how, direction) + "wait " + std::to_string(spacing) + "\n";
          }
          play.run(script + "wait 3");
          EXPECT_EQ(play.figure(1)->position(), scenario.expected);
          EXPECT_EQ(play.level()->countStep, scenario.steps);
          EXPECT_EQ(play.move(1).waitingPresses(), 0u) << "nothing is left to run later";
          if (scenario.box.x >= 0) {
            EXPECT_EQ(play.dump()["boxes"][0]["position"],
                      testing_support::json::array({scenario.box.x, scenario.box.y, 0.0}));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace game
