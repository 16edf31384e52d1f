// Tap a cell to walk there: played headless through real frames and real touches on the board.
// The figure walks a shortest path of plain steps, each step counted; a tap beside it on a box or
// a turnstile's arm pushes as the arrow would; an arrow, a swipe or another tap ends the walk at
// the next cell; a cell it cannot reach gets a "can't reach" report and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/feedback.h"
#include "engine/graphics.h"
#include "game/grid.h"
#include "player/walk.h"
#include "scenes/screen_layout.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Cue;
using platform::Vec3;
using testing_support::Playthrough;

// A level played by taps on its cells, with every step the figures set off on written down.
class TappedLevel {
 public:
  TappedLevel(int number, const std::string& map) { play.startLevel(number, map); }

  // The canvas point at the centre of a cell, as the board shows it now.
  platform::CanvasPoint pointOf(Cell cell) {
    const platform::Camera* camera = platform::activeCamera(play.engine().objects());
    if (camera == nullptr) {
      ADD_FAILURE() << "no camera on the board";
      return {};
    }
    return platform::viewOf(*camera).toCanvas(cell.centre());
  }
  // A finger's tap on a cell: down and up again at once, as quick as a tap can be.
  void tap(Cell cell) {
    const platform::CanvasPoint p = pointOf(cell);
    std::ostringstream script;
    script << "touch down " << p.x << " " << p.y << " 7\ntouch up " << p.x << " " << p.y << " 7";
    play.run(script.str());
  }
  // Runs frames for `seconds`, writing down the steps that set off meanwhile.
  void wait(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) {
      play.frames(1);
      for (const platform::FeedbackEvent& event : play.engine().feedback().recent()) {
        if (event.serial <= seen_) continue;
        seen_ = event.serial;
        const bool ofFigure = event.object.get() == play.figure(1);
        if ((event.cue == Cue::Step || event.cue == Cue::Exit) && ofFigure) {
          path.push_back(Cell::at(event.position));
          lastWay = event.direction;
        }
        if (event.cue == Cue::CannotReach) cannotReach.push_back(Cell::at(event.position));
      }
    }
  }
  Cell cellOf(int figure) { return Cell::at(play.figure(figure)->position()); }

  Playthrough play;
  std::vector<Cell> path;  // the cells figure 1 set off from, one per plain step or the exit's
  Vec3 lastWay;            // the way of the last of them
  std::vector<Cell> cannotReach;

 private:
  std::uint64_t seen_ = 0;
};

// What a fixture does: a tap on a cell, a driver command, or a wait.
struct Action {
  enum Kind { Tap, Script, Wait } kind;
  Cell cell;
  std::string script;
  double seconds = 0.0;
};
Action tapAt(int x, int y) {
  return {Action::Tap, {x, y}, "", 0.0};
}
Action command(std::string script) {
  return {Action::Script, {}, std::move(script), 0.0};
}
Action waitFor(double seconds) {
  return {Action::Wait, {}, "", seconds};
}

// A flick on the board, shorter than a step, as the touch tests make it.
std::string flick(int dx, int dy) {
  const Rect board = gameplayLayout({}).board;
  const float x = board.x + 0.5f * board.w, y = board.y + 0.5f * board.h;
  std::ostringstream out;
  out << "touch down " << x << " " << y << "\ntouch move " << x + dx << " " << y + dy
      << "\ntouch up " << x + dx << " " << y + dy;
  return out.str();
}

// A corridor two cells high, the figure at its left end.
constexpr const char* kCorridor =
    "#########\n"
    "#1......#\n"
    "#......E#\n"
    "#########\n";

struct Fixture {
  const char* name;
  int level;  // the level number it stands for (5 has two figures)
  std::string map;
  std::vector<Action> actions;
  Cell end;   // where figure 1 stands at the end (or stood when it left)
  int steps;  // steps counted: the shortest walk's length
  // The cells set off from, when only one shortest walk exists or the walk pushes.
  std::vector<Cell> path = {};
  std::optional<Cell> cannotReach = std::nullopt;
};

const Fixture kFixtures[] = {
    {"around a wall",
     1,
     "#######\n"
     "#1.#..#\n"
     "#..#..#\n"
     "#.....#\n"
     "#....E#\n"
     "#######\n",
     {tapAt(4, 4)},
     {4, 4},
     7},
    {"round water that blocks the straight way",
     1,
     "#######\n"
     "#1~~..#\n"
     "#.....#\n"
     "#....E#\n"
     "#######\n",
     {tapAt(4, 3)},
     {4, 3},
     5},
    {"through the door a sunk box made",
     1,
     "#####\n"
     "#..E#\n"
     "##~##\n"
     "##a##\n"
     "##1##\n"
     "#####\n",
     {tapAt(2, 2), waitFor(2.0), tapAt(1, 4)},
     {1, 4},
     4,
     {{2, 2}, {2, 3}, {2, 4}}},
    {"a cell behind a wall is not reached",
     1,
     "######\n"
     "#1#..#\n"
     "#.#..#\n"
     "#.#.E#\n"
     "######\n",
     {tapAt(3, 3)},
     {1, 3},
     0,
     {},
     Cell{3, 3}},
    {"a cell behind a box is not reached without pushing",
     1,
     "#######\n"
     "#1a..E#\n"
     "#######\n",
     {tapAt(4, 1)},
     {1, 1},
     0,
     {},
     Cell{4, 1}},
    {"a cell across water is not reached",
     1,
     "######\n"
     "#1~..#\n"
     "#.~..#\n"
     "#.~.E#\n"
     "######\n",
     {tapAt(4, 3)},
     {1, 3},
     0,
     {},
     Cell{4, 3}},
    {"the exit walks out",
     1,
     "#####\n"
     "#1..#\n"
     "#.#E#\n"
     "#####\n",
     {tapAt(3, 1)},
     {3, 1},
     3,
     {{1, 2}, {2, 2}, {3, 2}}},
    {"another figure is walked round, and only the steered one walks",
     5,
     "#######\n"
     "#1.2..#\n"
     "#.....#\n"
     "#....E#\n"
     "#######\n",
     {tapAt(4, 3)},
     {4, 3},
     5},
    {"a tap during a walk: the next cell, then the new one",
     1,
     kCorridor,
     {tapAt(7, 2), waitFor(0.1), tapAt(1, 1)},
     {1, 1},
     3},
    {"a swipe during a walk: the next cell, then the swipe's step",
     1,
     kCorridor,
     {tapAt(7, 2), waitFor(0.1), command(flick(0, 40))},
     {2, 1},
     2,
     {{1, 2}, {2, 2}}},
    {"an arrow during a walk: the next cell, then the arrow's step",
     1,
     kCorridor,
     {tapAt(7, 2), waitFor(0.1), command("key down")},
     {2, 1},
     2,
     {{1, 2}, {2, 2}}},
    {"a tap on the cell it steps into ends the walk there",
     1,
     kCorridor,
     {tapAt(7, 2), waitFor(0.1), tapAt(2, 2)},
     {2, 2},
     1},
};

TEST(TapToWalk, ATapWalksAShortestPathOfPlainStepsEachCounted) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    TappedLevel level(fixture.level, fixture.map);
    const Cell second = fixture.level == 5 ? level.cellOf(2) : Cell{};
    for (const Action& action : fixture.actions) {
      if (action.kind == Action::Tap) level.tap(action.cell);
      if (action.kind == Action::Script) level.play.run(action.script);
      if (action.kind == Action::Wait) level.wait(action.seconds);
    }
    level.wait(4.0);
    const bool left = !level.play.figure(1)->activeSelf();
    ASSERT_FALSE(left && level.path.empty());
    EXPECT_EQ(left ? Cell::at(level.path.back().centre() + level.lastWay) : level.cellOf(1),
              fixture.end);
    EXPECT_EQ(level.play.level()->countStep, fixture.steps);
    if (fixture.path.empty()) {
      ASSERT_EQ(level.path.size(), static_cast<std::size_t>(fixture.steps));
    } else {
      EXPECT_EQ(level.path, fixture.path);
    }
    // Each step sets off where the one before it ended: one cell on, by a plain step.
    for (std::size_t i = 1; i < level.path.size(); ++i) {
      EXPECT_EQ(std::abs(level.path[i].x - level.path[i - 1].x) +
                    std::abs(level.path[i].y - level.path[i - 1].y),
                1)
          << "step " << i;
    }
    if (fixture.cannotReach) {
      EXPECT_EQ(level.cannotReach, std::vector<Cell>{*fixture.cannotReach});
    } else {
      EXPECT_TRUE(level.cannotReach.empty());
    }
    if (fixture.level == 5) {
      EXPECT_EQ(level.cellOf(2), second) << "figure 2 stays where it is";
    }
    const auto* walk = level.play.figure(1)->getComponent<Walk>();
    EXPECT_FALSE(walk->walking()) << "the walk is over";
    EXPECT_EQ(level.play.move(1).waitingPresses(), 0u);
  }
}

// A tap on a piece beside the figure plays exactly as the arrow towards it.
struct Push {
  const char* name;
  std::string map;
  Cell tapped;
  const char* arrow;
};

const Push kPushes[] = {
    {"a box beside the figure", "#######\n#1a...#\n#....E#\n#######\n", {2, 2}, "right"},
    {"the far cell of a long box beside the figure",
     "#######\n#1aa..#\n#....E#\n#######\n",
     {3, 2},
     "right"},
    {"a box below the figure", "#####\n#.1.#\n#.a.#\n#...#\n#..E#\n#####\n", {2, 3}, "down"},
    {"a turnstile's arm beside the figure",
     "#######\n"
     "#.....#\n"
     "#.-+..#\n"
     "#.1...#\n"
     "#....E#\n"
     "#######\n",
     {2, 3},
     "up"},
};

TEST(TapToWalk, ATapOnABoxOrAnArmBesideTheFigurePushesAsTheArrowWould) {
  for (const Push& push : kPushes) {
    SCOPED_TRACE(push.name);
    TappedLevel tapped(3, push.map);
    tapped.tap(push.tapped);
    tapped.wait(2.0);
    Playthrough pressed;
    pressed.startLevel(3, push.map);
    pressed.run(std::string("key ") + push.arrow + "\nframes 120");
    auto board = [](Playthrough& play) {
      testing_support::json state = play.dump();
      return testing_support::json{state["figures"], state["boxes"], state["hurdles"],
                                   state["level"]["countStep"]};
    };
    EXPECT_EQ(board(tapped.play), board(pressed));
    EXPECT_EQ(tapped.play.level()->countStep, 1);
    EXPECT_TRUE(tapped.cannotReach.empty());
  }
}

TEST(TapToWalk, AWalkPlaysAsTheHeldArrowDoesWithNoPauseBetweenSteps) {
  TappedLevel tapped(3, kCorridor);
  tapped.tap({5, 2});
  Playthrough held;
  held.startLevel(3, kCorridor);
  held.run("press player1.right");
  // Frame by frame the same, until the held arrow is let go on the way to the fourth cell.
  for (int frame = 0; frame < 50; ++frame) {
    tapped.play.frames(1);
    held.frames(1);
    ASSERT_EQ(tapped.play.figure(1)->position(), held.figure(1)->position()) << "frame " << frame;
  }
  held.run("release player1.right\nframes 60");
  tapped.play.frames(60);
  EXPECT_EQ(tapped.cellOf(1), (Cell{5, 2}));
  EXPECT_EQ(tapped.play.level()->countStep, 4);
  EXPECT_EQ(held.level()->countStep, 4);
}

TEST(TapToWalk, TheDriversTapWalksOnAnyCanvasAndTheDumpTellsOfTheWalk) {
  for (const char* canvas : {"540 960", "540 1170", "1280 720"}) {
    SCOPED_TRACE(canvas);
    Playthrough play;
    play.startLevel(3, kCorridor);
    play.run(std::string("canvas ") + canvas + "\nframes 1\ntap 6 1\nframes 20");
    testing_support::json figure = play.dump()["figures"][0];
    EXPECT_TRUE(figure["walking"]);
    EXPECT_EQ(figure["walkTo"], testing_support::json::array({6, 1}));
    play.run("wait 3");
    figure = play.dump()["figures"][0];
    EXPECT_FALSE(figure["walking"]);
    EXPECT_EQ(figure["walkTo"], nullptr);
    EXPECT_EQ(figure["position"], testing_support::json::array({6.0, 1.0, 0.0}));
    EXPECT_EQ(play.level()->countStep, 6);
  }
}

TEST(TapToWalk, ALongTouchOnTheBoardIsNoTap) {
  TappedLevel level(3, "#######\n#1....#\n#....E#\n#######\n");
  const platform::CanvasPoint p = level.pointOf({4, 2});
  std::ostringstream script;
  script << "touch down " << p.x << " " << p.y << "\nframes 30\ntouch up " << p.x << " " << p.y;
  level.play.run(script.str());
  level.wait(1.0);
  EXPECT_EQ(level.cellOf(1), (Cell{1, 2}));
  EXPECT_EQ(level.play.level()->countStep, 0);
}

TEST(TapToWalk, APanelOverTheBoardEndsTheWalkAndTakesItsTaps) {
  TappedLevel level(3, kCorridor);
  level.tap({7, 2});
  level.wait(0.1);
  level.play.run("click pause");
  level.wait(0.5);
  level.tap({7, 2});  // on the pause panel, not the board
  level.play.run("click resume");
  level.wait(2.0);
  EXPECT_EQ(level.cellOf(1), (Cell{2, 2})) << "the step under way finished, and no more";
  EXPECT_EQ(level.play.level()->countStep, 1);
}

}  // namespace
}  // namespace game
