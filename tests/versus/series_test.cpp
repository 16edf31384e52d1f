/*
 * Plays versus series from the menu with tiny one-step levels and checks which levels are drawn,
 * their order, the panels shown and the totals at the end. A typical test loads the texts for one
 * row's levels, opens the versus panel, seeds the draw so that this row comes up and clicks a
 * series length. A row without a record starts playing at once, while a row with one first shows
 * the history panel. The tests read the shared controller either directly or through the dumped
 * state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "support/versus_play.h"
#include "versus/versus.h"

namespace game {
namespace {

using testing_support::json;
using testing_support::kOneStepLevel;
using testing_support::LogWatch;
using testing_support::playSeries;
using testing_support::Playthrough;
using testing_support::seedForRow;

// Takes a copy, so the caller's vector keeps the drawn order, which the tests still compare with
// the levels played.
std::vector<int> sorted(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values;
}

TEST(Series, AThreeLevelSeriesOnRowTwoPlaysEachLevelOnceAndEndsOnTheEndPanel) {
  Playthrough play;
  // Row 2 of the series of three uses levels 2, 12 and 22. Each is replaced by a level that takes
  // one step, which is why the series ends with 3 steps.
  for (int level : {2, 12, 22}) ASSERT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
  LogWatch log(play);
  play.run("start\nframes 1\nclick vs.on");
  seedForRow(play, 2);
  play.run("click best3");
  const json chosen = log.dump();
  EXPECT_EQ(chosen["versus"]["turns"], 3);
  EXPECT_EQ(chosen["versus"]["combinations"], 2);
  const std::vector<int> order = chosen["versus"]["levelsNo"];
  EXPECT_EQ(sorted(order), (std::vector<int>{2, 12, 22}));
  EXPECT_FALSE(chosen["panels"]["History"]) << "no record on the row: the series starts at once";

  const std::vector<int> played = playSeries(play, log);
  EXPECT_EQ(played, order) << "each level once, in the drawn order";
  const json end = log.dump();
  EXPECT_TRUE(end["panels"]["VersusWinScreen"]);
  EXPECT_EQ(end["versus"]["levelLoad"], 3);
  EXPECT_EQ(end["versus"]["steps"], 3);
  EXPECT_TRUE(play.level()->loseText->activeSelf()) << "a row without a record cannot be beaten";
  EXPECT_EQ(end["settings"]["Best3Steps3"], 3);
  EXPECT_FLOAT_EQ(end["settings"]["Best3Time3"].get<float>(), end["versus"]["timer"].get<float>());
  EXPECT_EQ(end["versus"]["timer"].get<float>(),
            roundToHundredths(end["versus"]["timer"].get<float>()))
      << "the record check rounded the series time";
  EXPECT_TRUE(log.saw(plainTime(end["versus"]["timer"].get<float>())))
      << "the rounded time is logged";
  // Gives a load that was wrongly scheduled after the last level time to happen before the scene
  // is checked.
  play.frames(30);
  EXPECT_EQ(play.engine().sceneName(), "Gameplay") << "nothing more is loaded";
}

TEST(Series, TheLevelsOfARowComeInEveryOrder) {
  Playthrough play;
  play.run("start\nframes 1");
  versus& series = *versus::_versus;
  std::set<std::vector<int>> orders;
  // With fair draws, the chance that a given one of the six orders is missing after 300 tries is
  // (5/6)^300, about 2 in 10^24, so a missing order means the shuffle cannot produce it.
  for (int i = 0; i < 300; ++i) {
    series.RandomLevels(3, 2);
    orders.insert(series.levelsNo);
  }
  EXPECT_EQ(orders.size(), 6u) << "all six orders of 2, 12 and 22";
  for (const std::vector<int>& order : orders)
    EXPECT_EQ(sorted(order), (std::vector<int>{2, 12, 22}));
  series.RandomLevels(9, 4);
  EXPECT_EQ(sorted(series.levelsNo), (std::vector<int>{2, 4, 7, 10, 16, 17, 21, 23, 29}));
}

TEST(Series, ARowWithARecordShowsItAndWaitsForThePlayButton) {
  Playthrough play;
  for (int level : {16, 26, 6, 19, 10}) {
    ASSERT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
  }
  LogWatch log(play);
  // LEVEL is preset to 3 so that a level chosen too early, while the panel is still waiting, would
  // show as a changed setting.
  play.run("settings LEVEL=3\nstart\nframes 1\nclick vs.on");
  versus& series = *versus::_versus;
  // The best flag marks the row as having a record, and that makes the click open the panel
  // instead of starting the series.
  series.best5[1] = 1;
  series.steps5[1] = 42;
  series.time5[1] = 61.5f;
  seedForRow(play, 1);
  play.run("click best5\nframes 60");
  const json waiting = log.dump();
  EXPECT_EQ(waiting["versus"]["combinations"], 1);
  EXPECT_TRUE(waiting["panels"]["History"]);
  EXPECT_EQ(waiting["versus"]["recordSteps"], "42");
  EXPECT_EQ(waiting["versus"]["recordTime"], "61.5");
  EXPECT_EQ(waiting["scene"], "MainMenu");
  EXPECT_EQ(waiting["settings"]["LEVEL"], 3) << "no level chosen yet";
  const std::vector<int> order = waiting["versus"]["levelsNo"];
  EXPECT_EQ(sorted(order), (std::vector<int>{6, 10, 16, 19, 26})) << "drawn before the panel";

  play.run("click vs.play\nframes 14");
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
  // The order was dumped before the play button was clicked, so a match shows that the button
  // starts the series already drawn and does not draw again.
  EXPECT_EQ(play.level()->no, order[0]);
}

TEST(Series, TheRecordPanelsBackButtonClosesItWithoutStartingTheSeries) {
  Playthrough play;
  play.run("start\nframes 1\nclick vs.on");
  // Every row gets a record, so the panel opens whichever row is drawn and no seed is needed.
  versus::_versus->best7.fill(1);
  play.run("click best7");
  EXPECT_TRUE(play.dump()["panels"]["History"]);
  play.run("click vs.back\nframes 30");
  const json state = play.dump();
  EXPECT_FALSE(state["panels"]["History"]);
  EXPECT_EQ(state["scene"], "MainMenu");
}

TEST(Series, TotalsStartFromZeroAfterAReturnToTheMenu) {
  Playthrough play;
  for (int level : {0, 10, 20}) ASSERT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
  LogWatch log(play);
  play.run("start\nframes 1\nclick vs.on");
  seedForRow(play, 0);
  // The first 14 frames bring up the first level, the key press finishes it in one step, and the
  // last 14 frames lead into the second. The totals are therefore not zero when the player goes
  // home.
  play.run("click best3\nframes 14\nkey right\nframes 4\nframes 14");
  versus& series = *versus::_versus;
  EXPECT_EQ(series.levelLoad, 1);
  EXPECT_EQ(series.steps, 1);
  EXPECT_GT(series.timer, 0.0f);
  play.run("click home\nframes 2");
  EXPECT_EQ(play.engine().sceneName(), "MainMenu");
  EXPECT_EQ(series.levelLoad, 0);
  EXPECT_EQ(series.steps, 0);
  EXPECT_EQ(series.timer, 0.0f);
  EXPECT_FALSE(series.win);

  play.run("click vs.on");
  // The draw is seeded again so that row 0 comes up a second time, because only its levels have
  // texts loaded here.
  seedForRow(play, 0);
  play.run("click best3\nframes 14");
  EXPECT_EQ(play.level()->no, series.levelsNo[0]) << "the new series starts at its first level";
}

TEST(Series, ALevelThatCannotBePlayedEndsTheSeriesInTheMenuWithALogLine) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(0, kOneStepLevel));
  ASSERT_FALSE(play.game().levels().loadText(10, kOneStepLevel));
  // Here a refused text is wanted, so the result of loadText must test true.
  ASSERT_TRUE(play.game().levels().loadText(20, "not a level\n")) << "level 20 is broken";
  LogWatch log(play);
  play.run("start\nframes 1\nclick vs.on");
  seedForRow(play, 0);
  play.run("click best3");
  const std::vector<int> order = log.dump()["versus"]["levelsNo"];
  const std::vector<int> played = playSeries(play, log);
  const auto broken = std::find(order.begin(), order.end(), 20);
  // Level 20 can come at any place in the order, so the expected list is whatever was drawn before
  // it. For the order 10, 20, 0 that is just 10, and if 20 comes first nothing is played.
  EXPECT_EQ(played, std::vector<int>(order.begin(), broken)) << "the levels before it are played";
  play.frames(2);
  const json state = log.dump();
  EXPECT_EQ(state["scene"], "MainMenu");
  EXPECT_TRUE(log.saw("The versus series ends: level 20 cannot be played"));
  EXPECT_EQ(state["versus"]["levelLoad"], 0) << "the menu resets the series";
  EXPECT_EQ(state["settings"]["vsMode"], 0);
}

}  // namespace
}  // namespace game
