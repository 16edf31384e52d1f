// The solver's model of a level, step by step on small boards drawn inline: what a step, a push
// and a turn do, and what stops them.
#include "solver/board_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "boxes/footprint.h"
#include "solver/solver.h"
#include "support/inline_level.h"

namespace solver {
namespace {

game::LevelDefinition parsed(const std::string& text, int number = 0) {
  return testing_support::inlineLevel(text, number);
}

// The position of the letter in "UDLR" is cast straight to the enumerator, so Step has to count
// up, down, left, right from 0: 'L' is found at 2 and becomes the third value. Any other letter
// gives npos, which is no step at all, so the scripts in the table may hold these four letters
// only.
Step stepOf(char letter) {
  return static_cast<Step>(std::string_view("UDLR").find(letter));
}

// One row of the table below. When the last step is refused, `outcome` is not compared, and the
// Walked in those rows is only a filler; `after` is compared either way.
struct StepCase {
  const char* what;
  const char* board;
  const char* steps;  // of figure 1; every step but the last must be accepted
  bool lastAccepted;
  Outcome outcome;    // of the last step, when accepted
  const char* after;  // the board after the steps
};

// Each row replays its steps from the level's start and compares the last step's acceptance, its
// outcome and the drawn board. For the wide box in "#1aa~~.E", the first R leaves it on one floor
// and one water cell, still upright; the second puts both its cells over water, so it sinks and is
// drawn as "__" with the figure beside it in column 3.
TEST(BoardModel, StepsPushesAndTurnsFollowTheRules) {
  // The longest script, "DDDLLLUR", first turns the arm down onto the water, walks the figure
  // round below the box and up to its left side, and only then pushes: the final R is the step
  // under test, the seven before it are preparation.
  const StepCase cases[] = {
      {"a figure walks onto floor", "#####\n#1.E#\n#####\n", "R", true, Outcome::Walked,
       "#####\n#.1E#\n#####\n"},
      {"a step into the exit takes the figure off the board", "#####\n#1.E#\n#####\n", "RR", true,
       Outcome::Left, "#####\n#..E#\n#####\n"},
      {"water blocks a figure", "#####\n#1~E#\n#####\n", "R", false, Outcome::Walked,
       "#####\n#1~E#\n#####\n"},
      {"the outside blocks like a wall", "  ###\n 1.E#\n#####\n", "L", false, Outcome::Walked,
       "  ###\n 1.E#\n#####\n"},
      {"a box pushed onto open water sinks and becomes floor", "######\n#1a~E#\n######\n", "RR",
       true, Outcome::Walked, "######\n#..1E#\n######\n"},
      {"a box in front of a wall refuses the push", "#######\n#1a#.E#\n#######\n", "R", false,
       Outcome::Walked, "#######\n#1a#.E#\n#######\n"},
      {"a box in front of the exit refuses the push", "#####\n#1aE#\n#####\n", "R", false,
       Outcome::Walked, "#####\n#1aE#\n#####\n"},
      {"a box in front of a box refuses the push", "######\n#1ab.E\n######\n", "R", false,
       Outcome::Walked, "######\n#1ab.E\n######\n"},
      {"a wide box half over water stays upright, then sinks wholly over it",
       "########\n#1aa~~.E\n########\n", "RR", true, Outcome::PushedAndSank,
       "########\n#..1__.E\n########\n"},
      {"a figure beside the part of a box that stands on water is blocked by the water",
       "#######\n#..b..#\n#.1b~.E\n#######\n", "RR", false, Outcome::Walked,
       "#######\n#...b.#\n#..1b.E\n#######\n"},
      {"a box with a side of five cells does not enter open water",
       "###\n#~#\n#a#\n#a#\n#a#\n#a#\n#a#\n#1E\n###\n", "U", false, Outcome::Walked,
       "###\n#~#\n#a#\n#a#\n#a#\n#a#\n#a#\n#1E\n###\n"},
      {"a box of four cells moves onto open water and never sinks",
       "###\n#~#\n#a#\n#a#\n#a#\n#a#\n#1E\n###\n", "U", true, Outcome::Pushed,
       "###\n#a#\n#a#\n#a#\n#a#\n#1#\n#.E\n###\n"},
      {"the boxes that never move refuse every push", "########\n#1aaaa.E\n########\n", "R", false,
       Outcome::Walked, "########\n#1aaaa.E\n########\n"},
      {"a pushed arm turns its hurdle and carries the figure one cell",
       "#####\n#..1#\n#.+-#\n#...#\n###E#\n", "D", true, Outcome::TurnedSingle,
       "#####\n#...#\n#.+1#\n#.|.#\n###E#\n"},
      {"a four-armed hurdle carries the figure two cells",
       "#######\n#.....#\n#..|1.#\n#.-+-.#\n#..|..#\n#.....#\n####E##\n", "L", true,
       Outcome::TurnedDouble, "#######\n#.....#\n#.1|..#\n#.-+-.#\n#..|..#\n#.....#\n####E##\n"},
      {"a wall in the landing cell refuses the turn", "#####\n#..1#\n#.+-#\n#..##\n###E#\n", "D",
       false, Outcome::Walked, "#####\n#..1#\n#.+-#\n#..##\n###E#\n"},
      {"water in the landing cell lets a single carry turn the hurdle",
       "#####\n#..1#\n#.+-#\n#..~#\n###E#\n", "D", true, Outcome::TurnedSingle,
       "#####\n#...#\n#.+1#\n#.|~#\n###E#\n"},
      {"water in the landing cell refuses a double carry",
       "#######\n#.....#\n#.~|1.#\n#.-+-.#\n#..|..#\n#.....#\n####E##\n", "L", false,
       Outcome::Walked, "#######\n#.....#\n#.~|1.#\n#.-+-.#\n#..|..#\n#.....#\n####E##\n"},
      {"an arm may come to rest on open water, and then refuses every push",
       "#####\n#..1#\n#.+-#\n#.~.#\n###E#\n", "DDL", false, Outcome::Walked,
       "#####\n#...#\n#.+.#\n#.|1#\n###E#\n"},
      {"an arm met end-on blocks like a wall", "######\n#.+-1#\n#....#\n####E#\n", "L", false,
       Outcome::Walked, "######\n#.+-1#\n#....#\n####E#\n"},
      {"a box does not enter water that an arm lies on",
       "#######\n#...1.#\n#..+-.#\n#.a~..#\n#.....#\n#....E#\n#######\n", "DDDLLLUR", false,
       Outcome::Walked, "#######\n#.....#\n#..+..#\n#1a|..#\n#.....#\n#....E#\n#######\n"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BoardModel model(parsed(c.board));
    State state = model.start();
    const std::string steps = c.steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      Outcome outcome{};
      // Figures are indexed from 0 here, so 0 is the one drawn as '1'. An empty result means the
      // step was refused.
      const std::optional<State> next = model.step(state, 0, stepOf(steps[i]), &outcome);
      const bool last = i + 1 == steps.size();
      if (!last) {
        // A refused step in the middle leaves no state to go on from, so this ends the whole test,
        // later rows included, where the EXPECT checks below let the remaining rows run.
        ASSERT_TRUE(next) << "step " << i + 1 << " refused";
        state = *next;
        continue;
      }
      EXPECT_EQ(next.has_value(), c.lastAccepted);
      if (next) {
        EXPECT_EQ(outcome, c.outcome);
        state = *next;
      }
    }
    // `state` is replaced only by accepted steps, so after a refusal this draws the board that the
    // earlier steps led to. In a row with a single refused step, `after` therefore equals `board`.
    EXPECT_EQ(model.draw(state), c.after);
  }
}

TEST(BoardModel, PackedStatesComeBackWhole) {
  const BoardModel model(parsed("########\n#1aa~~.E\n#..b...#\n#.+-...#\n########\n"));
  State state = *model.step(model.start(), 0, Step::Right);
  state = *model.step(state, 0, Step::Right);
  // Two steps right push the wide box wholly over the water. Without a sunk box in the state, a
  // packing that lost `sunk` would still pass the comparison below.
  ASSERT_NE(state.sunk, 0u);
  // pack() gets a bare pointer and no length, so the buffer must have the model's own key size
  // beforehand.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(model.keyBytes()));
  model.pack(state, bytes.data());
  EXPECT_EQ(model.unpack(bytes.data()), state);
}

// Every probe of the game's footprint table ends in a cell just beyond the box's leading side,
// and every such cell is probed: the model's cells in front of a box are the game's.
TEST(BoardModel, TheGamesProbePatternsCoverExactlyTheCellsInFrontOfEachBox) {
  const game::PushDirection directions[4] = {game::PushDirection::Up, game::PushDirection::Down,
                                             game::PushDirection::Left, game::PushDirection::Right};
  // In the order of `directions` and of the letters "UDLR"; y grows upwards, so Up is +1.
  const int stepX[4] = {0, 0, -1, 1}, stepY[4] = {1, -1, 0, 0};
  for (int f = 0; f < game::kFootprintCount; ++f) {
    const auto footprint = static_cast<game::Footprint>(f);
    const game::FootprintInfo& info = game::footprintInfo(footprint);
    if (!info.hasPattern) continue;
    for (int d = 0; d < 4; ++d) {
      SCOPED_TRACE(std::string(info.name) + " pushed " + "UDLR"[d]);
      // Sets, because several probes may end in the same cell and their order does not matter.
      std::set<std::pair<int, int>> expected, probed;
      for (int dy = info.minDy; dy <= info.maxDy; ++dy) {
        for (int dx = info.minDx; dx <= info.maxDx; ++dx) {
          const int nx = dx + stepX[d], ny = dy + stepY[d];
          // A cell of the box moved one step lies in front of it only if it leaves the box's own
          // rectangle. With dx 0 to 1 and dy 0, pushed right, 0 moves to 1 and stays inside, while
          // 1 moves to 2, so only (2, 0) is expected.
          if (nx < info.minDx || nx > info.maxDx || ny < info.minDy || ny > info.maxDy) {
            expected.insert({nx, ny});
          }
        }
      }
      for (const game::FootprintProbe& probe : game::probePattern(footprint, directions[d])) {
        // The end is pulled back a quarter of a cell, then rounded to the nearest cell: a length
        // of 1.0 from dx 0 pushed right would reach 0.75 and count as cell 1. Across the push the
        // step is 0, so only the probe's start decides the cell.
        const float reach = probe.length - 0.25f;
        probed.insert({static_cast<int>(std::lround(probe.dx + stepX[d] * reach)),
                       static_cast<int>(std::lround(probe.dy + stepY[d] * reach))});
      }
      EXPECT_EQ(probed, expected);
    }
  }
}

// solutionText() gets only the moves and the number of figures, no board, so a figure's last
// listed move counts as its departure. In the row for four figures, control starts at figure 1; X
// U moves figure 2 out and passes control to figure 3, so reaching figure 1 takes two changes, by
// way of figure 4.
TEST(Solution, TheChangeButtonIsPressedWhereTheNextStepBelongsToAnotherFigure) {
  struct Case {
    const char* what;
    int figures;
    // The first number of each move is the figure counted from 0, while the descriptions count
    // from 1.
    std::vector<Move> moves;
    const char* text;
  };
  const Case cases[] = {
      {"one figure never changes", 1, {{0, Step::Right}, {0, Step::Up}}, "RU"},
      {"two figures: each change passes to the other",
       2,
       {{1, Step::Right},
        {0, Step::Left},
        {0, Step::Left},
        {1, Step::Up},
        {1, Step::Up},
        {0, Step::Down}},
       "XRXLLXUUD"},  // the last step of each figure takes it out; control passes on
      {"a departure passes control on by itself", 2, {{0, Step::Right}, {1, Step::Up}}, "RU"},
      {"three figures: after figure 1 leaves, control goes to figure 2; figure 3 is one change "
       "away",
       3,
       {{0, Step::Right}, {2, Step::Up}, {1, Step::Up}, {2, Step::Up}, {1, Step::Up}},
       "RXUXUXUU"},
      {"four figures: the change skips figures that have left",
       4,
       {{1, Step::Up}, {0, Step::Left}, {3, Step::Up}, {2, Step::Up}, {3, Step::Up}},
       "XUXXLXUXUU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(solutionText(c.moves, c.figures), c.text);
  }
}

}  // namespace
}  // namespace solver
