// The headless game's speed on real content: every shipped level played from its load to its win
// screen by the solution its file records, tapping the arrow keys move by move as the
// shipped-levels test does. "realtime" is how many seconds of play (frames of 1/60 s) pass in one
// second; "per_frame" is the time one frame takes.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench_game.h"
#include "game/game_manager.h"
#include "platform/engine.h"
#include "scenes/level_file.h"

namespace {

using bench_support::Game;

// The driver commands that play a level by its solution ("right x6 (a remark), down, change"),
// counting the frames they run; empty when the solution cannot be read.
std::vector<std::string> commandsFor(int level, const std::string& solution, int& frames) {
  std::string plain;
  int depth = 0;
  for (char c : solution) {
    if (c == '(') ++depth;
    if (depth == 0) plain += c;
    if (c == ')' && depth > 0) --depth;
  }
  std::vector<std::string> commands{"level " + std::to_string(level), "frames 2"};
  int counted = 2;
  std::istringstream items(plain);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::istringstream words(item);
    std::string direction, times;
    if (!(words >> direction)) continue;
    int count = 1;
    if (words >> times) {
      if (times.size() < 2 || times[0] != 'x') return {};
      count = std::stoi(times.substr(1));
    }
    if (direction == "change") {
      commands.insert(commands.end(), {"click change", "frames 1"});
      counted += 1;
      continue;
    }
    if (direction != "up" && direction != "down" && direction != "left" && direction != "right") {
      return {};
    }
    for (int i = 0; i < count; ++i) {
      // A push takes a frame longer than a plain step: the figure sets off with the box.
      commands.insert(commands.end(), {"key " + direction, "frames 18"});
      counted += 18;
    }
  }
  commands.push_back("frames 2");
  frames += counted + 2;
  return commands;
}

void BM_ShippedLevelsReplayed(benchmark::State& state) {
  Game game;
  game.run("start\nframes 2");
  std::vector<std::vector<std::string>> plays;
  int framesPerRound = 0;
  for (int number : game.app.levels().numbers()) {
    const game::LevelDefinition* level = game.app.levels().definition(number);
    std::vector<std::string> play =
        level ? commandsFor(number, level->solution, framesPerRound) : std::vector<std::string>{};
    if (play.empty()) {
      state.SkipWithError("a shipped level has no solution that can be read");
      return;
    }
    plays.push_back(std::move(play));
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
