// Every shipped level: it loads, fits a phone held upright, is finished by its stored solution
// played through the real game in exactly its par (tapped or held, as a player would), and the
// solver proves that par the fewest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/solution_replay.h"
#include "game/grid.h"
#include "scenes/level_file.h"
#include "scenes/level_library.h"
#include "solver/solver.h"
#include "support/playthrough.h"

namespace game {
namespace {

using testing_support::headlessOptions;
using testing_support::json;
using testing_support::Playthrough;
using testing_support::shippedLevelNumbers;
using testing_support::TempFolder;

class ShippedLevel : public ::testing::TestWithParam<int> {
 protected:
  ShippedLevel() : game_(headlessOptions(folder_)) {}

  const LevelDefinition& level() {
    const LevelDefinition* found = game_.levels().definition(GetParam());
    if (!found) throw std::runtime_error(game_.levels().problem(GetParam()));
    return *found;
  }
  app::GameApp& game() { return game_; }

 private:
  TempFolder folder_;
  app::GameApp game_;
};

TEST_P(ShippedLevel, FitsAPhoneHeldUprightAndHasItsFigures) {
  ASSERT_NE(game().levels().definition(GetParam()), nullptr) << game().levels().problem(GetParam());
  const LevelDefinition& shipped = level();
  EXPECT_FALSE(shipped.title.empty());
  EXPECT_LE(shipped.width, 12);
  EXPECT_LE(shipped.height, 16);
  int figures = 0;
  for (const auto& spawn : shipped.spawns) figures += spawn.has_value();
  EXPECT_EQ(figures, figuresInLevel(GetParam()));
}

TEST_P(ShippedLevel, StoredSolutionFinishesItInExactlyParStepsThroughTheGame) {
  ASSERT_NE(game().levels().definition(GetParam()), nullptr) << game().levels().problem(GetParam());
  const LevelDefinition& shipped = level();
  ASSERT_FALSE(shipped.solution.empty()) << "level " << GetParam() << " stores no solution";
  ASSERT_TRUE(shipped.par) << "level " << GetParam() << " has no par";
  app::SolutionReplay replay(game(), GetParam());
  const app::ReplayReport report = replay.playAll(shipped.solution);
  EXPECT_TRUE(report.completed) << report.message;
  EXPECT_EQ(report.steps, *shipped.par) << "level " << GetParam();
}

TEST_P(ShippedLevel, SolverProvesTheParTheFewestSteps) {
  ASSERT_NE(game().levels().definition(GetParam()), nullptr) << game().levels().problem(GetParam());
  const LevelDefinition& shipped = level();
  ASSERT_TRUE(shipped.par);
  const solver::BoardModel model(shipped);
  const solver::SearchResult found = solver::solve(model);
  ASSERT_TRUE(found.solved) << "level " << GetParam();
  EXPECT_EQ(found.par(), *shipped.par) << "level " << GetParam();
  int failedAt = -1;
  const auto stored = solver::movesOf(model, shipped.solution, &failedAt);
  ASSERT_TRUE(stored) << "level " << GetParam() << ": the stored solution goes wrong at move "
                      << failedAt + 1;
  EXPECT_EQ(static_cast<int>(stored->size()), *shipped.par) << "level " << GetParam();
}

// The shipped levels with several figures, which must need each other.
std::vector<int> shippedNumbersWithSeveralFigures() {
  std::vector<int> numbers = shippedLevelNumbers();
  std::erase_if(numbers, [](int number) { return figuresInLevel(number) == 1; });
  return numbers;
}

class ShippedLevelWithSeveralFigures : public ShippedLevel {};

TEST_P(ShippedLevelWithSeveralFigures, OneCannotLeaveWhileTheOthersStandStill) {
  const solver::BoardModel model(level());
  std::vector<int> stuck;
  for (int k = 0; k < model.figureCount(); ++k) {
    solver::SearchOptions alone;
    alone.onlyFigure = k;
    const solver::SearchResult own = solver::solve(model, alone);
    if (!own.solved) {
      EXPECT_TRUE(own.exhausted);
      stuck.push_back(k + 1);
    }
  }
  EXPECT_FALSE(stuck.empty()) << "every figure of level " << GetParam() << " can leave on its own";
}

// The model the solver searches, step for step against the game on a random walk: every step
// the model refuses, the game refuses, and every other ends on the board the model predicts.
TEST_P(ShippedLevel, SolverModelAgreesWithTheGameOnARandomWalk) {
  const solver::BoardModel model(level());
  std::mt19937 random(static_cast<unsigned>(1000 + GetParam()));
  const auto cellOf = [&](platform::Vec3 at) {
    return static_cast<int>(std::lround(at.y)) * model.width() +
           static_cast<int>(std::lround(at.x));
  };
  int moves = 0;
  while (moves < 160) {
    app::SolutionReplay replay(game(), GetParam());
    solver::State state = model.start();
    for (int walk = 0; walk < 80 && moves < 160; ++walk, ++moves) {
      int onBoard = 0;
      for (int k = 0; k < model.figureCount(); ++k) onBoard += state.figures[k] != solver::kGone;
      if (onBoard > 1 && random() % 3 == 0) {
        ASSERT_TRUE(replay.play('X')) << replay.problem();
      }
      const int figure = replay.observe().steered - 1;
      const auto step = static_cast<solver::Step>(random() % 4);
      const std::optional<solver::State> predicted = model.step(state, figure, step);
      const bool accepted = replay.play(solver::letterOf(step));
      const std::string where = "level " + std::to_string(GetParam()) + ", walk move " +
                                std::to_string(walk + 1) + " (" + solver::letterOf(step) +
                                ") from\n" + model.draw(state);
      ASSERT_EQ(accepted, predicted.has_value()) << where << replay.problem();
      if (!predicted) continue;
      state = *predicted;
      if (model.solved(state)) {
        EXPECT_TRUE(replay.completed()) << where;
        break;
      }
      const app::BoardObservation seen = replay.observe();
      for (int k = 0; k < model.figureCount(); ++k) {
        const auto& at = seen.figures[static_cast<std::size_t>(k)];
        EXPECT_EQ(at ? cellOf(*at) : solver::kGone, state.figures[static_cast<std::size_t>(k)])
            << where << "figure " << k + 1;
      }
      for (std::size_t b = 0; b < model.boxCount(); ++b) {
        EXPECT_EQ(cellOf(seen.boxes[b]), state.boxes[b]) << where << "box " << b;
        EXPECT_EQ(seen.sunk[b], ((state.sunk >> b) & 1u) != 0) << where << "box " << b;
      }
      for (std::size_t h = 0; h < model.hurdleCount(); ++h) {
        EXPECT_EQ(seen.hurdles[h], state.hurdles[h]) << where << "hurdle " << h;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

std::string levelName(const ::testing::TestParamInfo<int>& info) {
  return "level_" + std::string(info.param < 10 ? "0" : "") + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(shippedLevelNumbers()),
                         levelName);
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelWithSeveralFigures,
                         ::testing::ValuesIn(shippedNumbersWithSeveralFigures()), levelName);

// One run of a solution: `count` moves in one direction, or a press of the change button.
struct SolutionRun {
  std::string direction;  // "up", "down", "left", "right" or "change"
  int count = 1;
};

// Reads a stored solution, "RRRRDDXLLU", into runs of equal steps of one figure (a figure that
// leaves ends its run: control passes on by itself) and each press of the change button (X) on
// its own. Which figure takes each step follows from the solver's model of the level. An error
// names what cannot be played.
std::vector<SolutionRun> runsOf(const LevelDefinition& level, std::string& error) {
  const solver::BoardModel model(level);
  int failedAt = -1;
  const auto moves = solver::movesOf(model, level.solution, &failedAt);
  if (!moves) {
    error = "the solution goes wrong at move " + std::to_string(failedAt + 1);
    return {};
  }
  std::vector<SolutionRun> runs;
  int lastFigure = -1;
  std::size_t step = 0;
  for (char move : level.solution) {
    if (move == 'X') {
      runs.push_back({"change", 1});
      lastFigure = -1;
      continue;
    }
    const char* direction = move == 'U'   ? "up"
                            : move == 'D' ? "down"
                            : move == 'L' ? "left"
                                          : "right";
    const int figure = (*moves)[step++].figure;
    if (!runs.empty() && runs.back().direction == direction && figure == lastFigure) {
      ++runs.back().count;
    } else {
      runs.push_back({direction, 1});
    }
    lastFigure = figure;
  }
  return runs;
}

enum class Play { TapKeys, TapKeysQuickly, HoldKeys, HoldArrows };

const char* nameOf(Play how) {
  switch (how) {
    case Play::TapKeys:
      return "tapping the keys";
    case Play::TapKeysQuickly:
      return "tapping the keys a tenth of a second apart";
    case Play::HoldKeys:
      return "holding the keys";
    case Play::HoldArrows:
      return "holding the on-screen arrows";
  }
  return "";
}

// The figure whose control set is shown.
int steeredFigure(Playthrough& play) {
  const json panels = play.dump()["panels"];
  for (int k = 1; k <= 4; ++k) {
    if (panels["Controls" + std::to_string(k)] == true) return k;
  }
  return 0;
}

// Holds the run's arrow until the figure has made its moves, then lets go and lets it come to
// rest.
void holdRun(Playthrough& play, const SolutionRun& run, Play how) {
  const int target = play.level()->countStep + run.count;
  std::string down = "keydown " + run.direction, up = "keyup " + run.direction;
  if (how == Play::HoldArrows) {
    const std::string arrow = "player" + std::to_string(steeredFigure(play)) + "." + run.direction;
    down = "press " + arrow;
    up = "release " + arrow;
  }
  play.run(down);
  for (int frame = 0; frame < 20 * run.count && play.level()->countStep < target; ++frame) {
    play.frames(1);
  }
  play.run(up);
  play.frames(20);
}

TEST(ShippedLevels, EachIsSolvedByItsRecordedSolutionTappedOrHeld) {
  Playthrough library;
  const std::vector<int> numbers = library.game().levels().numbers();
  ASSERT_GE(numbers.size(), 10u);
  std::vector<int> withTurnstiles;
  for (int number : numbers) {
    const LevelDefinition* level = library.game().levels().definition(number);
    ASSERT_NE(level, nullptr);
    if (!level->hurdles.empty()) withTurnstiles.push_back(number);
    std::string error;
    const std::vector<SolutionRun> runs = runsOf(*level, error);
    ASSERT_TRUE(error.empty()) << "level " << number << ": " << error;
    ASSERT_FALSE(runs.empty()) << "level " << number << " records no solution";
    int moves = 0;
    for (const SolutionRun& run : runs) moves += run.direction == "change" ? 0 : run.count;

    for (Play how : {Play::TapKeys, Play::TapKeysQuickly, Play::HoldKeys, Play::HoldArrows}) {
      SCOPED_TRACE("level " + std::to_string(number) + ", " + nameOf(how));
      Playthrough play;
      play.run("level " + std::to_string(number) + "\nframes 2");
      for (const SolutionRun& run : runs) {
        if (run.direction == "change") {
          // The change button is locked while a figure moves and for a moment after it stops.
          for (int frame = 0;
               frame < 60 && play.dump()["buttons"]["change"]["interactable"] != true; ++frame) {
            play.frames(1);
          }
          play.run("click change\nframes 1");
        } else if (how == Play::TapKeys) {
          // A push takes a frame longer than a plain step: the figure sets off with the box.
          for (int i = 0; i < run.count; ++i) play.run("key " + run.direction + "\nframes 18");
        } else if (how == Play::TapKeysQuickly) {
          // Faster than the figure walks: the taps wait for it, each taken at an arrival.
          for (int i = 0; i < run.count; ++i) play.run("key " + run.direction + "\nframes 6");
          play.frames(20 * run.count);
        } else {
          holdRun(play, run, how);
        }
      }
      play.frames(2);
      const json state = play.dump();
      // Levels 30 to 38, 40 to 48 and 50 to 58 go straight on to the next level; every
      // finished level with one figure adds its steps to the series totals, in normal play too.
      const bool straightOn = number >= 30 && number % 10 != 9;
      if (straightOn) {
        EXPECT_EQ(state["level"]["no"], number + 1);
        EXPECT_EQ(state["versus"]["steps"], moves);
      } else {
        EXPECT_TRUE(state["panels"]["WinScreen"]);
        EXPECT_EQ(state["level"]["countStep"], moves);
      }
    }
  }
  // Turnstiles come with the fourth group, and every later group has them.
  for (int group = 3; group < 6; ++group) {
    EXPECT_NE(std::find_if(withTurnstiles.begin(), withTurnstiles.end(),
                           [&](int number) { return number / 10 == group; }),
              withTurnstiles.end())
        << "no turnstile in levels " << group * 10 << " to " << group * 10 + 9;
  }
}

TEST(ShippedLevels, AllSixtyLoadWithoutErrors) {
  Playthrough play;
  EXPECT_EQ(play.game().levels().numbers().size(), 60u);
  for (int number = 0; number < 60; ++number) {
    EXPECT_NE(play.game().levels().level(number), nullptr) << play.game().levels().problem(number);
  }
}

// What the levels teach, group by group, as their stored solutions show it: boxes of every size,
// the turnstiles of every shape with both carries, arms brought to rest over water, turnstiles
// and boxes in one level; and each group opens easier than the one before it ended.
TEST(ShippedLevels, TheSixtyMakeACurveThatTeachesEveryPiece) {
  Playthrough play;
  const LevelLibrary& levels = play.game().levels();
  std::set<Footprint> footprints;
  std::set<std::pair<int, bool>> shapes;  // arms, straight
  int singles = 0, doubles = 0, ontoWater = 0, boxesAndTurns = 0;
  for (int number = 0; number < 60; ++number) {
    const LevelDefinition* level = levels.definition(number);
    ASSERT_NE(level, nullptr) << number;
    for (const LevelBox& box : level->boxes) footprints.insert(box.footprint);
    for (const LevelHurdle& hurdle : level->hurdles) {
      shapes.insert({hurdle.armCount, hurdle.straight});
      EXPECT_GE(number, 30) << "turnstiles come with the fourth group";
    }
    const solver::BoardModel model(*level);
    const auto moves = solver::movesOf(model, level->solution);
    ASSERT_TRUE(moves) << number;
    solver::State state = model.start();
    bool pushed = false, turned = false;
    for (const solver::Move& move : *moves) {
      solver::Outcome outcome{};
      const solver::State before = state;
      state = *model.step(state, move.figure, move.step, &outcome);
      singles += outcome == solver::Outcome::TurnedSingle;
      doubles += outcome == solver::Outcome::TurnedDouble;
      const bool turn =
          outcome == solver::Outcome::TurnedSingle || outcome == solver::Outcome::TurnedDouble;
      ontoWater += turn && model.armsOnWater(state) > model.armsOnWater(before);
      turned = turned || turn;
      pushed =
          pushed || outcome == solver::Outcome::Pushed || outcome == solver::Outcome::PushedAndSank;
    }
    boxesAndTurns += pushed && turned;
  }
  EXPECT_EQ(footprints.size(), static_cast<std::size_t>(kFootprintCount)) << "every box size";
  EXPECT_EQ(shapes, (std::set<std::pair<int, bool>>{
                        {1, false}, {2, true}, {2, false}, {3, false}, {4, false}}))
      << "all five turnstile shapes";
  EXPECT_GT(singles, 0);
  EXPECT_GT(doubles, 0);
  EXPECT_GE(ontoWater, 5) << "arms brought to rest over water";
  EXPECT_GE(boxesAndTurns, 5) << "turnstiles and boxes working together";
  for (int group = 1; group < 6; ++group) {
    EXPECT_LT(*levels.par(10 * group), *levels.par(10 * group - 1))
        << "level " << 10 * group << " opens its group easier than level " << 10 * group - 1
        << " ended the last";
  }
}

}  // namespace
}  // namespace game
