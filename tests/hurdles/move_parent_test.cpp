// Pushes against hurdle faces played headless: the turn in two halves, the carry, the undo
// record and its restore, water under the arms, and the pushes that are not pushes.
#include "hurdles/move_parent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/solution_replay.h"
#include "hurdle_board.h"
#include "engine/physics.h"
#include "player/move.h"

namespace game {
namespace {

using hurdle_testing::Board;
using hurdle_testing::faceOf;
using hurdle_testing::hurdleRoot;
using hurdle_testing::snapshotCount;
using nlohmann::json;
using platform::Vec3;
using testing_support::Playthrough;

// Initialisers follow the member order that flagsOf uses: down, left, up, right. So the second
// value true means left and the fourth means right; a reordered struct would silently change both
// constants.
const hurdlesBool kLeft{false, true, false, false}, kRight{false, false, false, true};

hurdlesBool flagsOf(const MoveParent* face) {
  return {face->downMove, face->leftMove, face->upMove, face->rightMove};
}

// Every face of the hurdle has the flags of orientation `orientation`.
void expectOrientation(platform::GameObject* root, int orientation) {
  // Entry k of the expected array belongs to the face tagged kTags[k]. Faces the shape lacks are
  // skipped, so a one-armed hurdle is checked on faces one and two alone. Angles are not looked at
  // here, so callers that care about the turn test the rotation as well.
  const auto expected = faceFlagsForOrientation(orientation);
  static const char* kTags[8] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  for (int k = 0; k < 8; ++k) {
    if (const MoveParent* face = faceOf(root, kTags[k])) {
      EXPECT_EQ(flagsOf(face), expected[static_cast<std::size_t>(k)]) << kTags[k];
    }
  }
}

// The cell has to match the tile's position exactly, z included. The result is null when no water
// lies there, and callers use it without a check, so they must draw the '~' on the board first.
platform::BoxCollider2D* waterAt(Playthrough& play, Vec3 cell) {
  for (platform::GameObject* object : play.engine().objects()) {
    if (object->tag() == "Water" && object->position() == cell) {
      return object->getComponent<platform::BoxCollider2D>();
    }
  }
  return nullptr;
}

// A one-armed hurdle with its pivot at (2, 3) and its arm at (3, 3); the figure stands above the
// arm at (3, 4), ready to push face one down.
Board oneArmAtOrientationOne() {
  Board board(7, 7);
  board.hurdle(2, 3, {0});
  board.set(3, 4, '1');
  board.set(5, 1, 'E');
  return board;
}

// The same with all four arms round the pivot at (2, 3).
Board fourArmsAtOrientationOne() {
  // The arms lie at (3, 3), (2, 2), (1, 3) and (2, 4). When face one is pushed down the hurdle
  // turns clockwise and the arm from (2, 4) swings into (3, 3), so a figure carried just one cell
  // would stand inside it. That is what makes this the double-carry board.
  Board board(7, 7);
  board.hurdle(2, 3, {0, 1, 2, 3});
  board.set(3, 4, '1');
  board.set(5, 1, 'E');
  return board;
}

TEST(HurdleTurn, PushingFaceOneOfAClearOneArmedHurdleRecordsTurnsInTwoHalvesAndCarriesOneCell) {
  Playthrough play;
  play.startLevel(3, oneArmAtOrientationOne().text());
  platform::GameObject* root = hurdleRoot(play);
  play.run("key down\nframes 1");

  const json state = play.dump();
  // An ASSERT, because the next line indexes the first snapshot.
  ASSERT_EQ(state["undo"]["snapshots"].size(), 1u);
  const json& snapshot = state["undo"]["snapshots"][0];
  EXPECT_EQ(snapshot["gameObject"], "Hurdle1");
  EXPECT_EQ(snapshot["hurdleRotation"], 0.0) << "recorded before the turn";
  EXPECT_TRUE(snapshot["one"]["downMove"]) << "orientation index 1";
  EXPECT_TRUE(snapshot["two"]["upMove"]);
  // The record holds the cell the figure pushed from, (3, 4), although its destination is already
  // (3, 3) when the dump is taken.
  EXPECT_EQ(snapshot["playerPosition1"], json::array({3.0, 4.0, 0.0}));
  EXPECT_EQ(snapshot["boxPosition"], json::array({0.0, 0.0, 0.0}));
  const json& log = state["log"];
  EXPECT_NE(std::find(log.begin(), log.end(), "Single"), log.end());

  EXPECT_FLOAT_EQ(root->rotation(), -45.0f) << "the first half at once";
  EXPECT_EQ(play.move(1).destination, (Vec3{3, 3}));
  EXPECT_EQ(play.move(1).speed, 15.0f);
  EXPECT_EQ(play.level()->countStep, 1);
  // The flags of the new orientation are there at once; the second half follows 0.1 s later.
  EXPECT_EQ(flagsOf(faceOf(root, "one")), kLeft);
  EXPECT_EQ(flagsOf(faceOf(root, "two")), kRight);
  // Together with the push's own frame this makes six frames, still at the half-way angle; the
  // seventh brings the second half. Other tests here rely on that count when they stop inside a
  // turn or wait for its end.
  play.frames(5);
  EXPECT_FLOAT_EQ(root->rotation(), -45.0f);
  play.frames(1);
  EXPECT_FLOAT_EQ(root->rotation(), -90.0f) << "0.1 s after the push";
  play.frames(10);
  EXPECT_FLOAT_EQ(root->rotation(), -90.0f) << "no snapping or smoothing follows";
  EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 3}));
  EXPECT_EQ(play.move(1).speed, 4.0f) << "walking speed again on arrival";
  EXPECT_EQ(snapshotCount(play), 1);

  // The arm now points down from the pivot and faces one and two lie beside it.
  EXPECT_EQ(faceOf(root, "one")->gameObject().position(), (Vec3{2, 2}));
  const json hurdle = play.dump()["hurdles"][0];
  EXPECT_EQ(hurdle["name"], "Hurdle1");
  EXPECT_EQ(hurdle["position"], json::array({2.0, 3.0, 0.0}));
  EXPECT_EQ(hurdle["shape"], "oneSided");
  EXPECT_EQ(hurdle["rotation"], -90.0);
  ASSERT_EQ(hurdle["faces"].size(), 2u);
  EXPECT_EQ(hurdle["faces"][0], json({{"tag", "one"},
                                      {"orientation", "leftMove"},
                                      {"onWater", false},
                                      {"doubleJumpCheck", false}}));
  EXPECT_EQ(hurdle["faces"][1]["orientation"], "rightMove");
}

TEST(HurdleTurn, TheSamePushOnAFourArmedHurdleCarriesTheFigureTwoCells) {
  Playthrough play;
  play.startLevel(3, fourArmsAtOrientationOne().text());
  play.run("key down\nframes 1");
  // From (3, 4) the figure goes two cells down, past (3, 3), which another arm fills after the
  // turn. The two cells still count as one step.
  EXPECT_EQ(play.move(1).destination, (Vec3{3, 2}));
  EXPECT_EQ(play.level()->countStep, 1);
  play.frames(12);
  EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 2}));
  EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -90.0f);
  expectOrientation(hurdleRoot(play), 2);
}

TEST(HurdleTurn, AFigurePushingRightWithADoubleCarryIsSentTwoCellsOnAtCarryingSpeed) {
  // Four arms round (4, 5): the figure at (3, 4) pushes face four of the arm below the pivot.
  Board board(9, 9);
  // The arms are at (5, 5), (4, 4), (3, 5) and (4, 6). Pushing (4, 4) to the right turns them
  // counter-clockwise: the lower arm goes to (5, 5) and the left arm drops into (4, 4), so the
  // figure has to end beyond it at (5, 4).
  board.hurdle(4, 5, {0, 1, 2, 3});
  board.set(3, 4, '1');
  board.set(7, 1, 'E');
  Playthrough play;
  play.startLevel(3, board.text());
  play.run("key right\nframes 1");
  EXPECT_EQ(play.move(1).destination, (Vec3{5, 4, 0}));
  EXPECT_EQ(play.level()->countStep, 1) << "one step, not two";
  EXPECT_EQ(play.move(1).speed, 15.0f);
  EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 45.0f) << "face four turns counter-clockwise";
  const json log = play.dump()["log"];
  EXPECT_NE(std::find(log.begin(), log.end(), "Double"), log.end());
}

// With one arm the figure would stop at (3, 3), yet the landing cell (3, 2) beyond it is probed
// too. Each case puts something there and expects a refusal that leaves angle, figure, step count
// and undo record as they were.
TEST(HurdleTurn, ThingsInTheLandingCellRefuseEvenASingleCarry) {
  struct Case {
    const char* what;
    char landing;
    int level;
  };
  const Case cases[] = {{"a box", 'a', 3},
                        {"the exit", 'E', 3},
                        {"another figure", '2', 5},
                        {"another hurdle's arm", '-', 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = oneArmAtOrientationOne();
    board.set(3, 2, c.landing);
    // The second pivot is one row lower than the first, so it comes later in reading order and
    // hurdleRoot(play) still finds the hurdle being pushed.
    if (c.landing == '-') board.set(4, 2, '+');  // a second hurdle whose arm lies there
    // The exit is moved, not added, so the board keeps a single 'E'.
    if (c.landing == 'E') board.set(5, 1, '.');
    if (c.landing == '2') board.set(1, 1, '.');
    Playthrough play;
    play.startLevel(c.level, board.text());
    // The press names player 1 because one case has a second figure. The twelve further frames are
    // more than a whole turn takes, so a late second half or carry would show up in the checks.
    play.run("press player1.down\nframes 1\nrelease player1.down\nframes 12");
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 0.0f);
    EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 4}));
    EXPECT_EQ(play.level()->countStep, 0);
    EXPECT_EQ(snapshotCount(play), 0);
  }
}

// The arm at (3, 3) can be pushed from its sides. The cells tried here touch its end or the pivot
// instead, and the hurdle has to act as a plain obstacle: no turn, no step and no undo record.
TEST(HurdleTurn, WalkingIntoAnArmsTipOrThePivotIsBlockedAndIsNoPush) {
  struct Case {
    const char* what;
    int x, y;
    const char* key;
  };
  const Case cases[] = {{"the tip, end-on", 4, 3, "left"},
                        {"the pivot from above", 2, 4, "down"},
                        {"the pivot from below", 2, 2, "up"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board(7, 7);
    board.hurdle(2, 3, {0});
    board.set(c.x, c.y, '1');
    board.set(5, 1, 'E');
    Playthrough play;
    play.startLevel(3, board.text());
    play.run(std::string("key ") + c.key + "\nframes 12");
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 0.0f);
    EXPECT_EQ(play.figure(1)->position(), (Vec3{static_cast<float>(c.x), static_cast<float>(c.y)}));
    EXPECT_EQ(play.level()->countStep, 0);
    EXPECT_EQ(snapshotCount(play), 0);
  }
}

// The figure's flags one to eight tell a face which push is being delivered, as pushFaceFive below
// shows by setting one before CheckNext. They have to be clear again by the end of the frame, even
// when the push was taken.
TEST(HurdleTurn, APushLeavesEveryFaceFlagOfTheFigureClear) {
  Playthrough play;
  play.startLevel(3, oneArmAtOrientationOne().text());
  play.run("key down\nframes 1");
  const Move& move = play.move(1);
  for (bool flag :
       {move.one, move.two, move.three, move.four, move.five, move.six, move.seven, move.eight}) {
    EXPECT_FALSE(flag);
  }
}

TEST(HurdleTurn, AFaceWithoutAnOrientationFlagIgnoresPushes) {
  Playthrough play;
  play.startLevel(3, oneArmAtOrientationOne().text());
  MoveParent* one = faceOf(hurdleRoot(play), "one");
  // At orientation index 1 face one answers to downMove, so clearing it leaves the downward push
  // with no matching flag. The figure still walks against the arm, but nothing is turned, recorded
  // or counted.
  one->downMove = false;
  play.run("key down\nframes 12");
  EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 0.0f);
  EXPECT_EQ(snapshotCount(play), 0);
  EXPECT_EQ(play.level()->countStep, 0);
}

TEST(HurdleTurn, APushWhileTheHurdleIsBetweenItsHalvesIsRefusedAndLeavesNoTrace) {
  // A straight bar across (2, 3) .. (4, 3): figure 1 above its right arm pushes face one down,
  // figure 2 below its left arm pushes face five up; both turn it clockwise.
  Board board(7, 7);
  board.hurdle(3, 3, {0, 2});
  board.set(4, 4, '1');
  board.set(2, 2, '2');
  board.set(5, 1, 'E');
  // Figure 2's push, delivered as its move probe delivers it.
  const auto pushFaceFive = [](Playthrough& play) {
    // The direction and the face flag are both set before the call and cleared by hand after it,
    // since this push does not come from the figure's own movement. Left set, they could be taken
    // for another push in the frames that follow.
    Move& second = play.move(2);
    second.uP = true;
    second.five = true;
    faceOf(hurdleRoot(play), "five")->CheckNext(*play.figure(2));
    second.five = false;
    second.uP = false;
  };
  {
    // This block is the control: it proves that the hand-made push works on an idle hurdle, so the
    // refusal in the next block comes from the turn under way and not from a badly built push.
    SCOPED_TRACE("no turn under way: the push is taken");
    Playthrough play;
    play.startLevel(5, board.text());
    pushFaceFive(play);
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -45.0f);
    EXPECT_EQ(snapshotCount(play), 1);
    EXPECT_EQ(play.move(2).destination, (Vec3{2, 3}));
  }
  {
    SCOPED_TRACE("between the halves of figure 1's turn: refused");
    Playthrough play;
    play.startLevel(5, board.text());
    // Three frames in all, so the hurdle is still at -45 degrees when figure 2 pushes. The four
    // frames run further down make seven, the frame in which the second half arrives.
    play.run("press player1.down\nframes 1\nrelease player1.down\nframes 2");
    ASSERT_FLOAT_EQ(hurdleRoot(play)->rotation(), -45.0f);
    ASSERT_EQ(snapshotCount(play), 1);
    pushFaceFive(play);
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -45.0f);
    EXPECT_EQ(snapshotCount(play), 1);
    EXPECT_EQ(play.level()->countStep, 1);
    // The refused push leaves figure 2 bound for its own cell, where the accepted one sent it to
    // (2, 3).
    EXPECT_EQ(play.move(2).destination, (Vec3{2, 2}));
    play.frames(4);
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -90.0f) << "figure 1's turn ends as it began";
    expectOrientation(hurdleRoot(play), 2);
  }
}

// --- Water ---

TEST(HurdleWater, TheLandingCellAndTheSweptCellsDecideTogetherWithTheCarry) {
  enum Ground { Floor, OpenWater, CoveredWater };
  struct Case {
    bool fourArms;  // double carry; else one arm and a single carry
    Ground landing, swept;
    bool turns, doubleJumpCheck;
  };
  const Case cases[] = {
      {false, Floor, Floor, true, false},         {false, Floor, OpenWater, true, false},
      {false, Floor, CoveredWater, false, false}, {false, OpenWater, Floor, true, true},
      {false, OpenWater, OpenWater, true, true},  {false, OpenWater, CoveredWater, true, true},
      {true, Floor, OpenWater, true, false},      {true, Floor, CoveredWater, false, false},
      {true, OpenWater, Floor, false, true},      {true, OpenWater, CoveredWater, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fourArms ? "four arms" : "one arm") + ", landing " +
                 std::to_string(c.landing) + ", swept " + std::to_string(c.swept));
    Board board = c.fourArms ? fourArmsAtOrientationOne() : oneArmAtOrientationOne();
    // One arm sweeps into (2, 2); with four arms the arm below the pivot sweeps (1, 2).
    const Vec3 swept = c.fourArms ? Vec3{1, 2} : Vec3{2, 2};
    // Both boards share the landing cell (3, 2); the swept cell alone depends on the shape.
    if (c.landing != Floor) board.set(3, 2, '~');
    if (c.swept != Floor) board.set(static_cast<int>(swept.x), static_cast<int>(swept.y), '~');
    Playthrough play;
    play.startLevel(3, board.text());
    // A water tile counts as covered when its collider is a trigger. The tile exists once the
    // level has started, so the flag is set here, directly, without laying an arm on it.
    if (c.swept == CoveredWater) waterAt(play, swept)->setTrigger(true);
    play.run("key down\nframes 1");
    platform::GameObject* root = hurdleRoot(play);
    EXPECT_FLOAT_EQ(root->rotation(), c.turns ? -45.0f : 0.0f);
    EXPECT_EQ(snapshotCount(play), c.turns ? 1 : 0);
    EXPECT_EQ(faceOf(root, "one")->doubleJumpCheck, c.doubleJumpCheck);
    const Vec3 carried = c.fourArms ? Vec3{3, 2} : Vec3{3, 3};
    // A refused push leaves the destination at the figure's own cell (3, 4).
    EXPECT_EQ(play.move(1).destination, (c.turns ? carried : Vec3{3, 4}));
  }
}

// A one-armed hurdle whose arm comes to rest on open water: pivot (3, 3), arm (4, 3), and water
// at (3, 2) where the arm ends when face one is pushed down.
struct ArmOnWater {
  Playthrough play;
  platform::GameObject* root = nullptr;
  ArmOnWater() {
    Board board(8, 7);
    board.hurdle(3, 3, {0});
    board.set(4, 4, '1');
    board.set(3, 2, '~');
    board.set(6, 1, 'E');
    play.startLevel(3, board.text());
    root = hurdleRoot(play);
    // Fifteen frames cover the whole turn, the carry to (4, 3) and the physics steps that mark the
    // tile as covered. Tests built on this start with one step counted and one snapshot recorded.
    play.run("key down\nframes 15");
  }
  platform::BoxCollider2D* water() { return waterAt(play, {3, 2}); }
};

TEST(HurdleWater, AnArmComingToRestOnOpenWaterCoversIt) {
  ArmOnWater level;
  EXPECT_FLOAT_EQ(level.root->rotation(), -90.0f);
  EXPECT_EQ(level.play.figure(1)->position(), (Vec3{4, 3}));
  EXPECT_TRUE(level.water()->isTrigger());
  // Faces one and two belong to the same arm, so both touch the tile and each keeps its own
  // onWater flag.
  EXPECT_TRUE(faceOf(level.root, "one")->onWater);
  EXPECT_TRUE(faceOf(level.root, "two")->onWater);
  EXPECT_TRUE(level.play.dump()["hurdles"][0]["faces"][1]["onWater"]);
}

TEST(HurdleWater, AFaceOnWaterRefusesEveryPushWhateverTheSweepSays) {
  // The fixture leaves the figure at (4, 3). Walking down to (4, 2) puts it right of the arm at
  // (3, 2), and that walk is the second of the two steps counted at the end; the refused push adds
  // none.
  ArmOnWater level;
  // Down beside the arm, then left against face one: its cells (2, 2) and (2, 3) are clear.
  level.play.run("key down\nframes 16");
  ASSERT_EQ(level.play.figure(1)->position(), (Vec3{4, 2}));
  MoveParent* one = faceOf(level.root, "one");
  // Set to true beforehand so that the change is visible: finding it false afterwards shows that
  // the sweep rule ran and reset it, even though the push was then refused because of onWater.
  one->doubleJumpCheck = true;
  level.play.run("key left\nframes 16");
  EXPECT_FLOAT_EQ(level.root->rotation(), -90.0f);
  EXPECT_EQ(snapshotCount(level.play), 1);
  EXPECT_EQ(level.play.level()->countStep, 2);
  EXPECT_EQ(level.play.figure(1)->position(), (Vec3{4, 2}));
  EXPECT_FALSE(one->doubleJumpCheck) << "the sweep rule ran before the refusal";
}

TEST(HurdleWater, ATileUnderTwoFacesOpensOnOneFacesExitAndIsCoveredAgainByTheOthersStay) {
  ArmOnWater level;
  MoveParent* one = faceOf(level.root, "one");
  MoveParent* two = faceOf(level.root, "two");
  ASSERT_TRUE(level.water()->isTrigger());
  // Face two stops touching the tile; face one still lies on it.
  two->gameObject().getComponent<platform::BoxCollider2D>()->setEnabled(false);
  EXPECT_FALSE(level.water()->isTrigger());
  EXPECT_FALSE(two->onWater);
  EXPECT_TRUE(one->onWater);
  level.play.frames(1);
  EXPECT_TRUE(level.water()->isTrigger());
  EXPECT_TRUE(one->onWater);
}

TEST(HurdleWater, TheStartOfAContactAloneDoesNotCoverTheWater) {
  Board board(8, 7);
  board.hurdle(3, 3, {0});
  board.set(4, 4, '1');
  board.set(3, 2, '~');
  board.set(6, 1, 'E');
  Playthrough play;
  play.startLevel(3, board.text());
  platform::BoxCollider2D* water = waterAt(play, {3, 2});
  // The collider is looked up by tag at each call, and its overlap with the tile is tested at the
  // hurdle's current pose.
  const auto colliderOf = [&](const char* tag) {
    return faceOf(hurdleRoot(play), tag)->gameObject().getComponent<platform::BoxCollider2D>();
  };
  play.run("key down\nframes 1");
  // Frame by frame, until an arm's face first lies over the tile at a physics step.
  bool met = false;
  for (int frame = 0; frame < 20 && !met; ++frame) {
    // The overlap is tested before the frame runs, so when it is first found, the frame that
    // follows holds the start of the contact. The tile must stay open through that one and be
    // covered by the next.
    met = platform::Physics::overlaps(*colliderOf("one"), *water) ||
          platform::Physics::overlaps(*colliderOf("two"), *water);
    play.frames(1);
    if (!met) continue;
    EXPECT_FALSE(water->isTrigger()) << "the contact has only begun";
    EXPECT_FALSE(faceOf(hurdleRoot(play), "one")->onWater);
    play.frames(1);
    EXPECT_TRUE(water->isTrigger()) << "the contact goes on";
  }
  // Without this check the test would pass with nothing tested if no face reached the tile within
  // twenty frames.
  EXPECT_TRUE(met);
}

TEST(HurdleWater, ABoxOverWaterInAProbedCellRefusesTheTurn) {
  struct Case {
    const char* name;
    const char* map;
    const char* moves;  // the last one pushes the arm
  };
  // In the first map R pushes the two-cell box to (4, 2) and (5, 2), half over water; UURRR brings
  // the figure to (6, 4), and D pushes the arm at (6, 3), which would come to rest at (5, 2). In
  // the second, R moves the upright box to (6, 2) and (6, 3), LUUURR leads round to (6, 5), and D
  // pushes the arm at (6, 4) with the box in the landing cell (6, 3).
  const Case cases[] = {
      {"the box half over water where the arm comes to rest, open water in the landing cell",
       "#########\n"
       "#.......#\n"
       "#....+-.#\n"
       "#.1aa~~.#\n"
       "#......E#\n"
       "#########\n",
       "RUURRRD"},
      {"the box half over water in the landing cell, the arm's own way clear",
       "##########\n"
       "#........#\n"
       "#........#\n"
       "#....+-..#\n"
       "#....a~..#\n"
       "#...1a...#\n"
       "#.......E#\n"
       "##########\n",
       "RLUUURRD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playthrough play;
    ASSERT_FALSE(play.game().levels().loadText(3, c.map));
    app::SolutionReplay replay(play.game(), 3);
    const std::string moves = c.moves;
    // Plays all moves but the last, each of which has to succeed, so that the box and figure are
    // in place before the push under test.
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
      ASSERT_TRUE(replay.play(moves[i])) << replay.problem();
    }
    const int steps = play.level()->countStep;
    EXPECT_FALSE(replay.play(moves.back())) << "the arm would come to rest inside the box";
    // The hurdle still reports orientation index 1, so no turn was made.
    EXPECT_EQ(replay.observe().hurdles, std::vector<int>{1});
    EXPECT_EQ(play.level()->countStep, steps);
    EXPECT_EQ(snapshotCount(play), 1) << "only the box's push is recorded";
  }
}

// --- Undo ---

TEST(HurdleUndo, UndoAfterATurnPutsBackTheAngleTheFlagsAndTheFigure) {
  for (bool fourArms : {false, true}) {
    SCOPED_TRACE(fourArms ? "four arms" : "one arm");
    Playthrough play;
    play.startLevel(3, (fourArms ? fourArmsAtOrientationOne() : oneArmAtOrientationOne()).text());
    // Twenty frames let the turn and the carry finish, so this is an undo from rest; undoing in
    // the middle of a turn is tested separately below.
    play.run("key down\nframes 20");
    ASSERT_FLOAT_EQ(hurdleRoot(play)->rotation(), -90.0f);
    play.run("click undo\nframes 2");
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 0.0f);
    expectOrientation(hurdleRoot(play), 1);
    EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 4}));
    EXPECT_EQ(play.move(1).destination, (Vec3{3, 4}));
    EXPECT_EQ(play.dump()["figures"][0]["Direction"], 4);
    EXPECT_EQ(play.dump()["undo"]["stackSize"], 0);
    EXPECT_EQ(play.level()->countStep, 1) << "undo does not take back the step";
    // The restored hurdle takes the same push again.
    play.run("key down\nframes 20");
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -90.0f);
  }
}

TEST(HurdleUndo, ThreeTurnsAndThreeUndosReturnTheHurdleToItsStart) {
  // One arm round (3, 3), first pointing right; the figure walks round it, turning it clockwise
  // from right to down, left and up.
  Board board(7, 7);
  board.hurdle(3, 3, {0});
  board.set(4, 4, '1');
  board.set(5, 1, 'E');
  Playthrough play;
  play.startLevel(3, board.text());
  platform::GameObject* root = hurdleRoot(play);
  // Each clockwise turn takes another 90 degrees off, so the angles run on to -270 and are
  // compared without wrapping, unlike angleOf, which gives 180 and 90 for the last two
  // orientations.
  const float angles[4] = {0.0f, -90.0f, -180.0f, -270.0f};
  // Three of the five keys are pushes and two are walks: push to (4, 3), walk to (4, 2), push to
  // (3, 2), walk to (2, 2), push to (2, 3). The undo stack therefore holds three entries.
  for (const char* key : {"down", "down", "left", "left", "up"}) {
    play.run(std::string("key ") + key + "\nframes 16");
  }
  ASSERT_FLOAT_EQ(root->rotation(), angles[3]);
  expectOrientation(root, 4);
  ASSERT_EQ(play.figure(1)->position(), (Vec3{2, 3}));
  ASSERT_EQ(play.dump()["undo"]["stackSize"], 3);
  // Undo returns the figure to where it pushed from, not to its previous cell. The second undo,
  // for example, takes it from (2, 2) straight to (4, 2), passing over the walk in between.
  const Vec3 pushedFrom[3] = {{4, 4}, {4, 2}, {2, 2}};
  for (int turn = 2; turn >= 0; --turn) {
    play.run("click undo\nframes 2");
    EXPECT_FLOAT_EQ(root->rotation(), angles[turn]);
    expectOrientation(root, turn + 1);
    EXPECT_EQ(play.figure(1)->position(), pushedFrom[turn]);
  }
  EXPECT_EQ(play.dump()["undo"]["stackSize"], 0);
}

TEST(HurdleUndo, AnUndoBetweenTheHalvesOfATurnLeavesTheHurdleAtItsRecordedAngle) {
  Playthrough play;
  play.startLevel(3, oneArmAtOrientationOne().text());
  play.run("key down\nframes 2");
  ASSERT_FLOAT_EQ(hurdleRoot(play)->rotation(), -45.0f);
  // The twenty frames run far past the moment when the second half was due. Were it still pending
  // after the undo, it would turn the restored hurdle away from 0.
  play.run("click undo\nframes 20");
  EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 0.0f);
  expectOrientation(hurdleRoot(play), 1);
  // And it takes pushes again.
  play.run("key down\nframes 20");
  EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -90.0f);
}

// --- Level data that breaks the rules ---

TEST(HurdleTurn, WithoutAShapeFlagNothingIsProbedAndFaceFourTurnsNothingButStillRecords) {
  {
    SCOPED_TRACE("face one: no probes, a single carry");
    Board board = oneArmAtOrientationOne();
    // The wall fills the landing cell (3, 2). With oneSided cleared on the faces no cell is
    // probed, so the turn goes ahead in spite of it, with the single carry to (3, 3).
    board.set(3, 2, '#');
    Playthrough play;
    play.startLevel(3, board.text());
    for (platform::GameObject* child : hurdleRoot(play)->children()) {
      if (auto* face = child->getComponent<MoveParent>()) face->oneSided = false;
    }
    play.run("key down\nframes 1");
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), -45.0f);
    EXPECT_EQ(play.move(1).destination, (Vec3{3, 3}));
  }
  {
    SCOPED_TRACE("face four of an L: recorded and flagged, not turned");
    // An L round (2, 3) with arms right and down; the figure left of the lower arm pushes
    // face four right.
    Board board(7, 7);
    board.hurdle(2, 3, {0, 1});
    board.set(1, 2, '1');
    board.set(5, 1, 'E');
    Playthrough play;
    play.startLevel(3, board.text());
    for (platform::GameObject* child : hurdleRoot(play)->children()) {
      if (auto* face = child->getComponent<MoveParent>()) face->twoSidedL = false;
    }
    play.run("key right\nframes 12");
    EXPECT_FLOAT_EQ(hurdleRoot(play)->rotation(), 0.0f);
    EXPECT_EQ(snapshotCount(play), 1);
    // One counter-clockwise step from index 1 is index 4. The flags have moved on to it and a
    // snapshot was taken, while the root's angle, the figure and the step count are unchanged.
    expectOrientation(hurdleRoot(play), 4);
    EXPECT_EQ(play.figure(1)->position(), (Vec3{1, 2}));
    EXPECT_EQ(play.level()->countStep, 0);
  }
}

}  // namespace
}  // namespace game
