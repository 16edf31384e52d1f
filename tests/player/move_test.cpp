/*
 * Plays small text maps frame by frame and checks when a figure may step, how its steps are
 * counted and when it is taken to stand still. A test starts a map with startLevel, feeds input
 * with run and moves time on with frames; it then compares the figure's position, its Move fields,
 * the level's countStep and the dumped buttons and panels. The frame counts rest on sixty frames a
 * second: a step of one cell takes 15 frames, and the idle state comes 18 frames after a release
 * in mid-step. The last test drives Move in a bare engine with no level.
 */
#include "player/move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics.h"
#include "engine/physics.h"
#include "support/engine_fixture.h"
#include "support/playthrough.h"
#include "versus/versus.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::json;
using testing_support::Playthrough;

// A corridor running up from figure 1, with a wall at its top and the exit beside the start.
constexpr const char* kCorridor =
    "###\n"
    "#.#\n"
    "#.#\n"
    "#.#\n"
    "#.#\n"
    "#.#\n"
    "#1E\n"
    "###\n";

Vec3 position(Playthrough& play, int k = 1) {
  return play.figure(k)->position();
}
// In the tests below the animator's value reads 0 on a walk up, 3 against a wall on the left and 4
// when the figure stands still or has left by the exit.
int direction(Playthrough& play, int k = 1) {
  return play.figure(k)->getComponent<platform::Animator>()->getInteger("Direction");
}

// 45 frames are 0.75 s, which takes the figure from (1, 1) to exactly (1, 4). A step is counted
// when it sets off, so three finished steps already show a count of 4, and one more frame must
// show movement past y = 4.
TEST(Walking, AHeldButtonChainsStepsWithoutAPauseCountingEach) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  play.run("press player1.up");
  play.frames(45);  // three cells at four cells a second
  EXPECT_EQ(position(play), (Vec3{1, 4})) << "no frame lost between steps";
  EXPECT_EQ(play.level()->countStep, 4) << "the fourth step starts in the frame of arrival";
  play.frames(1);
  EXPECT_GT(position(play).y, 4.0f);
  EXPECT_EQ(direction(play), 0);
}

// A corridor of twelve free cells to the right of figure 1.
constexpr const char* kLongCorridor =
    "###############\n"
    "#1............E\n"
    "###############\n";

// A step lasts 0.25 s, so the short frame times split it into several frames and those from 0.3 s
// up outlast it. The press is over after at most one frame; if it were taken twice, the figure
// would stand at x = 3 with a count of 2.
TEST(Walking, OnePressIsOneStepWhateverTheFrameTime) {
  const float frameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.5f, 1.0f};
  const char* presses[] = {"key right", "press player1.right\nframes 1\nrelease player1.right"};
  for (const float dt : frameTimes) {
    for (const char* press : presses) {
      SCOPED_TRACE(std::string(press) + " at a frame time of " + std::to_string(dt));
      Playthrough play;
      play.startLevel(3, kLongCorridor);
      // The frame time changes only after the level has started, and it travels as text with six
      // decimals: 1/60 reaches the driver as 0.016667.
      play.run("dt " + std::to_string(dt) + "\n" + press);
      play.run("wait 2");
      EXPECT_EQ(position(play), (Vec3{2, 1}));
      EXPECT_EQ(play.level()->countStep, 1);
    }
  }
}

TEST(Walking, AHeldArrowWalksOnAtWalkingSpeedWhateverTheFrameTime) {
  for (const float dt : {1.0f / 60.0f, 0.1f, 0.25f, 0.5f}) {
    SCOPED_TRACE("frame time " + std::to_string(dt));
    Playthrough play;
    play.startLevel(3, kLongCorridor);
    play.run("dt " + std::to_string(dt) + "\npress player1.right\nwait 2");
    // Four cells a second and at most one cell a frame, never more; a long frame may lose the
    // first chain.
    const int frames = static_cast<int>(std::ceil(2.0f / dt - 1e-6f));
    const int steps = play.level()->countStep;
    // Two seconds allow eight cells, but a frame starts at most one. At 0.1 s there are 20 frames
    // and the range is 7 to 9 steps; at 0.5 s there are 4 frames and the range is 3 to 5. The
    // upper bound has one to spare because a step that sets off in the last frame is already
    // counted.
    EXPECT_LE(steps, std::min(8, frames) + 1);
    EXPECT_GE(steps, std::min(8, frames) - 1);
    EXPECT_EQ(position(play).y, 1.0f);
    // The last counted step may still be under way, so the figure can lag behind the count but not
    // be ahead of it.
    EXPECT_LE(position(play).x, 1.0f + static_cast<float>(steps));
  }
}

// The wall at (0, 1) stops the step before it begins: the figure turns, but its destination stays
// its own cell, and 30 frames of holding add nothing to the count.
TEST(Walking, AHeldButtonAgainstAWallFacesItAndCountsNothing) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  play.run("press player1.left\nframes 30");
  EXPECT_EQ(position(play), (Vec3{1, 1}));
  EXPECT_EQ(direction(play), 3);
  EXPECT_EQ(play.level()->countStep, 0);
  EXPECT_EQ(play.move(1).destination, (Vec3{1, 1}));
}

// Both (1, 2) and (2, 1) are free, so no wall makes the choice. Right is pressed first and up
// still wins, so the order of presses before a frame does not decide.
TEST(Walking, UpWinsOverRightWhenBothAreHeld) {
  Playthrough play;
  play.startLevel(3,
                  "####\n"
                  "#..#\n"
                  "#1.E\n"
                  "####\n");
  play.run("press player1.right\npress player1.up\nframes 1");
  EXPECT_FALSE(play.move(1).right);
  EXPECT_EQ(play.move(1).destination, (Vec3{1, 2}));
}

// The step up from (1, 1) takes 15 frames. The right key goes down after five of them and is kept
// as one waiting press, so after 14 frames the count is still 1. The 15th frame ends the step,
// takes the press and sets the target to (2, 2).
TEST(Walking, AKeyPressedOnTheWayIsTakenAtTheArrivalAsIfItWentDownThen) {
  Playthrough play;
  play.startLevel(3,
                  "#####\n"
                  "#...#\n"
                  "#...#\n"
                  "#1..E\n"
                  "#####\n");
  play.run("key up\nframes 5\nkey right\nframes 9");
  EXPECT_EQ(play.level()->countStep, 1) << "the right key waits for the step up to end";
  EXPECT_EQ(play.move(1).waitingPresses(), 1u);
  play.frames(1);  // the arrival
  EXPECT_EQ(play.move(1).destination, (Vec3{2, 2}));
  EXPECT_EQ(play.level()->countStep, 2);
  EXPECT_EQ(play.move(1).waitingPresses(), 0u);
  // Twenty frames finish the step to (2, 2). The next step up ends in its 15th frame, the same one
  // that first sees the right key, so the figure turns at (2, 3) towards (3, 3) without losing a
  // frame.
  play.run("frames 20\nkey up\nframes 14\nkey right\nframes 1");
  EXPECT_EQ(play.move(1).destination, (Vec3{3, 3})) << "pressed in the frame of arrival";
  EXPECT_EQ(play.level()->countStep, 4);
}

// The release comes after 5 frames, yet the step runs on to its end in frame 15. The idle wait
// counts from the release and not from the arrival: 11 frames after it the figure is on its new
// cell but still animated as walking, and 18 frames after it the change button is free.
TEST(Walking, ReleasingMidStepFinishesTheStepAndStandsStillLater) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  play.run("press player1.up\nframes 5");
  EXPECT_FALSE(play.dump()["buttons"]["change"]["interactable"]);
  play.run("release player1.up\nframes 11");
  EXPECT_EQ(position(play), (Vec3{1, 2}));
  EXPECT_EQ(play.level()->countStep, 1);
  EXPECT_EQ(direction(play), 0) << "still walking in the animation";
  play.frames(7);  // 0.3 s after the release
  EXPECT_EQ(direction(play), 4);
  EXPECT_TRUE(play.dump()["buttons"]["change"]["interactable"]);
}

// The press lasts one frame, so a single push follows. The three seconds must cover even 0.5, the
// slowest speed the level parser accepts. Figure 1 ends on the box's old cell, and change must
// then hand the controls to figure 2.
TEST(Walking, TheChangeButtonIsFreeOnceTheFigureStandsStillAfterAPushAtAnyBoxSpeed) {
  for (const char* speed : {"0.5", "2", "3", "4", "12"}) {
    SCOPED_TRACE(std::string("boxspeed ") + speed);
    Playthrough play;
    play.startLevel(5, std::string("boxspeed: ") + speed +
                           "\n---\n"
                           "######\n"
                           "#1a..#\n"
                           "#...E#\n"
                           "#2...#\n"
                           "######\n");
    play.run("press player1.right\nframes 1\nrelease player1.right\nwait 3");
    // Stops here if the push is still going, because the button's state would then say nothing
    // about a figure at rest.
    ASSERT_EQ(position(play), (Vec3{2, 3})) << "the push is over";
    EXPECT_TRUE(play.dump()["buttons"]["change"]["interactable"]);
    play.run("click change\nframes 1");
    EXPECT_TRUE(play.dump()["panels"]["Controls2"]);
    EXPECT_EQ(direction(play), 4) << "figure 1 stands";
  }
}

// The second press comes 10 frames after the release, eight short of the 18 that lead to standing.
// A wait that was not cancelled would run out during the 30 frames that follow.
TEST(Walking, PressingAgainWithinTheIdleWaitCancelsIt) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  play.run("press player1.up\nframes 3\nrelease player1.up\nframes 10\npress player1.up");
  play.frames(30);
  EXPECT_EQ(direction(play), 0);
}

TEST(Walking, NoFigureStepsIntoAnotherWhateverItsTag) {
  struct Case {
    int mover;
    const char* step;  // a method of Move
    int blocker;
  };
  const Case cases[] = {{2, "left", 1}, {1, "right", 2}, {2, "right", 3}, {3, "right", 4}};
  for (const Case& c : cases) {
    Playthrough play;
    // The figures stand side by side at x = 3 to 6, so each mover has its blocker in the next
    // cell.
    play.startLevel(27, "#E.1234.#\n#########\n");
    const Vec3 before = position(play, c.mover);
    // The step is called on the mover's own Move, which reaches figures other than the steered
    // one. The 20 frames below outlast a step, so a wrong one would be complete and visible.
    Move& move = play.move(c.mover);
    if (std::string(c.step) == "left") {
      move.OnClickLeft();
    } else {
      move.OnClickRight();
    }
    play.frames(20);
    EXPECT_EQ(position(play, c.mover), before) << "figure " << c.mover << " into " << c.blocker;
    EXPECT_EQ(play.level()->countStep, 0);
  }
}

TEST(Walking, AWallThatEndsMoreThanAQuarterShortOfTheEdgeIsNotSeen) {
  Playthrough play;
  play.startLevel(3,
                  "#####\n"
                  "#1#.E\n"
                  "#####\n");
  platform::GameObject* wall = nullptr;
  // The position is compared as well as the name, to pick the wall between the figure and the free
  // cell (3, 1).
  for (platform::GameObject* object : play.engine().objects()) {
    if (object->name() == "Wall" && object->position() == Vec3{2, 1}) wall = object;
  }
  ASSERT_NE(wall, nullptr);
  auto* collider = wall->getComponent<platform::BoxCollider2D>();
  // With a width of 0.7 and its centre at 2.15 the wall still ends at x = 2.5; only the side
  // facing the figure draws back. A probe reaching 0.25 past the shared edge at 1.5 ends at 1.75,
  // short of 1.8, so the figure walks in.
  collider->setSize(0.7f, 1.0f);
  collider->setOffset({0.15f, 0});  // now from x = 1.8: 0.3 short of the shared edge
  play.run("press player1.right\nframes 15");
  EXPECT_EQ(position(play), (Vec3{2, 1}));
}

// N figures in corridors of their own, the exit below the first one's start.
std::string corridorsFor(int figures) {
  // Each figure adds its own row and a wall row below it. The last wall row carries E under the
  // last figure's start, so walking right never meets the exit.
  std::string map = "##########\n";
  for (int k = 1; k <= figures; ++k) {
    map += "#" + std::to_string(k) + "........#\n";
    map += k == figures ? "#E########\n" : "##########\n";
  }
  return map;
}

// The level number fixes how many figures take part: 5 has two, 18 three and 27 four. Any count
// but 2 or 3 falls through to 27.
int levelWith(int figures) {
  return figures == 2 ? 5 : figures == 3 ? 18 : 27;
}

TEST(Keys, SteerOnlyTheSteeredFigureAndAHeldKeyWalksOnWhateverTheFigureCount) {
  for (int figures : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(figures) + " figures");
    Playthrough play;
    play.startLevel(levelWith(figures), corridorsFor(figures));
    std::vector<float> start;
    for (int k = 1; k <= figures; ++k) start.push_back(position(play, k).x);

    // The tap makes one step in 15 of the 18 frames.
    play.run("key right\nframes 18");
    EXPECT_EQ(position(play, 1).x, start[0] + 1);
    for (int k = 2; k <= figures; ++k) EXPECT_EQ(position(play, k).x, start[k - 1]) << k;
    EXPECT_EQ(play.level()->countStep, 1);

    play.run("keydown right\nframes 45");
    EXPECT_EQ(position(play, 1).x, start[0] + 4) << "three more cells without a pause";
    EXPECT_EQ(play.level()->countStep, 5) << "the fifth step starts in the frame of arrival";
    EXPECT_FALSE(play.dump()["buttons"]["change"]["interactable"]) << "locked while walking";
    // At 15 frames after the key came up the fifth step is done, but the idle wait of 18 is not,
    // so the button is still locked.
    play.run("keyup right\nframes 15");
    EXPECT_EQ(position(play, 1).x, start[0] + 5) << "the step under way is finished";
    EXPECT_FALSE(play.dump()["buttons"]["change"]["interactable"]);
    play.frames(10);  // 0.3 s after the key came up, as after a tap on the arrow
    EXPECT_TRUE(play.dump()["buttons"]["change"]["interactable"]);
    EXPECT_EQ(direction(play, 1), 4);

    // Each change hands the keys to the next figure, and only that one walks.
    for (int k = 2; k <= figures; ++k) {
      play.run("click change\nframes 1\nkey right\nframes 18");
      EXPECT_TRUE(play.dump()["panels"]["Controls" + std::to_string(k)]);
      EXPECT_EQ(position(play, k).x, start[k - 1] + 1) << k;
      EXPECT_EQ(position(play, 1).x, start[0] + 5) << k;
      // Lets the idle wait pass, so that the change button is free for the next round's click.
      play.frames(20);
    }
    EXPECT_EQ(play.level()->countStep, 5 + figures - 1);
  }
}

// The figure is switched off in the very frame of the key, so it keeps its position while
// destination already names the exit cell. The win panel and the level's second count follow one
// frame later. levelLoad is compared with its value before the step because only the difference
// matters.
TEST(Exit, AFigureLeavesAtOnceAndTheLevelCompletesInTheNextFrameTick) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  const int levelLoad = versus::_versus->levelLoad;
  play.run("key right\nframes 1");
  EXPECT_FALSE(play.figure(1)->activeSelf());
  EXPECT_EQ(position(play), (Vec3{1, 1})) << "it does not travel into the exit";
  EXPECT_EQ(play.move(1).destination, (Vec3{2, 1}));
  EXPECT_FALSE(play.move(1).finish);
  EXPECT_EQ(direction(play), 4);
  EXPECT_EQ(play.level()->countStep, 1);
  EXPECT_EQ(play.level()->count, 1);
  EXPECT_EQ(versus::_versus->levelLoad, levelLoad + 1);
  EXPECT_FALSE(play.dump()["panels"]["WinScreen"]);
  play.frames(1);
  EXPECT_TRUE(play.dump()["panels"]["WinScreen"]);
  EXPECT_EQ(play.level()->count, 2);
}

// The direction flags are set by hand and no frame runs, so the figure stays at (1, 1) and each
// target is measured from there, not from the target before: DoubleJump gives (3, 1) although
// destination was (1, 2). Each jump uses up its flag. SingleJumpBox differs by leaving input set
// and counting no step.
TEST(Jumps, MoveTheTargetInTheLastProbedDirectionAndCountOneStep) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  Move& move = play.move(1);
  move.uP = true;
  move.SingleJump();
  EXPECT_EQ(move.destination, (Vec3{1, 2}));
  EXPECT_FALSE(move.uP);
  EXPECT_FALSE(move.input);
  move.righT = true;
  move.DoubleJump();
  EXPECT_EQ(move.destination, (Vec3{3, 1}));
  move.SingleJump();  // no direction left: the target is the snapped position
  EXPECT_EQ(move.destination, (Vec3{1, 1}));
  EXPECT_EQ(play.level()->countStep, 3);
  move.lefT = true;
  move.input = true;
  move.SingleJumpBox();
  EXPECT_EQ(move.destination, (Vec3{0, 1}));
  EXPECT_TRUE(move.input);
  EXPECT_EQ(play.level()->countStep, 3);
}

// At four cells a second, a fifth of a second covers 0.8 cells, from x = 5 to about 4.2. The
// bounds 4.1 and 4.3 allow for a frame more or less and rule out a snap to 4 or 5.
TEST(Walking, WithOnceAFigureWalksLeftForAFifthOfASecondAndStopsUnsnapped) {
  testing_support::BareEngine bare;
  platform::GameObject& figure = bare.engine.createObject("Figure");
  figure.setTag("Player");
  figure.setPosition({5, 5});
  figure.addComponent<platform::BoxCollider2D>(0.8f, 0.8f);
  auto& animator = figure.addComponent<platform::Animator>();
  auto& move = figure.addComponent<Move>();
  move.once = true;
  bare.frames(13);
  EXPECT_FALSE(move.finish);
  EXPECT_FALSE(move.left);
  EXPECT_EQ(animator.getInteger("Direction"), 4);
  const float x = figure.position().x;
  EXPECT_LT(x, 4.3f);
  EXPECT_GT(x, 4.1f);
  bare.frames(30);
  EXPECT_EQ(figure.position().x, x) << "frozen where it stopped";
}

}  // namespace
}  // namespace game
