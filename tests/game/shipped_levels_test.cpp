// Every shipped level can be played through, with the keys a player would press.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/level_file.h"
#include "support/playthrough.h"

namespace game {
namespace {

using testing_support::Playthrough;

struct Solution {
  int level;
  const char* moves;  // "R6 D2": six steps right, then two down
  int steps;
};

TEST(ShippedLevels, EachCanBePlayedToItsWinScreen) {
  const Solution solutions[] = {
      {0, "R6 D2 L6", 14}, {1, "R4 D1 R1", 6}, {2, "R6", 6}, {3, "R6 D1 R1", 8},
      {4, "R4 D2 L4", 10}, {5, "R6 U2", 14},   {6, "R9", 9},
  };
  for (const Solution& solution : solutions) {
    SCOPED_TRACE("level " + std::to_string(solution.level));
    Playthrough play;
    ASSERT_NE(play.game().levels().level(solution.level), nullptr);
    play.run("level " + std::to_string(solution.level) + "\nframes 2");
    std::istringstream moves(solution.moves);
    std::string move;
    while (moves >> move) {
      const char* key = move[0] == 'R'   ? "right"
                        : move[0] == 'L' ? "left"
                        : move[0] == 'U' ? "up"
                                         : "down";
      for (int i = 0; i < std::stoi(move.substr(1)); ++i) {
        // A push takes a frame longer than a plain step: the figure sets off with the box.
        play.run(std::string("key ") + key + "\nframes 18");
      }
    }
    play.frames(2);
    const auto state = play.dump();
    EXPECT_TRUE(state["panels"]["WinScreen"]);
    EXPECT_EQ(state["level"]["countStep"], solution.steps);
  }
}

// The key presses of a level's "solution:" line: "right x6, down, up x2", each item a
// direction and how often it is pressed; remarks in parentheses are skipped.
std::vector<std::string> keysOf(const std::string& solution) {
  std::vector<std::string> keys;
  std::string plain;
  int depth = 0;
  for (char c : solution) {
    if (c == '(') ++depth;
    if (depth == 0) plain += c;
    if (c == ')' && depth > 0) --depth;
  }
  std::istringstream items(plain);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::istringstream words(item);
    std::string key, times;
    if (!(words >> key)) continue;
    int count = 1;
    if (words >> times) {
      if (times.size() < 2 || times[0] != 'x') {
        ADD_FAILURE() << "cannot read '" << item << "' of the solution";
        return {};
      }
      count = std::stoi(times.substr(1));
    }
    if (key != "up" && key != "down" && key != "left" && key != "right") {
      ADD_FAILURE() << "unknown key '" << key << "' in the solution";
      return {};
    }
    for (int i = 0; i < count; ++i) keys.push_back(key);
  }
  return keys;
}

TEST(ShippedLevels, EachIsSolvedByTheKeysItsSolutionLineRecords) {
  Playthrough play;
  std::vector<int> withTurnstiles;
  for (int number : play.game().levels().numbers()) {
    const LevelDefinition* level = play.game().levels().definition(number);
    ASSERT_NE(level, nullptr);
    if (level->solution.empty()) continue;
    SCOPED_TRACE("level " + std::to_string(number) + ": " + level->solution);
    Playthrough game;
    game.run("level " + std::to_string(number) + "\nframes 2");
    for (const std::string& key : keysOf(level->solution)) {
      // A push takes a frame longer than a plain step: the figure sets off with the box.
      game.run("key " + key + "\nframes 18");
    }
    game.frames(2);
    EXPECT_TRUE(game.dump()["panels"]["WinScreen"]);
    if (!level->hurdles.empty()) withTurnstiles.push_back(number);
  }
  // The turnstile levels: four arms with a double carry, an arm at rest over water, and a box
  // that works with a turnstile.
  for (int number : {10, 11, 12}) {
    EXPECT_NE(std::find(withTurnstiles.begin(), withTurnstiles.end(), number), withTurnstiles.end())
        << "level " << number;
  }
}

TEST(ShippedLevels, AllLoadWithoutErrors) {
  Playthrough play;
  const std::vector<int> numbers = play.game().levels().numbers();
  EXPECT_GE(numbers.size(), 10u) << "a whole first group of ten";
  for (int number = 0; number <= numbers.back(); ++number) {
    EXPECT_NE(play.game().levels().level(number), nullptr) << play.game().levels().problem(number);
  }
}

}  // namespace
}  // namespace game
