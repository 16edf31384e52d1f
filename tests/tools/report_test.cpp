// The level report on small boards drawn inline, whose figures can be counted by hand: dead
// ends, the least walking of the shortest solutions, and which pieces a level needs.
#include "solver/report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/inline_level.h"

namespace solver {
namespace {

game::LevelDefinition parsed(const std::string& text, int number = 0) {
  return testing_support::inlineLevel(text, number);
}

struct ReportCase {
  const char* what;
  const char* board;
  int par;
  std::size_t reachable;  // 0: not counted by hand
  std::size_t deadEnds;
  int plainSteps;
  std::vector<std::string> unneeded;
};

TEST(LevelReport, CountsDeadEndsWalkingAndNeededPieces) {
  const ReportCase cases[] = {
      // The box can only go down into the water: 13 states (the figure's 4 cells with the box
      // up, then 9 with it sunk), none lost.
      {"a box that can only go into the water cannot be lost",
       "#####\n#...#\n#.a##\n#1~E#\n#####\n",
       6,
       13,
       0,
       5,
       {}},
      // The box sinks only pushed down the middle column; pushed to a side or into the top row
      // it can never come back to it. 7 such box cells times the 8 cells left to the figure
      // are the 56 dead ends; alive are the box in (2,3) or (2,2) with 8 figure cells each,
      // and the sunk box with 10 figure cells and the figure gone: 83 states.
      {"a box pushed to the side of the room loses the level",
       "#####\n#1..#\n#.a.#\n#...#\n##~##\n##E##\n",
       5,
       83,
       56,
       3,
       {}},
      // Walking along the lower row or pushing the box along the upper one take six steps
      // either way; the least walking pushes it three times, then steps down, on and out.
      {"the walking share is the least over shortest solutions, and a box off the way is not "
       "needed",
       "#######\n#1a...#\n#.....E\n#######\n",
       6,
       50,
       0,
       3,
       {"box a"}},
      {"a turnstile that carries the figure through its door is needed",
       "#####\n#..1#\n#.+-#\n#...#\n###E#\n",
       3,
       32,
       0,
       2,
       {}},
      {"a turnstile beside the way is not needed, though it turns",
       "#######\n#1...E#\n#.....#\n#..+-.#\n#.....#\n#######\n",
       4,
       0,
       0,
       4,
       {"turnstile 1"}},
      {"a box that never moves is a wall already, neither needed nor unneeded",
       "#######\n#1....#\n#.aaaa#\n#..~..#\n#..E..#\n#######\n",
       5,
       11,
       0,
       5,
       {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelReport report = reportLevel(parsed(c.board));
    ASSERT_TRUE(report.solved);
    EXPECT_EQ(report.par, c.par);
    if (c.reachable != 0) {
      EXPECT_EQ(report.reachableStates, c.reachable);
    }
    EXPECT_EQ(report.deadEndStates, c.deadEnds);
    EXPECT_EQ(report.plainSteps, c.plainSteps);
    EXPECT_EQ(report.unneeded(), c.unneeded);
    // The least walking solution is a real one: it finishes the level in par with that many
    // plain steps.
    const BoardModel model(parsed(c.board));
    const auto moves = movesOf(model, report.leastWalkingText);
    ASSERT_TRUE(moves) << report.leastWalkingText;
    EXPECT_EQ(static_cast<int>(moves->size()), c.par);
    State state = model.start();
    int plain = 0;
    for (const Move& move : *moves) {
      const State next = *model.step(state, move.figure, move.step);
      plain += plainStep(state, next);
      state = next;
    }
    EXPECT_EQ(plain, c.plainSteps);
  }
}

TEST(LevelReport, TheWalkingShareIsNotThatOfAnyShortestSolution) {
  // Both ways along the corridor take six steps; the one walking the lower row is all plain.
  const char* board = "#######\n#1a...#\n#.....E\n#######\n";
  const BoardModel model(parsed(board));
  const auto walked = movesOf(model, "DRRRRR");
  ASSERT_TRUE(walked);
  State state = model.start();
  for (const Move& move : *walked) {
    const State next = *model.step(state, move.figure, move.step);
    EXPECT_TRUE(plainStep(state, next));
    state = next;
  }
  const LevelReport report = reportLevel(parsed(board));
  EXPECT_EQ(report.par, static_cast<int>(walked->size()));
  EXPECT_DOUBLE_EQ(report.walkingShare(), 0.5);
}

TEST(LevelReport, ALevelWithoutSolutionIsAllDeadEnds) {
  // The long box stops half over the water with the exit in front of it: six states, none of
  // which can finish.
  const LevelReport report = reportLevel(parsed("#######\n#1aa~.E\n#######\n"));
  EXPECT_FALSE(report.solved);
  EXPECT_EQ(report.reachableStates, 6u);
  EXPECT_EQ(report.deadEndStates, 6u);
  EXPECT_DOUBLE_EQ(report.deadEndShare(), 1.0);
}

TEST(LevelReport, StatesExploredAreTheSolversAndParIsItsPar) {
  const game::LevelDefinition level = parsed("#####\n#1..#\n#.a.#\n#...#\n##~##\n##E##\n");
  const SearchResult found = solve(BoardModel(level));
  const LevelReport report = reportLevel(level);
  EXPECT_EQ(report.statesExplored, found.statesExplored);
  EXPECT_EQ(report.par, found.par());
  EXPECT_LE(report.statesExplored, report.reachableStates);
}

TEST(LevelReport, FixingAPieceMakesWallsOfItsCellsOnly) {
  const game::LevelDefinition level = parsed("#######\n#1bb..#\n#..|..#\n#.-+..#\n#####E#\n");
  const game::LevelDefinition box = withPieceFixed(level, PieceReport::Kind::Box, 0);
  EXPECT_EQ(box.rows,
            (std::vector<std::string>{"#######", "#1##..#", "#..|..#", "#.-+..#", "#####E#"}));
  EXPECT_TRUE(box.boxes.empty());
  EXPECT_EQ(box.hurdles.size(), 1u);
  const game::LevelDefinition turnstile = withPieceFixed(level, PieceReport::Kind::Turnstile, 0);
  EXPECT_EQ(turnstile.rows,
            (std::vector<std::string>{"#######", "#1bb..#", "#..#..#", "#.##..#", "#####E#"}));
  EXPECT_TRUE(turnstile.hurdles.empty());
}

TEST(LevelReport, TheMachineLineNamesEveryFigureAndTheUnneededPieces) {
  const LevelReport report = reportLevel(parsed("#######\n#1a...#\n#.....E\n#######\n"));
  EXPECT_EQ(
      reportLine("level-07.txt", 7, report),
      "report file=level-07.txt level=7 par=6 states=" + std::to_string(report.statesExplored) +
          " reachable=50 deadends=0 deadshare=0.000 plain=3 walkshare=0.500 unneeded=a "
          "pieces=a:par6\n");
}

}  // namespace
}  // namespace solver
