// The level in progress as the settings store keeps it: what counts as a kept game, the letters
// of the moves, and that the moves the game notes are exactly the ones a player made, on every
// shipped level.
#include "game/saved_game.h"

#include <gtest/gtest.h>

#include <string>

#include "app/solution_replay.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "scenes/level_library.h"
#include "store/services.h"
#include "store/settings.h"
#include "support/playthrough.h"

namespace game {
namespace {

using testing_support::headlessOptions;
using testing_support::TempFolder;

TEST(SavedGame, AKeptGameComesBackWhole) {
  platform::Services services;
  platform::SettingsStore settings("", services);
  EXPECT_FALSE(readSavedGame(settings));
  keepSavedGame(settings, SavedGame{12, "UURXDZ", 4, 37.5f, 0xdeadbeefu});
  const std::optional<SavedGame> kept = readSavedGame(settings);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->level, 12);
  EXPECT_EQ(kept->moves, "UURXDZ");
  EXPECT_EQ(kept->steps, 4);
  EXPECT_EQ(kept->seconds, 37.5f);
  EXPECT_EQ(kept->fingerprint, 0xdeadbeefu);
  forgetSavedGame(settings);
  EXPECT_FALSE(readSavedGame(settings));
}

// What a damaged or foreign store might hold under the keys: none of it is a game to play.
TEST(SavedGame, WhatNoGameCouldLeaveIsNoKeptGame) {
  struct Case {
    const char* what;
    int level;
    const char* moves;
    int steps;
    float seconds;
  };
  const Case cases[] = {
      {"no moves", 3, "", 0, 1.0f},
      {"a letter that is no move", 3, "UUQ", 2, 1.0f},
      {"a lower-case move", 3, "uu", 2, 1.0f},
      {"more steps than moves", 3, "UU", 3, 1.0f},
      {"negative steps", 3, "UU", -1, 1.0f},
      {"a negative clock", 3, "UU", 2, -1.0f},
      {"a clock that is no number", 3, "UU", 2, std::numeric_limits<float>::quiet_NaN()},
      {"an endless clock", 3, "UU", 2, std::numeric_limits<float>::infinity()},
      {"a negative level", -1, "UU", 2, 1.0f},
  };
  for (const Case& c : cases) {
    platform::Services services;
    platform::SettingsStore settings("", services);
    keepSavedGame(settings, SavedGame{c.level, c.moves, c.steps, c.seconds, 1});
    EXPECT_FALSE(readSavedGame(settings)) << c.what;
  }
  // A key of the wrong type reads as missing.
  platform::Services services;
  platform::SettingsStore settings("", services);
  keepSavedGame(settings, SavedGame{3, "UU", 2, 1.0f, 1});
  settings.setInt(kSavedMovesKey, 7);
  EXPECT_FALSE(readSavedGame(settings));
}

TEST(SavedGame, EachDirectionHasItsLetter) {
  EXPECT_EQ(moveLetter(kStepRight), 'R');
  EXPECT_EQ(moveLetter(kStepLeft), 'L');
  EXPECT_EQ(moveLetter(kStepUp), 'U');
  EXPECT_EQ(moveLetter(kStepDown), 'D');
  EXPECT_EQ(moveLetter({2.0f, 0.0f, 0.0f}), 'R');  // a carry of two cells
  EXPECT_EQ(moveLetter({0.0f, -2.0f, 0.0f}), 'D');
  EXPECT_FALSE(moveLetter({}));
}

// Every shipped solution, played as a player would, is noted letter for letter: steps, pushes,
// turns with their carries and the changes of figure. The last move ends the level, which
// forgets it, so the notes are read before it.
TEST(SavedGame, TheMovesNotedAreTheMovesPlayedOnEveryShippedLevel) {
  TempFolder folder;
  app::GameApp game(headlessOptions(folder));
  game.start();
  int checked = 0;
  for (const int number : game.levels().numbers()) {
    const LevelDefinition* level = game.levels().definition(number);
    std::string solution;
    for (const char c : level ? level->solution : std::string()) {
      if (c != ' ') solution += c;
    }
    if (solution.size() < 2) continue;
    app::SolutionReplay replay(game, number);
    for (std::size_t i = 0; i + 1 < solution.size(); ++i) {
      ASSERT_TRUE(replay.play(solution[i])) << "level " << number << ": " << replay.problem();
    }
    const GameManager* manager = game.engine().findObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->moves(), solution.substr(0, solution.size() - 1)) << "level " << number;
    const std::optional<SavedGame> kept = readSavedGame(game.settings());
    ASSERT_TRUE(kept) << "level " << number;
    EXPECT_EQ(kept->moves, manager->moves()) << "level " << number;
    EXPECT_EQ(kept->steps, manager->countStep) << "level " << number;
    ASSERT_TRUE(replay.play(solution.back())) << "level " << number << ": " << replay.problem();
    EXPECT_FALSE(readSavedGame(game.settings())) << "a finished level " << number << " is kept";
    ++checked;
  }
  EXPECT_GE(checked, 60);
}

}  // namespace
}  // namespace game
