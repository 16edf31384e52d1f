// The solver's search against a brute force that tries every sequence of steps, on small
// boards made at random from a fixed seed.
#include "solver/solver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace solver {
namespace {

std::optional<game::LevelDefinition> parsedOrNothing(const std::string& text) {
  game::LevelParseResult result = game::parseLevel(text, "fixture", 0);
  if (std::holds_alternative<game::LevelError>(result)) return std::nullopt;
  return std::get<game::LevelDefinition>(result);
}

// A board 7 x 5 inside its walls with a figure, an exit, water, walls, boxes of one or two
// cells and now and then a hurdle.
std::string randomBoard(std::mt19937& random) {
  const int width = 7, height = 5;
  std::vector<std::string> rows(height + 2, std::string(width + 2, '#'));
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto free = [&](int x, int y) {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.';
  };
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x)
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
  }
  const auto put = [&](char c) {
    for (int tries = 0; tries < 50; ++tries) {
      const int x = 1 + pick(width), y = 1 + pick(height);
      if (free(x, y)) {
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
        return std::pair{x, y};
      }
    }
    return std::pair{0, 0};
  };
  put('1');
  put('E');
  for (int i = pick(6); i > 0; --i) put('~');
  for (int i = pick(5); i > 0; --i) put('#');
  const char letters[] = "abc";
  for (int b = pick(4); b > 0; --b) {
    const char letter = letters[b - 1];
    const auto [x, y] = put(letter);
    if (x == 0) continue;
    const int shape = pick(3);  // 1x1, 2x1 or 1x2
    const int ox = shape == 1 ? 1 : 0, oy = shape == 2 ? 1 : 0;
    if (shape != 0) {
      if (free(x + ox, y + oy)) {
        rows[static_cast<std::size_t>(y + oy)][static_cast<std::size_t>(x + ox)] = letter;
      } else {
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
      }
    }
  }
  if (pick(3) == 0) {
    const auto [x, y] = put('+');
    if (x != 0) {
      // One arm, or a straight bar, where the cells are free.
      const bool horizontal = pick(2) == 0;
      const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
      if (free(x + dx, y + dy)) {
        rows[static_cast<std::size_t>(y + dy)][static_cast<std::size_t>(x + dx)] =
            horizontal ? '-' : '|';
        if (pick(2) == 0 && free(x - dx, y - dy)) {
          rows[static_cast<std::size_t>(y - dy)][static_cast<std::size_t>(x - dx)] =
              horizontal ? '-' : '|';
        }
      } else {
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
      }
    }
  }
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// The fewest steps of any sequence up to `depth` steps long that finishes the level, trying
// every sequence without remembering states; nothing when none does.
std::optional<int> bruteForce(const BoardModel& model, const State& state, int depth) {
  if (model.solved(state)) return 0;
  if (depth == 0) return std::nullopt;
  std::optional<int> best;
  for (Step step : kSteps) {
    const std::optional<State> next = model.step(state, 0, step);
    if (!next) continue;
    if (const std::optional<int> rest = bruteForce(model, *next, depth - 1)) {
      if (!best || *rest + 1 < *best) best = *rest + 1;
    }
  }
  return best;
}

std::optional<int> shortestByBruteForce(const BoardModel& model, int maxDepth) {
  // Deepening one step at a time: the first depth that finds a solution is the shortest.
  for (int depth = 0; depth <= maxDepth; ++depth) {
    if (bruteForce(model, model.start(), depth)) return depth;
  }
  return std::nullopt;
}

TEST(Solver, FindsTheShortestSolutionThatTryingEverySequenceFinds) {
  std::mt19937 random(20240611);
  constexpr int kMaxDepth = 9;
  int compared = 0, solvedWithin = 0, withPushOrTurn = 0, unsolvable = 0;
  for (int board = 0; board < 1500 && compared < 600; ++board) {
    const std::string text = randomBoard(random);
    const std::optional<game::LevelDefinition> level = parsedOrNothing(text);
    if (!level) continue;
    const BoardModel model(*level);
    const SearchResult found = solve(model);
    ++compared;
    SCOPED_TRACE(text);
    ASSERT_TRUE(found.solved || found.exhausted);
    const std::optional<int> brute = shortestByBruteForce(model, kMaxDepth);
    if (found.solved && found.par() <= kMaxDepth) {
      ASSERT_TRUE(brute);
      EXPECT_EQ(*brute, found.par());
      ++solvedWithin;
      State state = model.start();
      bool moved = false;
      for (const Move& move : found.moves) {
        Outcome outcome{};
        state = *model.step(state, move.figure, move.step, &outcome);
        moved = moved || (outcome != Outcome::Walked && outcome != Outcome::Left);
      }
      EXPECT_TRUE(model.solved(state));
      if (moved) ++withPushOrTurn;
    } else {
      EXPECT_FALSE(brute) << "brute force found " << *brute << " steps";
      if (!found.solved) ++unsolvable;
    }
  }
  // The comparison means something only if many boards were solved, with pushes and turns.
  EXPECT_GE(compared, 600);
  EXPECT_GE(solvedWithin, 400);
  EXPECT_GE(withPushOrTurn, 40);
  EXPECT_GE(unsolvable, 15);
}

TEST(Solver, ReportsALevelWithoutSolutionAsExhausted) {
  const auto level = parsedOrNothing("#######\n#1a#.E#\n#######\n");
  ASSERT_TRUE(level);
  const SearchResult found = solve(BoardModel(*level));
  EXPECT_FALSE(found.solved);
  EXPECT_TRUE(found.exhausted);
  EXPECT_EQ(found.statesExplored, 1u);
}

TEST(Solver, GivesUpAtTheStateLimitWithoutClaimingThereIsNoSolution) {
  const auto level = parsedOrNothing("#########\n#1......#\n#......E#\n#########\n");
  ASSERT_TRUE(level);
  SearchOptions options;
  options.stateLimit = 3;
  const SearchResult found = solve(BoardModel(*level), options);
  EXPECT_FALSE(found.solved);
  EXPECT_FALSE(found.exhausted);
}

TEST(Solver, ChecksWhetherOneFigureCanLeaveWhileTheOthersStandStill) {
  // Figure 2 is shut in behind figure 1; figure 1 can leave on its own.
  const auto level = [] {
    game::LevelParseResult result = game::parseLevel("#####\n#21.E\n#####\n", "fixture", 5);
    return std::get<game::LevelDefinition>(result);
  }();
  const BoardModel model(level);
  SearchOptions first, second;
  first.onlyFigure = 0;
  second.onlyFigure = 1;
  const SearchResult alone1 = solve(model, first), alone2 = solve(model, second);
  EXPECT_TRUE(alone1.solved);
  EXPECT_EQ(alone1.par(), 2);
  EXPECT_FALSE(alone2.solved);
  EXPECT_TRUE(alone2.exhausted);
  const SearchResult together = solve(model);
  ASSERT_TRUE(together.solved);
  EXPECT_EQ(together.par(), 5);
  const std::string text = solutionText(together.moves, 2);
  const auto replayed = movesOf(model, text);
  ASSERT_TRUE(replayed) << text;
  EXPECT_EQ(*replayed, together.moves);
}

TEST(Solver, AmongTheShortestSolutionsPicksOneWithTheFewestChangesOfFigure) {
  // Two figures with a corridor each: the plain search may switch between them at every step;
  // the fewest changes is none, as control passes to figure 2 when figure 1 leaves.
  const auto level = [] {
    game::LevelParseResult result =
        game::parseLevel("########\n#1....E#\n########\n#2....E#\n########\n", "fixture", 5);
    return std::get<game::LevelDefinition>(result);
  }();
  const BoardModel model(level);
  const SearchResult plain = solve(model), fewest = solveWithFewestChanges(model);
  ASSERT_TRUE(plain.solved);
  ASSERT_TRUE(fewest.solved);
  EXPECT_EQ(fewest.par(), plain.par());
  EXPECT_EQ(solutionText(fewest.moves, 2), "RRRRRRRRRR");
  const auto replayed = movesOf(model, solutionText(fewest.moves, 2));
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, fewest.moves);
}

TEST(Solver, ReadsAStoredSolutionBackIntoMoves) {
  const auto level = [] {
    game::LevelParseResult result =
        game::parseLevel("######\n#1..E#\n#2...#\n######\n", "fixture", 9);
    return std::get<game::LevelDefinition>(result);
  }();
  const BoardModel model(level);
  int failedAt = -1;
  // Figure 1 leaves after three steps and control passes to figure 2 by itself.
  const auto moves = movesOf(model, "RRRRURR", &failedAt);
  ASSERT_TRUE(moves) << "failed at " << failedAt;
  EXPECT_EQ(moves->size(), 7u);
  EXPECT_EQ((*moves)[3].figure, 1);
  EXPECT_FALSE(movesOf(model, "RRRRRRR", &failedAt));
  EXPECT_EQ(failedAt, 6) << "figure 2 walks into the wall";
  EXPECT_FALSE(movesOf(model, "RRR", &failedAt));
  EXPECT_EQ(failedAt, 3) << "the level is not finished";
}

}  // namespace
}  // namespace solver
