// Speed of the level solver: a whole search of shipped levels, the largest of each kind (many
// boxes, three and four figures, turnstiles with boxes), and of all sixty one after another.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scenes/level_file.h"
#include "solver/solver.h"

namespace {

game::LevelDefinition shipped(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/level-%02d.txt", number);
  const std::string path = std::string(TURNSTILE_LEVELS_DIR) + name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  game::LevelParseResult parsed = game::parseLevel(text.str(), path, number);
  if (auto* error = std::get_if<game::LevelError>(&parsed)) throw std::runtime_error(error->text());
  return std::get<game::LevelDefinition>(parsed);
}

void BM_SolveLevel(benchmark::State& state) {
  const solver::BoardModel model(shipped(static_cast<int>(state.range(0))));
  std::size_t states = 0;
  for (auto _ : state) {
    const solver::SearchResult result = solver::solve(model);
    benchmark::DoNotOptimize(result.moves.data());
    states = result.statesExplored;
  }
  state.counters["states"] = static_cast<double>(states);
  state.counters["states_per_second"] = benchmark::Counter(
      static_cast<double>(states), benchmark::Counter::kIsIterationInvariantRate);
}
// Three stones (many boxes), right sizes, three and four figures, the last level.
BENCHMARK(BM_SolveLevel)->Arg(8)->Arg(19)->Arg(18)->Arg(27)->Arg(59)->Unit(benchmark::kMillisecond);

void BM_SolveAllSixty(benchmark::State& state) {
  std::vector<solver::BoardModel> models;
  for (int number = 0; number < 60; ++number) models.emplace_back(shipped(number));
  for (auto _ : state) {
    std::size_t states = 0;
    for (const solver::BoardModel& model : models) {
      states += solver::solveWithFewestChanges(model).statesExplored;
    }
    state.counters["states"] = static_cast<double>(states);
  }
}
BENCHMARK(BM_SolveAllSixty)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
