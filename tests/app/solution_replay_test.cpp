// A stored solution played through the real frame loop: completion with its steps, and a clear
// report naming the level and the move where a solution goes wrong.
#include "app/solution_replay.h"

#include <gtest/gtest.h>

#include "scenes/level_library.h"
#include "support/playthrough.h"

namespace app {
namespace {

using testing_support::headlessOptions;
using testing_support::TempFolder;

class Replay : public ::testing::Test {
 protected:
  // folder_ is declared before game_, so it exists when the options are made from it and is
  // destroyed only after the game. Swapping the two members would break both.
  Replay() : game_(headlessOptions(folder_)) {}

  // Puts a map under the given number. The tests call it before they make a SolutionReplay for
  // that level.
  void level(int number, const std::string& text) {
    const auto error = game_.levels().loadText(number, text);
    ASSERT_FALSE(error) << error->text();
  }

  GameApp& game() { return game_; }

 private:
  TempFolder folder_;
  GameApp game_;
};

// A box to sink in the water on the way to the exit.
constexpr const char* kStone =
    "#######\n"
    "#1a~..#\n"
    "#....E#\n"
    "#######\n";

// The first R pushes the box from column 2 into the water at column 3, where it sinks and can be
// walked over. Three more steps right reach column 5, and D enters the exit below: five steps.
TEST_F(Replay, ASolutionPlayedAsAPlayerWouldCompletesTheLevelWithItsSteps) {
  level(3, kStone);
  SolutionReplay replay(game(), 3);
  const ReplayReport report = replay.playAll("RRRRD");
  EXPECT_TRUE(report.completed) << report.message;
  EXPECT_EQ(report.steps, 5);
  EXPECT_EQ(report.failedMove, -1);
}

// Two steps right are possible, then U runs into the top wall. failedMove counts from 0 and the
// message from 1, so index 2 is move 3.
TEST_F(Replay, AStepThatTheGameRefusesIsReportedWithTheLevelAndTheMove) {
  level(3, kStone);
  SolutionReplay replay(game(), 3);
  const ReplayReport report = replay.playAll("RRUR");
  EXPECT_FALSE(report.completed);
  EXPECT_EQ(report.failedMove, 2);
  EXPECT_EQ(report.message, "level 3, move 3 (U): figure 1 could not take the step");
}

TEST_F(Replay, ASolutionThatStopsShortSaysHowManyFiguresAreOut) {
  level(3, kStone);
  SolutionReplay replay(game(), 3);
  const ReplayReport report = replay.playAll("RRR");
  EXPECT_FALSE(report.completed);
  // No single move failed, so the index is the number of moves played, one past the last of them.
  EXPECT_EQ(report.failedMove, 3);
  EXPECT_EQ(report.message, "level 3: the solution ended with 0 of 1 figures out");
}

// The fifth move already completes the level, so the extra L at index 5 is the one reported.
TEST_F(Replay, MovesAfterTheLevelIsCompleteAreReported) {
  level(3, kStone);
  SolutionReplay replay(game(), 3);
  const ReplayReport report = replay.playAll("RRRRDL");
  EXPECT_FALSE(report.completed);
  EXPECT_EQ(report.failedMove, 5);
  EXPECT_EQ(report.message,
            "level 3, move 6 (L): the level was complete before the solution ended");
}

TEST_F(Replay, UndoPutsTheBoardBackAndTheUndonePushStaysCounted) {
  level(3, kStone);
  SolutionReplay replay(game(), 3);
  const BoardObservation start = replay.observe();
  ASSERT_TRUE(replay.play('R'));  // the box sinks
  ASSERT_TRUE(replay.observe().sunk[0]);
  ASSERT_TRUE(replay.play('Z')) << replay.problem();
  const BoardObservation back = replay.observe();
  EXPECT_FALSE(back.sunk[0]);
  EXPECT_EQ(back.boxes, start.boxes);
  EXPECT_EQ(back.figures, start.figures);
  // The undo restores the board but not the count: the push stays as step 1, and the five moves
  // played from here make 6.
  EXPECT_EQ(back.countStep, 1);
  const ReplayReport report = replay.playAll("RRRRD");
  EXPECT_TRUE(report.completed) << report.message;
  EXPECT_EQ(report.steps, 6);
}

// Passing control costs no step. Figure 2 takes one step and figure 1 four to the exit, then
// figure 2 needs U and three steps right: nine in all.
TEST_F(Replay, TheChangeButtonPassesControlAndIsGoneOnceOneFigureIsLeft) {
  level(5,
        "#######\n"
        "#1...E#\n"
        "#2....#\n"
        "#######\n");
  SolutionReplay replay(game(), 5);
  ASSERT_TRUE(replay.play('X')) << replay.problem();
  EXPECT_EQ(replay.observe().steered, 2);
  ASSERT_TRUE(replay.play('R'));
  ASSERT_TRUE(replay.play('X')) << replay.problem();
  EXPECT_EQ(replay.observe().steered, 1);
  for (char move : std::string("RRRR")) ASSERT_TRUE(replay.play(move)) << replay.problem();
  // Figure 1 is out: control passed to figure 2 and the change button is hidden.
  EXPECT_EQ(replay.observe().steered, 2);
  // The refused press changes nothing, so the same replay can still go on and finish.
  EXPECT_FALSE(replay.play('X'));
  EXPECT_EQ(replay.problem(), "the change button cannot be pressed");
  const ReplayReport report = replay.playAll("URRR");
  EXPECT_TRUE(report.completed) << report.message;
  EXPECT_EQ(report.steps, 9);
}

TEST_F(Replay, ALevelThatGoesStraightOnIsSeenCompleteBeforeTheNextOneLoads) {
  level(31, "#####\n#1.E#\n#####\n");
  // Gives level 31 a next level to go on to. The report must still show the two steps of level 31
  // and not the count of the new board.
  level(32, "#####\n#1..E\n#####\n");
  SolutionReplay replay(game(), 31);
  const ReplayReport report = replay.playAll("RR");
  EXPECT_TRUE(report.completed) << report.message;
  EXPECT_EQ(report.steps, 2);
}

}  // namespace
}  // namespace app
