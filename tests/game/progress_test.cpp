// The player's progress: a finished level is marked and its best steps kept, the win screen
// shows the run beside the par and the best, nothing is recorded during a versus series, and
// all of it survives a restart. The level's hint shows until the first step.
#include "game/progress.h"

#include <gtest/gtest.h>

#include "app/solution_replay.h"
#include "game/grid.h"
#include "store/settings.h"
#include "scenes/level_library.h"
#include "support/playthrough.h"
#include "support/private_mounts.h"
#include "support/processes_at_once.h"
#include "support/versus_play.h"

namespace game {
namespace {

using testing_support::json;
using testing_support::kOneStepLevel;
using testing_support::LogWatch;
using testing_support::playSeries;
using testing_support::Playthrough;
using testing_support::seedForRow;
using testing_support::TempFolder;

// A box to sink on the way: five steps at best, more with a detour.
constexpr const char* kStone =
    "title: Stone\n"
    "hint: Sink the box\n"
    "par: 5\n"
    "---\n"
    "#######\n"
    "#1a~..#\n"
    "#....E#\n"
    "#######\n";

// A headless game whose settings are kept in `folder`'s store, as a player's are.
app::GameOptions keptIn(const TempFolder& folder) {
  app::GameOptions options = testing_support::headlessOptions(folder);
  options.persistentSettings = true;
  return options;
}

std::string shown(Playthrough& play, const char* name) {
  platform::GameObject* found = play.engine().find(name);
  return found ? found->getComponent<platform::Text>()->text : "(hidden)";
}

// Plays level `number` by `moves` as a player would and answers the win screen's figures.
json finish(Playthrough& play, int number, const std::string& moves) {
  app::SolutionReplay replay(play.game(), number);
  const app::ReplayReport report = replay.playAll(moves);
  EXPECT_TRUE(report.completed) << report.message;
  play.frames(2);
  return {{"steps", shown(play, "WinSteps")},
          {"time", shown(play, "WinTime")},
          {"par", shown(play, "WinPar")},
          {"best", shown(play, "WinBest")}};
}

TEST(Progress, FinishingALevelMarksItAndTheWinScreenShowsStepsTimeParAndBest) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, kStone));
  EXPECT_FALSE(progressOf(play.game().settings(), 3).finished);
  const json win = finish(play, 3, "RRRRD");
  EXPECT_EQ(win["steps"], "5");
  EXPECT_EQ(win["par"], "5");
  EXPECT_EQ(win["best"], "5");
  EXPECT_EQ(win["time"], formatTime(play.level()->timercheck));
  const LevelProgress progress = progressOf(play.game().settings(), 3);
  EXPECT_TRUE(progress.finished);
  EXPECT_EQ(progress.bestSteps, 5);
  EXPECT_TRUE(progress.withinPar(5));
  EXPECT_EQ(play.game().settings().getInt("Finished3"), 1);
  EXPECT_EQ(play.game().settings().getInt("BestSteps3"), 5);
}

TEST(Progress, AWorseSecondRunKeepsTheBetterBestAndABetterOneReplacesIt) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, kStone));
  EXPECT_EQ(finish(play, 3, "DURRRRD")["best"], "7");
  const json worse = finish(play, 3, "DUDURRRRD");
  EXPECT_EQ(worse["steps"], "9");
  EXPECT_EQ(worse["best"], "7");
  EXPECT_FALSE(progressOf(play.game().settings(), 3).withinPar(5));
  EXPECT_EQ(finish(play, 3, "RRRRD")["best"], "5");
  EXPECT_EQ(progressOf(play.game().settings(), 3).bestSteps, 5);
}

TEST(Progress, LevelsWithSeveralFiguresAndLevelsThatGoStraightOnAreRecordedToo) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(5, "#####\n#1.E#\n#2..#\n#####\n"));
  ASSERT_FALSE(play.game().levels().loadText(33, "#####\n#1.E#\n#####\n"));
  finish(play, 5, "RRURR");
  EXPECT_EQ(progressOf(play.game().settings(), 5).bestSteps, 5);
  app::SolutionReplay straightOn(play.game(), 33);
  EXPECT_TRUE(straightOn.playAll("RR").completed);
  play.frames(2);
  EXPECT_EQ(play.level()->no, 34) << "level 33 went straight on";
  EXPECT_EQ(progressOf(play.game().settings(), 33).bestSteps, 2);
}

TEST(Progress, AVersusSeriesRecordsNothing) {
  Playthrough play;
  for (int level : {2, 12, 22}) ASSERT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
  LogWatch log(play);
  play.run("start\nframes 1\nclick vs.on");
  seedForRow(play, 2);
  play.run("click best3");
  EXPECT_EQ(playSeries(play, log).size(), 3u);
  ASSERT_TRUE(log.dump()["panels"]["VersusWinScreen"]);
  for (int level : {2, 12, 22}) {
    EXPECT_FALSE(progressOf(play.game().settings(), level).finished) << level;
    EXPECT_FALSE(play.game().settings().hasKey(bestStepsKey(level))) << level;
  }
}

TEST(Progress, SurvivesARestartAndShowsInTheMenu) {
  TempFolder folder;
  const app::GameOptions options = keptIn(folder);
  {
    app::GameApp game(options);
    app::SolutionReplay replay(game, 2);
    const LevelDefinition* shipped = game.levels().definition(2);
    ASSERT_NE(shipped, nullptr);
    ASSERT_TRUE(replay.playAll(shipped->solution).completed);
  }
  app::GameApp again(options);
  const LevelProgress progress = progressOf(again.settings(), 2);
  EXPECT_TRUE(progress.finished);
  EXPECT_EQ(progress.bestSteps, again.levels().par(2));
  again.start();
  again.engine().runFrame(1.0f / 60.0f);
  platform::GameObject* mark = again.engine().find("Mark2");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->getComponent<platform::Text>()->text, "\u2605") << "finished in par";
}

TEST(Progress, ADamagedBestIsNoBestAndTheNextRunSetsIt) {
  Playthrough play;
  play.run("settings Finished3=1 BestSteps3=-4");
  EXPECT_FALSE(progressOf(play.game().settings(), 3).bestSteps);
  recordCompletion(play.game().settings(), 3, 11);
  EXPECT_EQ(progressOf(play.game().settings(), 3).bestSteps, 11);
}

// The step back of each step.
char reverseOf(char step) {
  switch (step) {
    case 'U': return 'D';
    case 'D': return 'U';
    case 'L': return 'R';
    default: return 'L';
  }
}

// Plays a level's solution with a detour of two steps: after the first step that moves only
// the steered figure, it steps back and forward again. Answers the steps counted, or 0.
int finishWithADetour(app::SolutionReplay& replay, const std::string& solution) {
  bool detoured = false;
  for (const char move : solution) {
    const app::BoardObservation before = replay.observe();
    if (!replay.play(move)) return 0;
    if (detoured || replay.completed() || kSolutionMoves.substr(0, 4).find(move) == std::string_view::npos) {
      continue;
    }
    app::BoardObservation after = replay.observe();
    const int steered = before.steered - 1;
    const bool plain = after.boxes == before.boxes && after.sunk == before.sunk &&
                       after.hurdles == before.hurdles && after.figures[steered].has_value() &&
                       after.figures[steered] != before.figures[steered];
    after.figures[steered] = before.figures[steered];
    if (!plain || after.figures != before.figures) continue;
    if (!replay.play(reverseOf(move)) || !replay.play(move)) return 0;
    detoured = true;
  }
  return replay.completed() && detoured ? replay.completedSteps() : 0;
}

TEST(Progress, TwoCopiesOfTheGameOnOneDataFolderKeepTheBetterBestOfEveryLevel) {
  // Two copies of the game start on one data folder at once; one finishes every level in its
  // par, the other every level two steps over it. Neither may write over the other's better
  // run from what it read when it started.
  TempFolder folder;
  const app::GameOptions options = keptIn(folder);
  const auto playEveryLevel = [&](bool detour) {
    return [&, detour](const std::function<void()>& together) -> std::string {
      app::GameApp game(options);
      together();
      testing_support::ChildChecks check;
      for (const int level : game.levels().numbers()) {
        const LevelDefinition* shipped = game.levels().definition(level);
        app::SolutionReplay replay(game, level);
        const int steps = detour ? finishWithADetour(replay, shipped->solution)
                                 : replay.playAll(shipped->solution).steps;
        check.expect(steps == *shipped->par + (detour ? 2 : 0),
                     "level " + std::to_string(level) + " took " + std::to_string(steps));
      }
      return check.failures();
    };
  };
  const std::vector<std::string> answers =
      testing_support::runAtOnce({playEveryLevel(false), playEveryLevel(true)});
  EXPECT_EQ(answers[0], "") << "in par";
  EXPECT_EQ(answers[1], "") << "over par";
  app::GameApp after(options);
  ASSERT_EQ(after.levels().numbers().size(), 60u);
  int worse = 0;
  for (const int level : after.levels().numbers()) {
    const LevelProgress progress = progressOf(after.settings(), level);
    EXPECT_TRUE(progress.finished) << level;
    worse += progress.bestSteps != after.levels().par(level);
  }
  EXPECT_EQ(worse, 0) << "levels whose best is not their par";
}

TEST(Hint, ShowsFromTheLevelsStartUntilTheFirstStep) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, kStone));
  app::SolutionReplay replay(play.game(), 3);
  ASSERT_NE(play.engine().find("Hint"), nullptr);
  EXPECT_EQ(shown(play, "HintText"), "Sink the box");
  EXPECT_FALSE(replay.play('U')) << "into the wall";
  EXPECT_NE(play.engine().find("Hint"), nullptr) << "a refused step is no step";
  ASSERT_TRUE(replay.play('D'));
  play.frames(1);
  EXPECT_EQ(play.engine().find("Hint"), nullptr);
}

TEST(Hint, ALevelWithoutOneShowsNone) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, "#####\n#1.E#\n#####\n"));
  app::SolutionReplay replay(play.game(), 3);
  EXPECT_EQ(play.engine().find("Hint"), nullptr);
}

}  // namespace
}  // namespace game
