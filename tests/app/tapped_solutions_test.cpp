// Every shipped level can be played by taps on its cells alone: its stored solution turned into
// taps (a run of plain steps one tap where that is a shortest walk, a push a tap on the box or
// arm) finishes it in exactly its par. The level files are read as shipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/solution_replay.h"
#include "scenes/level_library.h"
#include "support/playthrough.h"

namespace app {
namespace {

using testing_support::headlessOptions;
using testing_support::shippedLevelNumbers;
using testing_support::TempFolder;

class TappedSolution : public ::testing::TestWithParam<int> {};

TEST_P(TappedSolution, FinishesTheLevelInExactlyParByTapsOnCells) {
  TempFolder folder;
  GameApp game(headlessOptions(folder));
  const game::LevelDefinition* level = game.levels().definition(GetParam());
  ASSERT_NE(level, nullptr) << game.levels().problem(GetParam());
  ASSERT_TRUE(level->par) << "level " << GetParam() << " has no par";
  SolutionReplay replay(game, GetParam());
  const ReplayReport report = replay.playByTaps(level->solution);
  EXPECT_TRUE(report.completed) << report.message;
  EXPECT_EQ(report.steps, *level->par) << "level " << GetParam();
  // Walks are taps on their end cells: fewer taps than steps wherever a run is longer than one.
  EXPECT_LE(report.cellTaps, *level->par);
  RecordProperty("cellTaps", report.cellTaps);
}

INSTANTIATE_TEST_SUITE_P(Shipped, TappedSolution, ::testing::ValuesIn(shippedLevelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace app
