/*
 * Exercises the undo history first in isolation and then inside a played level. The fixture wires
 * an Undo and a GameManager to a bare engine, saves snapshots of a box and two figures, and reads
 * them back newest first through snapshots(). A save pushes a new snapshot, while PopStack and
 * MultiplePlayer only amend the newest one, so a save has to come before them. The last test
 * replays moves on a three-figure level, where one undo must restore figures and counters
 * together.
 */
#include "undo/undo.h"

#include <gtest/gtest.h>

#include <string>

#include "app/solution_replay.h"
#include "game/game_manager.h"
#include "player/move.h"
#include "support/engine_fixture.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Colour;
using platform::GameObject;
using platform::Vec3;

// Figure 1 stands at (1, 7) and figure 2 at (2, 7), so a recorded position tells them apart. No
// scene connects the components here, so gameManager is assigned by hand before the first save.
struct History {
  History() {
    for (int k = 0; k < 2; ++k) {
      GameObject& figure = bare.engine.createObject("Figure" + std::to_string(k + 1));
      // Snapshots look the figures up by these tags, not by the object names.
      figure.setTag(k == 0 ? "Player" : "Player1");
      figure.setPosition({static_cast<float>(k + 1), 7});
      figures[k] = &figure;
    }
    GameObject& grid = bare.engine.createObject("PuzzleGrid");
    undo = &grid.addComponent<Undo>();
    level = &bare.engine.createObject("GameController").addComponent<GameManager>();
    undo->gameManager = level;
    box = &bare.engine.createObject("Box");
  }
  // Only x differs between saves, which makes boxPosition.x the identity of a snapshot. Angle 0
  // and orientation index 0 at the end leave the face flags at their defaults, as fits a box.
  void saveBoxAt(float x) {
    undo->Save_Player_Box_Hurdle_Value(box, {x, 0}, false, true, 2, Colour{0.5f, 0.4f, 0.3f, 1},
                                       0.0f, 0);
  }
  testing_support::BareEngine bare;
  GameObject* figures[2];
  Undo* undo;
  GameManager* level;
  GameObject* box;
};

TEST(History, KeepsTheThreeNewestSnapshots) {
  History history;
  for (int push = 1; push <= 4; ++push) {
    history.saveBoxAt(static_cast<float>(push));
    // The size runs 1, 2, 3, 3: the fourth save drops the oldest snapshot, x = 1, instead of
    // growing the history.
    EXPECT_EQ(history.undo->stackSize, std::min(push, 3));
  }
  const std::vector<objectValues> held = history.undo->snapshots();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0].boxPosition.x, 4.0f);
  EXPECT_EQ(held[1].boxPosition.x, 3.0f);
  EXPECT_EQ(held[2].boxPosition.x, 2.0f);
  EXPECT_TRUE(history.undo->swappingStack.empty());
}

TEST(History, ABoxSnapshotHoldsTheBoxAndTheFiguresAsTheyStand) {
  History history;
  history.figures[1]->setActive(false);  // figure 2 has left
  history.level->count = 1;
  history.level->noChange = true;
  history.saveBoxAt(5);
  const objectValues snapshot = history.undo->snapshots().front();
  EXPECT_EQ(snapshot.gameObject.get(), history.box);
  EXPECT_EQ(snapshot.boxPosition, (Vec3{5, 0}));
  EXPECT_TRUE(snapshot.isBoxColliderActive);
  EXPECT_EQ(snapshot.boxOrderLayer, 2);
  EXPECT_EQ(snapshot.boxColor, (Colour{0.5f, 0.4f, 0.3f, 1}));
  EXPECT_EQ(snapshot.hurdleRotation, 0.0f);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(snapshot.face(k), hurdlesBool{}) << k;
  EXPECT_EQ(snapshot.player1.get(), history.figures[0]);
  EXPECT_EQ(snapshot.playerPosition1, (Vec3{1, 7}));
  EXPECT_TRUE(snapshot.isPlayer1Active);
  EXPECT_TRUE(snapshot.player2.isNone()) << "a figure off the board is not found by its tag";
  EXPECT_EQ(snapshot.playerPosition2, Vec3{});
  EXPECT_FALSE(snapshot.isPlayer2Active);
  EXPECT_FALSE(snapshot.isPlayer3Active);
  EXPECT_EQ(snapshot.playerCount, 1) << "a new snapshot takes the current count and flags";
  EXPECT_TRUE(snapshot.noChange);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_TRUE(snapshot.water(k).isNone());
    EXPECT_FALSE(snapshot.child(k));
  }
}

TEST(History, AFigureOnItsWayIsRecordedOnTheCellItIsGoingTo) {
  History history;
  Move& walking = history.figures[0]->addComponent<Move>();
  // At x = 1.4 the figure is between two cells, and the snapshot takes destination instead. Figure
  // 2 has no Move and really stands on (2, 7), so the two expectations reach the same value from
  // different sources.
  history.figures[0]->setPosition({1.4f, 7});
  walking.destination = {2, 7};
  history.saveBoxAt(5);
  const objectValues snapshot = history.undo->snapshots().front();
  EXPECT_EQ(snapshot.playerPosition1, (Vec3{2, 7})) << "never between two cells";
  EXPECT_EQ(snapshot.playerPosition2, (Vec3{2, 7})) << "a figure without a controller as it stands";
}

TEST(History, AHurdleSnapshotHoldsItsAngleAndTheFaceFlagsOfItsOrientation) {
  History history;
  history.undo->Save_Player_Box_Hurdle_Value(history.box, {}, false, false, 0,
                                             Colour{0.8f, 0.3f, 0.3f, 1}, -90.0f, 3);
  const objectValues snapshot = history.undo->snapshots().front();
  EXPECT_EQ(snapshot.hurdleRotation, -90.0f);
  EXPECT_EQ(snapshot.boxColor, (Colour{0.8f, 0.3f, 0.3f, 1}));
  const hurdlesBool up{false, false, true, false}, down{true, false, false, false},
      right{false, false, false, true}, left{false, true, false, false};
  const hurdlesBool expected[8] = {up, down, right, left, down, up, left, right};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(snapshot.face(k), expected[k - 1]) << "face " << k;
  // Indexes without an orientation give default flags for each face.
  for (int index : {0, 5, -1}) {
    for (const hurdlesBool& face : faceFlagsForOrientation(index)) EXPECT_EQ(face, hurdlesBool{});
  }
}

TEST(History, AmendmentsChangeOnlyTheNewestSnapshotAndNeedOne) {
  History history;
  GameObject& water = history.bare.engine.createObject("Water");
  std::array<WaterPair, 9> pairs{};
  pairs[0] = {water.ref(), true};
  history.undo->PopStack(pairs);
  history.undo->MultiplePlayer(2, true, true, true);
  EXPECT_EQ(history.undo->stackSize, 0);
  EXPECT_TRUE(history.undo->snapshots().empty());

  history.saveBoxAt(1);
  history.saveBoxAt(2);
  history.undo->PopStack(pairs);
  // The third argument ends up in noChange1, which was false when both snapshots were saved, so a
  // true value can only come from this amendment.
  history.undo->MultiplePlayer(0, false, true, false);
  const std::vector<objectValues> held = history.undo->snapshots();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].waterOne.get(), &water);
  EXPECT_TRUE(held[0].childOne);
  EXPECT_TRUE(held[0].waterTwo.isNone());
  EXPECT_TRUE(held[0].noChange1);
  EXPECT_EQ(held[0].boxPosition.x, 2.0f) << "the rest of the snapshot is kept";
  EXPECT_TRUE(held[1].waterOne.isNone());
  EXPECT_FALSE(held[1].noChange1);
  EXPECT_EQ(history.undo->stackSize, 2);
}

TEST(History, TheDepthComesFromTheStackItself) {
  History history;
  history.saveBoxAt(1);
  history.undo->stackSize = 7;  // as left by a restore of an object no list names
  history.saveBoxAt(2);
  // The save recounts the stack and gets 2; counting up from the stale value would give 8.
  EXPECT_EQ(history.undo->stackSize, 2);
  EXPECT_EQ(history.undo->snapshots().size(), 2u);
}

// Three figures; figure 1 pushes box a beside the exit and leaves, then figure 2 leaves after it.
constexpr const char* kTwoOutAfterOnePush =
    "######\n"
    "#.E..#\n"
    "#1a..#\n"
    "#2...#\n"
    "#3...#\n"
    "######\n";

// R pushes the box and saves the only snapshot, U takes figure 1 out, RUU takes figure 2 out, and
// Z undoes. Both departures amended that one snapshot, so a single Z has to bring two figures back
// and return count from 2 to 0.
TEST(Restore, AfterTwoDeparturesAmendedOneSnapshotTheCountIsTheFiguresOffTheBoard) {
  testing_support::Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(18, kTwoOutAfterOnePush));
  app::SolutionReplay replay(play.game(), 18);
  const auto onBoard = [&] {
    int figures = 0;
    for (int k = 1; k <= 3; ++k) figures += play.figure(k)->activeSelf();
    return figures;
  };
  for (char move : std::string("RURUUZ")) ASSERT_TRUE(replay.play(move)) << replay.problem();
  ASSERT_EQ(onBoard(), 3) << "the undo brought both back";
  EXPECT_EQ(play.level()->count, 0);
  EXPECT_FALSE(play.level()->noChange);
  EXPECT_FALSE(play.level()->noChange1);
  // Figure 2 leaves again, then figure 3: the change button stays while two are on the board,
  // and the level is not won while one is.
  for (char move : std::string("RRUULRRUUUL")) {
    // RRUUL leads figure 2 around the box to the exit, and RRUUUL does the same for figure 3.
    // Checking after each move shows count going 0, 1, 2 and the button disappearing exactly when
    // the second departure leaves one figure.
    ASSERT_TRUE(replay.play(move)) << move << ": " << replay.problem();
    const testing_support::json state = play.dump();
    EXPECT_EQ(state["buttons"]["change"]["shown"], onBoard() >= 2) << "after " << move;
    EXPECT_FALSE(state["panels"]["WinScreen"]) << "after " << move;
    EXPECT_EQ(play.level()->count, 3 - onBoard()) << "after " << move;
  }
  EXPECT_EQ(onBoard(), 1);
  EXPECT_TRUE(play.figure(1)->activeSelf());
  EXPECT_TRUE(play.dump()["panels"]["Controls1"]) << "control passed to the last figure";
}

}  // namespace
}  // namespace game
