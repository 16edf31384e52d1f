// The headless game's speed on real content: every shipped level played from its load to its win
// screen by the solution its file records, through the same replay as the shipped-levels test
// (each step presses and releases the steered figure's arrow and waits until the board is at
// rest). "realtime" is how many seconds of play (frames of 1/60 s) pass in one second;
// "per_frame" is the time one frame takes, the replay's own bookkeeping included.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/solution_replay.h"
#include "bench_game.h"
#include "engine/engine.h"
#include "scenes/level_file.h"

namespace {

using bench_support::Game;

void BM_ShippedLevelsReplayed(benchmark::State& state) {
  Game game;
  game.run("start\nframes 2");
  const std::vector<int> numbers = game.app.levels().numbers();
  std::uint64_t frames = 0;
  int played = 0;
  for (auto _ : state) {
    for (int number : numbers) {
      const game::LevelDefinition* level = game.app.levels().definition(number);
      if (level == nullptr || level->solution.empty()) {
        state.SkipWithError("a shipped level has no stored solution");
        return;
      }
      const std::uint64_t before = game.app.engine().frameCount();
      app::SolutionReplay replay(game.app, number);
      const app::ReplayReport report = replay.playAll(level->solution);
      if (!report.completed) {
        state.SkipWithError(report.message.c_str());
        return;
      }
      frames += game.app.engine().frameCount() - before;
      ++played;
    }
  }
  state.counters["levels"] = static_cast<double>(numbers.size());
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  // Seconds of play per second of benchmark time, and the time a frame takes.
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(played);
}
BENCHMARK(BM_ShippedLevelsReplayed)->Unit(benchmark::kMillisecond);

}  // namespace
