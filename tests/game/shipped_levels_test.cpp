// Every shipped level can be played through, with the keys a player would press.
#include <gtest/gtest.h>

#include <sstream>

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
        play.run(std::string("key ") + key + "\nframes 16");
      }
    }
    play.frames(2);
    const auto state = play.dump();
    EXPECT_TRUE(state["panels"]["WinScreen"]);
    EXPECT_EQ(state["level"]["countStep"], solution.steps);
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
