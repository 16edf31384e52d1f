// Speed of the frame loop on a large board, of loading a level, of a figure walking, of the
// biggest boxes being pushed, and of one push into a four-armed turnstile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "bench_game.h"
#include "boxes/block.h"
#include "game/game_manager.h"
#include "hurdles/move_parent.h"
#include "engine/physics.h"
#include "store/services.h"
#include "player/move.h"
#include "scenes/level_file.h"
#include "scenes/level_template.h"
#include "scenes/level_library.h"
#include "undo/undo.h"

namespace {

using bench_support::Game;

// 40 x 30 cells: walls around and across, pools of water, and boxes scattered over the floor.
std::string largeLevel() {
  const int width = 40, height = 30;
  std::string map;
  for (int row = 0; row < height; ++row) {
    std::string line(width, '.');
    for (int x = 0; x < width; ++x) {
      const bool border = row == 0 || row == height - 1 || x == 0 || x == width - 1;
      if (border || (x % 8 == 0 && row % 6 != 3)) line[x] = '#';
      if (!border && x % 8 == 4 && row % 5 == 2) line[x] = '~';
    }
    map += line + "\n";
  }
  // Boxes of one letter each, spread over the rooms.
  int placed = 0;
  for (int row = 2; row < height - 2 && placed < 26; row += 4) {
    for (int x = 2; x < width - 2 && placed < 26; x += 8) {
      map[static_cast<std::size_t>(row * (width + 1) + x)] = static_cast<char>('a' + placed++);
    }
  }
  map[static_cast<std::size_t>(1 * (width + 1) + 1)] = '1';
  map[static_cast<std::size_t>(1 * (width + 1) + 3)] = 'E';
  return map;
}

void BM_FrameOnLargeLevel(benchmark::State& state) {
  Game game;
  game.start(3, largeLevel());
  for (auto _ : state) game.driver.frame();
  state.counters["colliders"] = static_cast<double>(game.app.engine().physics().colliderCount());
  state.counters["objects"] = static_cast<double>(game.app.engine().objects().size());
}
BENCHMARK(BM_FrameOnLargeLevel);

void BM_LoadLevel(benchmark::State& state) {
  Game game;
  const std::string text = largeLevel();
  for (auto _ : state) {
    // Parse, build the template, and let the level controller instantiate it.
    game.app.levels().loadText(3, text);
    game.run("level 3\nframes 2");
  }
}
BENCHMARK(BM_LoadLevel);

// The largest map the reader takes, 256 x 256 cells of floor inside a wall, read and built.
void BM_ReadAndBuildLargestMap(benchmark::State& state) {
  std::string text;
  for (int row = 0; row < 256; ++row) {
    std::string line(256, row == 0 || row == 255 ? '#' : '.');
    line.front() = line.back() = '#';
    if (row == 1) line[1] = '1', line[2] = 'E';
    text += line + "\n";
  }
  for (auto _ : state) {
    game::LevelParseResult parsed = game::parseLevel(text, "largest.txt", 0);
    benchmark::DoNotOptimize(game::buildLevelPrefab(std::get<game::LevelDefinition>(parsed)));
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadAndBuildLargestMap)->Unit(benchmark::kMillisecond);

// A 60 KB file whose map has one row of 20,000 cells: refused where the row passes 256 cells,
// before any row is padded to its width.
void BM_RefuseMapWithOneHugeRow(benchmark::State& state) {
  std::string text = "title: wide\n";
  while (text.size() < 39000) text += "; " + std::string(98, '-') + "\n";
  text += "---\n#1E.#\n#" + std::string(20000, '.') + "#\n#####\n";
  for (auto _ : state) {
    game::LevelParseResult parsed = game::parseLevel(text, "wide.txt", 0);
    const auto* error = std::get_if<game::LevelError>(&parsed);
    if (!error || error->reason.find("wider") == std::string::npos) {
      state.SkipWithError("not refused as too wide");
    }
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RefuseMapWithOneHugeRow);

// A figure walks a corridor of 40 cells, turning at each end, for 10,000 frames.
void BM_FigureWalkingCorridor(benchmark::State& state) {
  std::string corridor = "##########################################\n#1";
  corridor += std::string(39, '.') + "#\n#E" + std::string(39, '#') + "#\n";
  corridor += "##########################################\n";
  for (auto _ : state) {
    state.PauseTiming();
    Game game;
    game.start(3, corridor);
    game::Move& move = *game.app.engine().findObjectOfType<game::Move>();
    state.ResumeTiming();
    bool right = true;
    move.OnClickRight();
    for (int frame = 0; frame < 10000; ++frame) {
      const float x = move.gameObject().position().x;
      if (right && x >= 40.0f) {
        move.OnReleaseRight();
        move.OnClickLeft();
        right = false;
      } else if (!right && x <= 1.0f) {
        move.OnReleaseLeft();
        move.OnClickRight();
        right = true;
      }
      game.driver.frame();
    }
    state.counters["steps"] =
        static_cast<double>(game.app.engine().findObjectOfType<game::GameManager>()->countStep);
  }
}
BENCHMARK(BM_FigureWalkingCorridor)->Unit(benchmark::kMillisecond);

// A 5x5 and a 1x11 box pushed back and forth for 10,000 frames: figures 1 and 3 push them
// right, step back, then figures 2 and 4 push them left and step back, and so on.
std::string twoBoxHall() {
  const int width = 28, height = 13;
  std::vector<std::string> rows(height, std::string(width, '.'));
  const auto set = [&](int x, int y, char c) { rows[height - 1 - y][x] = c; };
  for (int x = 0; x < width; ++x) set(x, 0, '#'), set(x, height - 1, '#');
  for (int y = 0; y < height; ++y) set(0, y, '#'), set(width - 1, y, '#');
  for (int x = 8; x <= 12; ++x) {
    for (int y = 2; y <= 6; ++y) set(x, y, 'a');
  }
  for (int y = 1; y <= 11; ++y) set(22, y, 'b');
  set(7, 4, '1');
  set(16, 4, '2');
  set(21, 6, '3');
  set(24, 6, '4');
  set(1, 1, 'E');
  std::string map;
  for (const std::string& row : rows) map += row + "\n";
  return map;
}

void BM_BigBoxesPushedBackAndForth(benchmark::State& state) {
  const std::string hall = twoBoxHall();
  for (auto _ : state) {
    state.PauseTiming();
    Game game;
    game.start(27, hall);
    std::vector<game::Move*> figures = game.app.engine().findAllOfType<game::Move>();
    state.ResumeTiming();
    // Each phase holds two figures' buttons for half a second (two steps), then lets the
    // steps finish.
    const auto hold = [&](int a, int b, bool right, bool press) {
      for (int k : {a, b}) {
        game::Move& move = *figures[static_cast<std::size_t>(k)];
        if (press) {
          right ? move.OnClickRight() : move.OnClickLeft();
        } else {
          right ? move.OnReleaseRight() : move.OnReleaseLeft();
        }
      }
    };
    struct Phase {
      int a, b;
      bool right;
    };
    const Phase phases[4] = {{0, 2, true}, {0, 2, false}, {1, 3, false}, {1, 3, true}};
    std::vector<game::Block*> boxes = game.app.engine().findAllOfType<game::Block>();
    std::vector<platform::Vec3> last;
    for (game::Block* box : boxes) last.push_back(box->destination);
    int pushes = 0;
    for (int frame = 0; frame < 10000; ++frame) {
      const Phase& phase = phases[(frame / 60) % 4];
      if (frame % 60 == 0) hold(phase.a, phase.b, phase.right, true);
      if (frame % 60 == 30) hold(phase.a, phase.b, phase.right, false);
      game.driver.frame();
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->destination != last[i]) ++pushes;
        last[i] = boxes[i]->destination;
      }
    }
    state.counters["pushes"] = pushes;
    // Steps include the accepted pushes; each box records one snapshot per push it accepts.
    state.counters["steps"] =
        static_cast<double>(game.app.engine().findObjectOfType<game::GameManager>()->countStep);
  }
}
BENCHMARK(BM_BigBoxesPushedBackAndForth)->Unit(benchmark::kMillisecond);

// One push into a four-armed turnstile, as the figure's move probe hands it over: the sweep
// probes, the sweep rule, the undo record, the first half of the turn with its routine, the
// double carry and the new orientation flags. Only the push is timed; an undo puts the
// turnstile and the figure back between pushes. Argument 0 plays it on a 9 x 9 room, 1 on the
// 40 x 30 board of BM_FrameOnLargeLevel, where every probe has some 1,500 colliders to pass.
void BM_PushIntoFourArmedHurdle(benchmark::State& state) {
  std::vector<std::string> rows;
  if (state.range(0) == 0) {
    rows = {"#########", "#.......#", "#.......#", "#...|...#", "#..-+-..#",
            "#...|...#", "#...1...#", "#......E#", "#########"};
    rows[6][4] = '.';
    rows[3][3] = '1';  // left of the upper arm
  } else {
    std::istringstream lines(largeLevel());
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    for (int row = 1; row <= 7; ++row) {
      for (int x = 1; x <= 7; ++x)
        rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] = '.';
    }
    rows[3][4] = '|';
    rows[4][3] = '-';
    rows[4][4] = '+';
    rows[4][5] = '-';
    rows[5][4] = '|';
    rows[3][3] = '1';
    rows[7][7] = 'E';
  }
  std::string map;
  for (const std::string& row : rows) map += row + "\n";
  Game game;
  game.start(3, map);
  platform::Engine& engine = game.app.engine();
  game::Move& move = *engine.findObjectOfType<game::Move>();
  game::MoveParent* face = nullptr;
  for (game::MoveParent* candidate : engine.findAllOfType<game::MoveParent>()) {
    if (candidate->gameObject().tag() == "seven") face = candidate;
  }
  game::Undo* undo = engine.find("PuzzleGrid")->getComponent<game::Undo>();
  if (!face || !undo || !face->fourSided || !face->rightMove) {
    state.SkipWithError("the bench level has no four-armed turnstile to push");
    return;
  }
  int turned = 0;
  for (auto _ : state) {
    move.righT = true;  // the move probe has looked right
    move.seven = true;
    const auto begin = std::chrono::steady_clock::now();
    face->CheckNext(move.gameObject());
    const auto end = std::chrono::steady_clock::now();
    move.seven = false;
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    if (undo->stackSize == 1) ++turned;
    undo->UndoGame();
    move.speed = 4.0f;
    // The captured log would fill up and then shift its 4,096 lines for every new one, and
    // ended routines leave the engine's list only in a frame.
    engine.services().takeLogLines();
    game.driver.frame();
  }
  state.counters["turned"] = turned;
  state.counters["colliders"] = static_cast<double>(engine.physics().colliderCount());
}
BENCHMARK(BM_PushIntoFourArmedHurdle)->Arg(0)->Arg(1)->UseManualTime();

}  // namespace
