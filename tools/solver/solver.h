// The solver: a breadth-first search over the states of a level for the fewest steps as the
// game counts them, and the solution written the way the game replays it.
//
// Every step, push, turn and step into the exit costs one and the change button costs nothing,
// so a breadth-first search over the board states (which figure is steered is not part of a
// state: it can be changed for free) finds a shortest solution, and a search that runs out of
// states proves that there is none.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "solver/board_model.h"

namespace solver {

struct Move {
  int figure = 0;  // 0-based
  Step step = Step::Up;
  bool operator==(const Move&) const = default;
};

struct SearchOptions {
  // Stop after this many states without an answer (0: no limit).
  std::size_t stateLimit = 0;
  // Only this figure moves (the others stand where they are) and the goal is that it leaves.
  int onlyFigure = -1;
  // When set, the steps for which it answers true are left out (solve() only): whether a level
  // can be finished in par without some kind of step.
  std::function<bool(const State& from, const Successor& step)> refuse;
};

struct SearchResult {
  bool solved = false;
  bool exhausted = false;  // every reachable state was seen: no (shorter) solution exists
  std::vector<Move> moves;
  std::size_t statesExplored = 0;
  double seconds = 0.0;
  int par() const { return static_cast<int>(moves.size()); }
};

SearchResult solve(const BoardModel& model, const SearchOptions& options = {});

// As solve(), and among the shortest solutions one with the fewest presses of the change
// button: the search also follows which figure is steered, with the change button as a move
// that costs no step. For a level with one figure this is solve().
SearchResult solveWithFewestChanges(const BoardModel& model, const SearchOptions& options = {});

// The letters the game replays: U, D, L, R for steps of the steered figure, with the change
// button (X) pressed wherever the next step belongs to another figure. Follows the game's
// change of figure: the change button passes control on in the cycle 1, 2, ... skipping
// figures that have left, and a figure's departure passes control on by itself.
std::string solutionText(const std::vector<Move>& moves, int figureCount);

// The moves of a solution text, replayed on the model; nothing when a step is refused there, a
// letter is not U, D, L, R or X, or the text does not finish the level. `failedAt` gets the
// index of the letter at fault.
std::optional<std::vector<Move>> movesOf(const BoardModel& model, const std::string& text,
                                         int* failedAt = nullptr);

// Which figure steers after each change and departure, as the level controller passes control.
class Steering {
 public:
  explicit Steering(int figureCount);
  int steered() const { return steered_; }  // 0-based
  // The change button.
  void change(const std::array<bool, 4>& onBoard);
  // The steered figure has left through the exit.
  void departed(const std::array<bool, 4>& onBoard);

 private:
  int figureCount_;
  int steered_ = 0;
  int next_ = 1;  // the figure the next change tries first
};

}  // namespace solver
