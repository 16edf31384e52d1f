// Hand-overs while an arrow is held: an undo, a change of figure, a departure, the pause panel
// and a win each hide or cover the steered figure's controls, and from then on no figure moves
// for the arrow that was held, by a key, an on-screen arrow or a swipe on the board; the hold
// ends there, as a release would end it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/screen_layout.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::Playthrough;

enum class Hold { Key, Arrow, Swipe };

const char* nameOf(Hold hold) {
  switch (hold) {
    case Hold::Key:
      return "a held key";
    case Hold::Arrow:
      return "a held on-screen arrow";
    case Hold::Swipe:
      return "a held swipe";
  }
  return "";
}

// Scripts that put figure 1's arrow `direction` down and let it go again.
struct HoldScripts {
  std::string down, up;
};

HoldScripts holdOf(Hold hold, const std::string& direction) {
  if (hold == Hold::Key) return {"keydown " + direction, "keyup " + direction};
  if (hold == Hold::Arrow) return {"press player1." + direction, "release player1." + direction};
  const Rect board = gameplayLayout({}).board;
  const float x = board.x + 0.5f * board.w, y = board.y + 0.5f * board.h;
  const float dx = direction == "right" ? 40.0f : -40.0f;
  std::ostringstream down, up;
  down << "touch down " << x << " " << y << "\ntouch move " << x + dx << " " << y;
  up << "touch up " << x + dx << " " << y;
  return {down.str(), up.str()};
}

// Three figures in corridors of their own. Figure 1 has the exit on its left and a box on its
// right; figure 3 a box on its right too.
constexpr const char* kThreeCorridors =
    "##########\n"
    "#E1a.....#\n"
    "##########\n"
    "#2.......#\n"
    "##########\n"
    "#3b......#\n"
    "##########\n";

struct HandOver {
  const char* name;
  const char* map;
  int level;
  const char* direction;  // the arrow held
  int framesBefore;       // frames the arrow is held before the hand-over
  void (*handOver)(Playthrough&);
  const char* after;  // what the player does once the controls are hidden (still holding)
};

const HandOver kHandOvers[] = {
    {"an undo", kThreeCorridors, 18, "right", 20, [](Playthrough& play) { play.run("click undo"); },
     "frames 60"},
    // The change button is locked while a figure walks; the change is the one that a departure
    // and an undo make.
    {"a change of figure", kThreeCorridors, 18, "right", 20,
     [](Playthrough& play) { play.level()->ChangePlayer(); }, "frames 60"},
    {"a departure", kThreeCorridors, 18, "left", 2, [](Playthrough&) {}, "frames 60"},
    {"the pause panel", kThreeCorridors, 18, "right", 20,
     [](Playthrough& play) { play.run("click pause"); }, "frames 60\nclick resume\nframes 60"},
    {"a win", "#######\n#E1...#\n#######\n", 3, "left", 2, [](Playthrough&) {}, "frames 60"},
};

TEST(HandOver, NoFigureMovesForAnArrowHeldWhenItsControlsWereHidden) {
  for (const HandOver& handOver : kHandOvers) {
    for (const Hold hold : {Hold::Key, Hold::Arrow, Hold::Swipe}) {
      SCOPED_TRACE(std::string(nameOf(hold)) + " through " + handOver.name);
      Playthrough play;
      play.startLevel(handOver.level, handOver.map);
      const HoldScripts scripts = holdOf(hold, handOver.direction);
      play.run(scripts.down);
      play.frames(handOver.framesBefore);
      handOver.handOver(play);
      // A step under way is finished; none begins after it.
      const int steps = play.level()->countStep;
      std::vector<Vec3> standing;
      for (int k = 1; k <= 3; ++k) standing.push_back(play.move(k).destination);
      play.run(handOver.after);
      play.run(scripts.up + "\nframes 30");
      EXPECT_EQ(play.level()->countStep, steps);
      for (int k = 1; k <= 3; ++k) {
        if (!play.figure(k)->activeSelf()) continue;
        EXPECT_EQ(play.figure(k)->position(), standing[static_cast<std::size_t>(k - 1)])
            << "figure " << k;
        EXPECT_FALSE(play.move(k).up || play.move(k).down || play.move(k).left ||
                     play.move(k).right)
            << "figure " << k << " holds nothing";
      }
    }
  }
}

// Figure 1 pushes its box, walks on with the key held and the push is undone; figure 3, steered
// then, pushes its box and that push is undone too. Every figure stands on a cell of its own
// corridor all along.
TEST(HandOver, AnUndoWhileAKeyIsHeldLeavesEveryFigureOnItsCell) {
  Playthrough play;
  play.startLevel(18, kThreeCorridors);
  play.run("key right\nframes 20\nkeydown right\nframes 20\nclick undo");
  const Vec3 putBack = play.figure(1)->position();
  play.run("frames 5\nkeyup right\nframes 60");
  ASSERT_TRUE(play.dump()["panels"]["Controls3"]);
  EXPECT_EQ(play.figure(1)->position(), putBack) << "it does not walk on by itself";
  play.run("key right\nframes 20\nclick undo\nframes 120");
  for (int k = 1; k <= 3; ++k) {
    const Vec3 at = play.figure(k)->position();
    EXPECT_EQ(at.x, std::round(at.x)) << "figure " << k;
    EXPECT_EQ(at.y, std::round(at.y)) << "figure " << k;
    EXPECT_TRUE(at.x >= 1 && at.x <= 8) << "figure " << k << " at " << at.x;
  }
  EXPECT_EQ(play.figure(1)->position(), putBack);
  EXPECT_EQ(play.figure(3)->position(), (Vec3{1, 1})) << "back where it pushed from";
}

}  // namespace
}  // namespace game
