// How the cost of a frame and of a level load grows with the board: boards of 10x10, 40x30,
// 100x100 and 200x200 cells, each with walls around and pillars inside, about 5% water, a few
// boxes and one figure. For each: a frame in which nothing moves, a frame with the figure walking,
// a frame of a box being pushed, a load from the main menu and a restart of the level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_game.h"
#include "boxes/block.h"
#include "game/game_manager.h"
#include "game/scene_names.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "player/move.h"

namespace {

using bench_support::Game;

constexpr int kLevel = 3;  // a one-figure level number

struct BoardSize {
  int width;
  int height;
};
constexpr BoardSize kSizes[] = {{10, 10}, {40, 30}, {100, 100}, {200, 200}};

// The board: the figure starts in the bottom-left corner; the column above it and the row to its
// right are kept clear (the figure walks up and down the column and pushes box `a` along the
// row); the exit is in the top-right corner.
std::string sizedLevel(int width, int height) {
  std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(width, '.'));
  const auto at = [&](int x, int y) -> char& {
    return rows[static_cast<std::size_t>(height - 1 - y)][static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const bool lane = x <= 1 || y <= 1;
      if (border || (!lane && x % 5 == 0 && y % 5 == 0)) {
        at(x, y) = '#';
      } else if (!lane && (x * 7 + y * 3) % 19 == 0) {
        at(x, y) = '~';
      }
    }
  }
  // Boxes of a few sizes, each with a ring of floor so that none stands in water or a wall.
  const auto box = [&](char letter, int left, int bottom, int w, int h) {
    for (int y = bottom - 1; y <= bottom + h; ++y) {
      for (int x = left - 1; x <= left + w; ++x) at(x, y) = '.';
    }
    for (int y = bottom; y < bottom + h; ++y) {
      for (int x = left; x < left + w; ++x) at(x, y) = letter;
    }
  };
  box('b', width / 2, height / 2, 2, 2);
  box('d', 3, height - 3, 1, 1);
  if (width >= 40) {
    box('c', width / 4, height * 3 / 4 - 1, 3, 3);
    box('e', width * 3 / 4, height / 4, 2, 1);
  }
  // A pool beside the far end of the bottom row, so that even the smallest board has water.
  for (int y = 2; y <= 3; ++y) {
    for (int x = width - 4; x <= width - 3; ++x) at(x, y) = '~';
  }
  at(1, 1) = '1';
  at(3, 1) = 'a';
  at(width - 2, height - 2) = 'E';
  std::string map;
  for (const std::string& row : rows) map += row + "\n";
  return map;
}

platform::Button* buttonWithId(platform::Engine& engine, const std::string& id) {
  for (platform::GameObject* object : engine.objects()) {
    if (auto* button = object->getComponent<platform::Button>(); button && button->id == id) {
      return button;
    }
  }
  return nullptr;
}

void describe(benchmark::State& state, Game& game, const std::string& text) {
  platform::Engine& engine = game.app.engine();
  const BoardSize size = kSizes[state.range(0)];
  state.counters["water"] =
      static_cast<double>(std::count(text.begin(), text.end(), '~')) / (size.width * size.height);
  state.counters["objects"] = static_cast<double>(engine.objects().size());
  state.counters["colliders"] = static_cast<double>(engine.physics().colliderCount());
  state.SetLabel(std::to_string(kSizes[state.range(0)].width) + "x" +
                 std::to_string(kSizes[state.range(0)].height));
}

Game& startedGame(benchmark::State& state, Game& game, std::string& text) {
  const BoardSize size = kSizes[state.range(0)];
  text = sizedLevel(size.width, size.height);
  game.start(kLevel, text);
  if (game.app.engine().findObjectOfType<game::GameManager>() == nullptr) {
    state.SkipWithError("the level did not start");
  }
  return game;
}

// Nothing moves: the figure stands, the boxes rest, only the level's clock runs.
void BM_IdleFrame(benchmark::State& state) {
  Game game;
  std::string text;
  startedGame(state, game, text);
  game.run("frames 60");
  for (auto _ : state) game.driver.frame();
  describe(state, game, text);
}
BENCHMARK(BM_IdleFrame)->DenseRange(0, 3);

// The figure walks up and down the clear column at its start, turning at each end.
void BM_WalkingFrame(benchmark::State& state) {
  Game game;
  std::string text;
  startedGame(state, game, text);
  platform::Engine& engine = game.app.engine();
  platform::Button* up = buttonWithId(engine, "player1.up");
  platform::Button* down = buttonWithId(engine, "player1.down");
  game::Move* move = engine.findObjectOfType<game::Move>();
  if (up == nullptr || down == nullptr || move == nullptr) {
    state.SkipWithError("no figure or arrows");
    return;
  }
  const float top = static_cast<float>(kSizes[state.range(0)].height - 2);
  bool goingUp = true;
  up->press();
  for (auto _ : state) {
    const float y = move->gameObject().position().y;
    if (goingUp && y >= top) {
      up->release();
      down->press();
      goingUp = false;
    } else if (!goingUp && y <= 1.0f) {
      down->release();
      up->press();
      goingUp = true;
    }
    game.driver.frame();
  }
  state.counters["steps"] =
      static_cast<double>(engine.findObjectOfType<game::GameManager>()->countStep);
  describe(state, game, text);
}
BENCHMARK(BM_WalkingFrame)->DenseRange(0, 3);

// The figure holds the right arrow and pushes box `a` along the bottom row, one push a step; once
// the box is against the far wall the level restarts (outside the timing).
void BM_BoxPushFrame(benchmark::State& state) {
  Game game;
  std::string text;
  startedGame(state, game, text);
  platform::Engine& engine = game.app.engine();
  const float far = static_cast<float>(kSizes[state.range(0)].width - 2);
  platform::Button* right = nullptr;
  game::Block* box = nullptr;
  const auto begin = [&] {
    right = buttonWithId(engine, "player1.right");
    box = nullptr;
    for (game::Block* block : engine.findAllOfType<game::Block>()) {
      if (block->gameObject().position().y == 1.0f) box = block;
    }
    if (right != nullptr) right->press();
  };
  begin();
  if (right == nullptr || box == nullptr) {
    state.SkipWithError("no arrow or no box in the bottom row");
    return;
  }
  int pushes = 0;
  platform::Vec3 last = box->destination;
  for (auto _ : state) {
    game.driver.frame();
    if (box->destination != last) ++pushes;
    last = box->destination;
    if (box->gameObject().position().x >= far) {
      state.PauseTiming();
      right->release();
      engine.loadScene(game::kGameplayScene);
      game.run("frames 2");
      begin();
      last = box->destination;
      state.ResumeTiming();
    }
  }
  state.counters["pushes"] = pushes;
  describe(state, game, text);
}
BENCHMARK(BM_BoxPushFrame)->DenseRange(0, 3);

// From the main menu into the level, as choosing it does: the menu goes, the level is built and
// started. Going back to the menu is outside the timing.
void BM_FirstLoad(benchmark::State& state) {
  Game game;
  std::string text;
  startedGame(state, game, text);
  for (auto _ : state) {
    state.PauseTiming();
    game.run("scene " + std::string(game::kMainMenuScene) + "\nframes 2");
    state.ResumeTiming();
    game.run("level " + std::to_string(kLevel) + "\nframes 2");
  }
  describe(state, game, text);
}
BENCHMARK(BM_FirstLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Restarting the level: the level that stands is removed and built again.
void BM_Reload(benchmark::State& state) {
  Game game;
  std::string text;
  startedGame(state, game, text);
  for (auto _ : state) {
    game.app.engine().loadScene(game::kGameplayScene);
    game.run("frames 2");
  }
  describe(state, game, text);
}
BENCHMARK(BM_Reload)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
