// The headless game's speed on real content: every shipped level played from its load to its win
// screen with the keys of a solution, one step every 16 frames as a player tapping the arrows.
// "realtime" is how many seconds of play (frames of 1/60 s) pass in one second.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench_game.h"
#include "game/game_manager.h"
#include "platform/engine.h"

namespace {

using bench_support::Game;

struct Solution {
  int level;
  const char* moves;  // "R6 D2": six steps right, then two down
};

// The solutions of the shipped-levels test, and of the levels' hints for the rest.
constexpr Solution kSolutions[] = {
    {0, "R6 D2 L6"}, {1, "R4 D1 R1"}, {2, "R6"}, {3, "R6 D1 R1"},
    {4, "R4 D2 L4"}, {5, "R6 U2"},    {6, "R9"}, {7, "R3 U2 L2 D1 R3 U1 R1 D2 R1"},
    {8, "R6"},       {9, "R6"},
};

// The driver commands that play one level, and how many frames they run.
std::vector<std::string> commandsFor(const Solution& solution, int& frames) {
  std::vector<std::string> commands{"level " + std::to_string(solution.level), "frames 2"};
  frames += 2;
  std::istringstream moves(solution.moves);
  std::string move;
  while (moves >> move) {
    const char* key = move[0] == 'R'   ? "right"
                      : move[0] == 'L' ? "left"
                      : move[0] == 'U' ? "up"
                                       : "down";
    for (int i = 0; i < std::stoi(move.substr(1)); ++i) {
      commands.push_back(std::string("key ") + key);
      commands.push_back("frames 16");
      frames += 16;
    }
  }
  commands.push_back("frames 2");
  frames += 2;
  return commands;
}

void BM_ShippedLevelsReplayed(benchmark::State& state) {
  Game game;
  game.run("start\nframes 2");
  std::vector<std::vector<std::string>> plays;
  int framesPerRound = 0;
  for (const Solution& solution : kSolutions) {
    if (game.app.levels().level(solution.level) == nullptr) {
      state.SkipWithError("a shipped level is missing");
      return;
    }
    plays.push_back(commandsFor(solution, framesPerRound));
  }
  std::ostringstream ignored;
  int won = 0;
  for (auto _ : state) {
    for (const std::vector<std::string>& play : plays) {
      for (const std::string& command : play) game.driver.execute(command, ignored);
      const game::GameManager* level = game.app.engine().findObjectOfType<game::GameManager>();
      if (level != nullptr && level->winScreen != nullptr && level->winScreen->activeSelf()) ++won;
    }
  }
  const double rounds = static_cast<double>(state.iterations());
  if (won != static_cast<int>(rounds) * static_cast<int>(plays.size())) {
    state.SkipWithError("a solution no longer reaches its win screen");
  }
  state.counters["levels"] = static_cast<double>(plays.size());
  state.counters["frames"] = framesPerRound;
  // Seconds of play per second of benchmark time, and the time a frame takes.
  state.counters["realtime"] =
      benchmark::Counter(rounds * framesPerRound / 60.0, benchmark::Counter::kIsRate);
  state.counters["per_frame"] = benchmark::Counter(
      rounds * framesPerRound, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShippedLevelsReplayed)->Unit(benchmark::kMillisecond);

}  // namespace
