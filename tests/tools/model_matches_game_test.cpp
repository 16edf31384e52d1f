// The solver's model against the game itself: a breadth-first search through the real game,
// every line of play replayed from the start through the frame loop, must meet exactly the
// boards that the model predicts, layer by layer of steps.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/solution_replay.h"
#include "scenes/level_library.h"
#include "solver/solver.h"
#include "support/playthrough.h"

namespace solver {
namespace {

using testing_support::headlessOptions;
using testing_support::TempFolder;

std::string cellText(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

// A board as text, the same for the model's states and the game's observations.
std::string describe(const BoardModel& model, const State& state) {
  std::string text;
  for (int k = 0; k < model.figureCount(); ++k) {
    const CellIndex at = state.figures[static_cast<std::size_t>(k)];
    text += at == kGone ? "out " : cellText(at % model.width(), at / model.width()) + " ";
  }
  text += "|";
  for (std::size_t b = 0; b < model.boxCount(); ++b) {
    text += " " + cellText(state.boxes[b] % model.width(), state.boxes[b] / model.width()) +
            (((state.sunk >> b) & 1u) ? "s" : "");
  }
  text += " |";
  for (std::size_t h = 0; h < model.hurdleCount(); ++h) {
    text += " " + std::to_string(state.hurdles[h]);
  }
  return text;
}

std::string describe(const app::BoardObservation& seen) {
  const auto round = [](float v) { return static_cast<int>(std::lround(v)); };
  std::string text;
  for (const auto& figure : seen.figures) {
    text += figure ? cellText(round(figure->x), round(figure->y)) + " " : "out ";
  }
  text += "|";
  for (std::size_t b = 0; b < seen.boxes.size(); ++b) {
    text +=
        " " + cellText(round(seen.boxes[b].x), round(seen.boxes[b].y)) + (seen.sunk[b] ? "s" : "");
  }
  text += " |";
  for (int o : seen.hurdles) text += " " + std::to_string(o);
  return text;
}

class GameSearch {
 public:
  GameSearch(int number, const std::string& text)
      : number_(number), game_(headlessOptions(folder())) {
    const auto error = game_.levels().loadText(number, text);
    if (error) ADD_FAILURE() << error->text();
  }

  // The board after playing `moves` from the start, or nothing when the game refuses the last
  // one. Figures are steered with the change button, as a player would.
  std::optional<std::string> play(const std::vector<Move>& moves, int figureCount) {
    app::SolutionReplay replay(game_, number_);
    for (std::size_t i = 0; i < moves.size(); ++i) {
      for (int guard = 0; guard < 4 && replay.observe().steered != moves[i].figure + 1; ++guard) {
        if (!replay.play('X')) ADD_FAILURE() << replay.problem();
      }
      if (!replay.play(letterOf(moves[i].step))) {
        if (i + 1 < moves.size()) ADD_FAILURE() << "an earlier move was refused on replay";
        return std::nullopt;
      }
    }
    if (replay.completed()) return std::string(static_cast<std::size_t>(figureCount) * 4, '-');
    return describe(replay.observe());
  }

 private:
  static TempFolder& folder() {
    static TempFolder shared;
    return shared;
  }
  int number_;
  app::GameApp game_;
};

struct Layers {
  std::vector<std::set<std::string>> boards;  // the boards first reached after n steps
};

void compareWithTheGame(int number, const std::string& text, std::size_t maxStates) {
  game::LevelParseResult parsed = game::parseLevel(text, "fixture", number);
  ASSERT_TRUE(std::holds_alternative<game::LevelDefinition>(parsed));
  const BoardModel model(std::get<game::LevelDefinition>(parsed));
  const std::string solvedText(static_cast<std::size_t>(model.figureCount()) * 4, '-');
  const auto modelText = [&](const State& state) {
    return model.solved(state) ? solvedText : describe(model, state);
  };

  // The model's layers.
  Layers predicted;
  {
    std::set<std::string> seen{modelText(model.start())};
    std::vector<State> layer{model.start()};
    std::vector<Successor> next;
    while (!layer.empty()) {
      std::set<std::string> boards;
      for (const State& state : layer) boards.insert(modelText(state));
      predicted.boards.push_back(boards);
      std::vector<State> following;
      for (const State& state : layer) {
        model.successors(state, next);
        for (const Successor& successor : next) {
          if (seen.insert(modelText(successor.state)).second) following.push_back(successor.state);
        }
      }
      layer = std::move(following);
    }
  }
  std::size_t total = 0;
  for (const auto& boards : predicted.boards) total += boards.size();
  ASSERT_LE(total, maxStates) << "the fixture is too big to search through the game";

  // The game's layers, every line of play replayed from the start.
  GameSearch game(number, text);
  Layers met;
  std::map<std::string, std::vector<Move>> lines;
  const std::optional<std::string> start = game.play({}, model.figureCount());
  ASSERT_TRUE(start);
  lines[*start] = {};
  std::vector<std::string> layer{*start};
  while (!layer.empty()) {
    met.boards.push_back(std::set<std::string>(layer.begin(), layer.end()));
    std::vector<std::string> following;
    for (const std::string& board : layer) {
      if (board == solvedText) continue;
      const std::vector<Move> line = lines[board];
      std::vector<std::string> fields;
      for (std::size_t at = 0, space; (space = board.find(' ', at)) != std::string::npos;
           at = space + 1) {
        fields.push_back(board.substr(at, space - at));
      }
      for (int figure = 0; figure < model.figureCount(); ++figure) {
        if (fields[static_cast<std::size_t>(figure)] == "out") continue;
        for (Step step : kSteps) {
          std::vector<Move> longer = line;
          longer.push_back({figure, step});
          const std::optional<std::string> reached = game.play(longer, model.figureCount());
          if (!reached || lines.contains(*reached)) continue;
          lines[*reached] = longer;
          following.push_back(*reached);
        }
      }
    }
    layer = std::move(following);
  }

  ASSERT_EQ(met.boards.size(), predicted.boards.size());
  for (std::size_t n = 0; n < met.boards.size(); ++n) {
    SCOPED_TRACE("after " + std::to_string(n) + " steps");
    EXPECT_EQ(met.boards[n], predicted.boards[n]);
  }
}

TEST(ModelMatchesGame, BoxesWaterAndSinkingMeetTheSameBoardsInTheGame) {
  // A wide box to sink half and then wholly, a box that blocks, water that blocks the figure.
  compareWithTheGame(3,
                     "#######\n"
                     "#.b...#\n"
                     "#1aa~~#\n"
                     "#..~.E#\n"
                     "#######\n",
                     600);
}

TEST(ModelMatchesGame, TallBoxesAndBoxesStandingOnWaterMeetTheSameBoardsInTheGame) {
  compareWithTheGame(4,
                     "######\n"
                     "#.c..#\n"
                     "#1c~~#\n"
                     "#..~.E\n"
                     "######\n",
                     600);
}

TEST(ModelMatchesGame, TurnstilesOfOneAndTwoArmsMeetTheSameBoardsInTheGame) {
  // A lone arm that can come to rest over water, a straight bar, a box in an arm's way.
  compareWithTheGame(6,
                     "#######\n"
                     "#1..|.#\n"
                     "#.a.+|#\n"
                     "#.-+.+#\n"
                     "#.~..|#\n"
                     "#....E#\n"
                     "#######\n",
                     300);
}

TEST(ModelMatchesGame, TurnstilesOfThreeAndFourArmsMeetTheSameBoardsInTheGame) {
  // An L, three arms and four arms, with water to sweep over and to land on.
  compareWithTheGame(7,
                     "#######\n"
                     "#1..|.#\n"
                     "#..-+.#\n"
                     "#~...|#\n"
                     "#..|-+#\n"
                     "#.-+-.#\n"
                     "#..|.E#\n"
                     "#######\n",
                     300);
}

TEST(ModelMatchesGame, TurnstilesSweepingOverBoxesOnWaterMeetTheSameBoardsInTheGame) {
  // A box pushed half onto the water in the arm's way, and the arm turning over the water.
  compareWithTheGame(3,
                     "#######\n"
                     "##....#\n"
                     "##..+-#\n"
                     "#1aa~~#\n"
                     "#E#####\n"
                     "#######\n",
                     300);
}

TEST(ModelMatchesGame, TwoFiguresMeetTheSameBoardsInTheGame) {
  compareWithTheGame(5,
                     "######\n"
                     "#1a~E#\n"
                     "#2...#\n"
                     "######\n",
                     600);
}

}  // namespace
}  // namespace solver
