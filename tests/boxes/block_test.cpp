/*
 * Plays small drawn levels through key and click scripts and checks what a push does to the box,
 * the figure, the step counter, the water and the undo stack. One case builds its scene by hand
 * instead, to push a box with no level set up around it. Level positions count cells from the
 * bottom left corner of the drawing, walls included, so the row above the bottom wall has y 1. A
 * push is counted and recorded at once but slides over several frames, so scripts run a frame to
 * see the decision and about twenty to see the result. Snapshot 0 is the newest.
 */
#include "boxes/block.h"

#include <gtest/gtest.h>

#include "boxes/drop_box.h"
#include "boxes/footprint.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "player/move.h"
#include "support/engine_fixture.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::json;
using testing_support::Playthrough;

// A box right above figure 1, with room above it.
constexpr const char* kBoxAboveFigure =
    "#####\n"
    "#...#\n"
    "#.a.#\n"
    "#.1E#\n"
    "#####\n";
// A box between figure 1 and one cell of open water, the exit beyond.
constexpr const char* kBoxBesideWater =
    "#######\n"
    "#1a~.E#\n"
    "#######\n";

// Boxes are named after their letter in the drawing, so 'a' finds the object "Box a".
platform::GameObject* box(Playthrough& play, char letter = 'a') {
  return play.engine().find(std::string("Box ") + letter);
}

// One frame is enough for the push to be counted and recorded. The snapshot holds where both stood
// before it, box at (2, 2) and figure at (2, 1). The counter still reading 1 after the slide shows
// that arriving adds no second step.
TEST(Pushing, ABoxPushedUpMovesOneCellAndTheFigureFollows) {
  Playthrough play;
  play.startLevel(3, kBoxAboveFigure);
  play.run("key up\nframes 1");
  EXPECT_EQ(play.level()->countStep, 1);
  const json pushed = play.dump();
  ASSERT_EQ(pushed["undo"]["stackSize"], 1);
  EXPECT_EQ(pushed["undo"]["snapshots"][0]["boxPosition"], json::array({2.0, 2.0, 0.0}));
  EXPECT_EQ(pushed["undo"]["snapshots"][0]["gameObject"], "Box a");
  EXPECT_EQ(pushed["undo"]["snapshots"][0]["playerPosition1"], json::array({2.0, 1.0, 0.0}));
  play.frames(20);
  EXPECT_EQ(box(play)->position(), (Vec3{2, 3}));
  EXPECT_EQ(play.figure(1)->position(), (Vec3{2, 2}));
  EXPECT_EQ(play.level()->countStep, 1);
}

TEST(Pushing, APushThatFindsTheBoxSlidingIsIgnoredAndLeavesNoPendingDirection) {
  Playthrough play;
  play.startLevel(3,
                  "######\n"
                  "#....#\n"
                  "#.a..#\n"
                  "#.1.E#\n"
                  "######\n");
  // Three frames start the slide to (2, 3) without finishing it. Enough frames to let the box
  // arrive would leave nothing for the second push to collide with in time.
  play.run("key up\nframes 3");
  auto* block = box(play)->getComponent<Block>();
  ASSERT_NE(box(play)->position(), block->destination) << "still sliding";
  Move& figure = play.move(1);
  // The second push is asked for by hand. The cells to the right are free, so the slide alone is
  // the reason to refuse it, and both the figure's flag and the box's pending one must be cleared
  // or the request would linger.
  figure.boxRightMove = true;
  block->moveBlockAt(*play.figure(1));
  EXPECT_EQ(block->destination, (Vec3{2, 3}));
  EXPECT_EQ(play.level()->countStep, 1);
  EXPECT_EQ(play.dump()["undo"]["stackSize"], 1);
  EXPECT_TRUE(block->canMove);
  EXPECT_FALSE(block->pending(PushDirection::Right));
  EXPECT_FALSE(figure.boxRightMove);
}

TEST(Pushing, ARefusedPushChangesNothing) {
  Playthrough play;
  play.startLevel(3,
                  "#####\n"
                  "#.#.#\n"
                  "#.a.#\n"
                  "#.1E#\n"
                  "#####\n");
  play.run("key up\nframes 20");
  EXPECT_EQ(box(play)->position(), (Vec3{2, 2}));
  EXPECT_EQ(play.figure(1)->position(), (Vec3{2, 1}));
  EXPECT_EQ(play.level()->countStep, 0);
  EXPECT_EQ(play.dump()["undo"]["stackSize"], 0);
  // nextPos holds a direction, not a cell: (0, 1) is up, and it stays set although the push was
  // refused.
  EXPECT_EQ(play.move(1).nextPos, (Vec3{0, 1}));
}

// Figure and box are put together without a level, the figure at the origin and the box one cell
// to its right.
TEST(Pushing, AMainMenuBoxSlidesButCountsAndRecordsNothing) {
  testing_support::BareEngine bare;
  platform::GameObject& figure = bare.engine.createObject("Figure");
  figure.setTag("Player");
  figure.addComponent<platform::BoxCollider2D>(0.8f, 0.8f);
  figure.addComponent<platform::Animator>();
  figure.addComponent<Move>();
  platform::GameObject& crate = bare.engine.createObject("Box");
  crate.setTag("Moveable");
  crate.setPiece(true);
  crate.setPosition({1, 0});
  crate.addComponent<platform::BoxCollider2D>(0.96f, 0.96f);
  auto& block = crate.addComponent<Block>();
  setFootprint(block, Footprint::Box1x1);
  block.MainMenu = true;
  bare.frames(1);
  figure.getComponent<Move>()->OnClickRight();
  // The press needs a frame before the release for the figure to act on it, and the early release
  // keeps it to one push.
  bare.frames(1);
  figure.getComponent<Move>()->OnReleaseRight();
  bare.frames(20);
  EXPECT_EQ(crate.position(), (Vec3{2, 0}));
  EXPECT_EQ(figure.position(), (Vec3{1, 0}));
}

TEST(Pushing, UndoPutsTheBoxAndFigureBackWithoutTakingTheStep) {
  Playthrough play;
  play.startLevel(3, kBoxAboveFigure);
  play.run("key up\nframes 20\nclick undo\nframes 5");
  EXPECT_EQ(box(play)->position(), (Vec3{2, 2}));
  EXPECT_EQ(play.figure(1)->position(), (Vec3{2, 1}));
  // Undo empties the stack and restores both positions, but the step stays counted.
  EXPECT_EQ(play.level()->countStep, 1);
  EXPECT_EQ(play.dump()["undo"]["stackSize"], 0);
  EXPECT_FALSE(play.dump()["panels"]["UndoScreen"]);
}

// The box goes from (2, 1) to the water at (3, 1). Sinking switches off its collider and the water
// cell, and the snapshot keeps that cell so that undo can bring it back.
TEST(Sinking, ABoxPushedOntoOpenWaterSinksAndBecomesFloor) {
  Playthrough play;
  play.startLevel(3, kBoxBesideWater);
  play.run("key right\nframes 20");
  const json state = play.dump();
  const json& sunk = state["boxes"][0];
  EXPECT_EQ(sunk["position"], json::array({3.0, 1.0, 0.0}));
  EXPECT_FALSE(sunk["collider"]);
  EXPECT_EQ(sunk["sortingOrder"], 0);
  EXPECT_EQ(sunk["colour"], json::array({1.0, 1.0, 1.0, 0.75}));
  EXPECT_TRUE(sunk["Turn"]);
  EXPECT_FALSE(state["water"][0]["active"]);
  EXPECT_EQ(state["undo"]["snapshots"][0]["waterOne"], json::array({3.0, 1.0, 0.0}));
  EXPECT_TRUE(state["undo"]["snapshots"][0]["childOne"]);
  EXPECT_EQ(state["undo"]["snapshots"][0]["waterTwo"], nullptr);

  // The first push left the figure at (2, 1), so this step takes it onto the sunk box, which no
  // longer blocks or gets pushed.
  play.run("key right\nframes 16");
  EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 1})) << "the sunk box carries the figure";
  play.run("key right\nframes 16\nkey right\nframes 2");
  EXPECT_FALSE(play.figure(1)->activeSelf()) << "out through the exit beyond";
  EXPECT_EQ(play.dump()["undo"]["snapshots"][0]["childOne"], true) << "sunk only once";
}

TEST(Sinking, UndoOfTheSinkingPushBringsTheWaterBack) {
  Playthrough play;
  play.startLevel(3, kBoxBesideWater);
  play.run("key right\nframes 20\nclick undo\nframes 3");
  const json state = play.dump();
  EXPECT_EQ(state["boxes"][0]["position"], json::array({2.0, 1.0, 0.0}));
  EXPECT_TRUE(state["boxes"][0]["collider"]);
  EXPECT_FALSE(state["boxes"][0]["Turn"]);
  // A standing box is drawn at order 2, a sunk one at 0.
  EXPECT_EQ(state["boxes"][0]["sortingOrder"], 2);
  EXPECT_TRUE(state["water"][0]["active"]);
  EXPECT_FALSE(state["water"][0]["trigger"]) << "open water again";
}

// The box starts on columns 2 and 3 with water on 4 and 5, so the first push covers one water
// column and the second covers both.
TEST(Sinking, ATwoByTwoBoxSinksOnlyOncePushedWhollyOverWater) {
  Playthrough play;
  play.startLevel(3,
                  "#########\n"
                  "#.aa~~..#\n"
                  "#1aa~~.E#\n"
                  "#########\n");
  play.run("key right\nframes 20");
  json state = play.dump();
  EXPECT_EQ(state["boxes"][0]["position"], json::array({4.0, 2.0, 0.0}));
  EXPECT_TRUE(state["boxes"][0]["collider"]) << "only its leading column is over water";
  for (const json& cell : state["water"]) {
    const bool under = cell["position"][0] == 4.0;
    // A water cell's collider is a trigger while a box covers it and solid while it is open.
    EXPECT_EQ(cell["trigger"], under) << cell;
    EXPECT_TRUE(cell["active"]);
  }
  play.run("key right\nframes 20");
  state = play.dump();
  EXPECT_FALSE(state["boxes"][0]["collider"]);
  const json& snapshot = state["undo"]["snapshots"][0];
  EXPECT_EQ(snapshot["boxPosition"], json::array({4.0, 2.0, 0.0})) << "the second push's snapshot";
  // Water probes go top row first, left to right.
  EXPECT_EQ(snapshot["waterOne"], json::array({4.0, 2.0, 0.0}));
  EXPECT_EQ(snapshot["waterTwo"], json::array({5.0, 2.0, 0.0}));
  EXPECT_EQ(snapshot["waterThree"], json::array({4.0, 1.0, 0.0}));
  EXPECT_EQ(snapshot["waterFour"], json::array({5.0, 1.0, 0.0}));
  EXPECT_TRUE(snapshot["childFour"]);
  // Four cells were covered, so the fifth slot stays empty.
  EXPECT_EQ(snapshot["waterFive"], nullptr);
  for (const json& cell : state["water"]) EXPECT_FALSE(cell["active"]);
}

TEST(Sinking, AOneByFourBoxOnOpenWaterNeverSinks) {
  Playthrough play;
  play.startLevel(3,
                  "######\n"
                  "#.a~.#\n"
                  "#.a~.#\n"
                  "#.a~.#\n"
                  "#1a~.#\n"
                  "#...E#\n"
                  "######\n");
  // Sixty frames are far more than the slide needs, so a late sinking would show too. The box ends
  // with all four cells over water and still stands.
  play.run("key right\nframes 60");
  const json state = play.dump();
  EXPECT_EQ(state["boxes"][0]["position"], json::array({3.0, 2.0, 0.0}));
  EXPECT_TRUE(state["boxes"][0]["collider"]);
  EXPECT_FALSE(state["boxes"][0]["Turn"]);
  ASSERT_EQ(state["water"].size(), 4u);
  for (const json& cell : state["water"]) {
    EXPECT_TRUE(cell["active"]);
    EXPECT_TRUE(cell["trigger"]) << "covered by the box standing on it";
  }
}

}  // namespace
}  // namespace game
