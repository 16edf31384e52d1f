// Every shipped level can be played through by the solution its file records, as a player would:
// tapping the arrow keys move by move, holding a key for each run of equal moves, and holding the
// on-screen arrows of the steered figure for each run.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/level_file.h"
#include "support/playthrough.h"

namespace game {
namespace {

using testing_support::json;
using testing_support::Playthrough;

// One run of a solution: `count` moves in one direction, or a press of the change button.
struct SolutionRun {
  std::string direction;  // "up", "down", "left", "right" or "change"
  int count = 1;
};

// Reads "right x6 (a remark), down, change, left x2"; an error names what it cannot read.
std::vector<SolutionRun> runsOf(const std::string& solution, std::string& error) {
  std::string plain;
  int depth = 0;
  for (char c : solution) {
    if (c == '(') ++depth;
    if (depth == 0) plain += c;
    if (c == ')' && depth > 0) --depth;
  }
  std::vector<SolutionRun> runs;
  std::istringstream items(plain);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::istringstream words(item);
    SolutionRun run;
    std::string times, more;
    if (!(words >> run.direction)) continue;
    if (words >> times) {
      if (times.size() < 2 || times[0] != 'x' ||
          times.find_first_not_of("0123456789", 1) != std::string::npos) {
        error = "cannot read '" + item + "'";
        return {};
      }
      run.count = std::stoi(times.substr(1));
    }
    const bool known = run.direction == "up" || run.direction == "down" ||
                       run.direction == "left" || run.direction == "right" ||
                       (run.direction == "change" && run.count == 1);
    if (!known || words >> more) {
      error = "cannot read '" + item + "'";
      return {};
    }
    runs.push_back(run);
  }
  return runs;
}

enum class Play { TapKeys, HoldKeys, HoldArrows };

const char* nameOf(Play how) {
  switch (how) {
    case Play::TapKeys:
      return "tapping the keys";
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
    const std::vector<SolutionRun> runs = runsOf(level->solution, error);
    ASSERT_TRUE(error.empty()) << "level " << number << ": " << error;
    ASSERT_FALSE(runs.empty()) << "level " << number << " records no solution";
    int moves = 0;
    for (const SolutionRun& run : runs) moves += run.direction == "change" ? 0 : run.count;

    for (Play how : {Play::TapKeys, Play::HoldKeys, Play::HoldArrows}) {
      SCOPED_TRACE("level " + std::to_string(number) + ", " + nameOf(how));
      Playthrough play;
      play.run("level " + std::to_string(number) + "\nframes 2");
      for (const SolutionRun& run : runs) {
        if (run.direction == "change") {
          play.run("click change\nframes 1");
        } else if (how == Play::TapKeys) {
          // A push takes a frame longer than a plain step: the figure sets off with the box.
          for (int i = 0; i < run.count; ++i) play.run("key " + run.direction + "\nframes 18");
        } else {
          holdRun(play, run, how);
        }
      }
      play.frames(2);
      const json state = play.dump();
      EXPECT_TRUE(state["panels"]["WinScreen"]);
      EXPECT_EQ(state["level"]["countStep"], moves);
    }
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
