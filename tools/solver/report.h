// The level report: figures that say whether a level asks anything of the player, for the
// designers and for the check over every shipped level.
//
// Design note. The report walks the whole graph of states reachable from the start (every
// figure's every accepted step, as the solver's search steps), then
//  - the dead-end share: a search backwards from every finished state (all figures gone) marks
//    the states from which the level can still be finished; the others are dead ends, where
//    only a restart or an undo helps;
//  - the walking share: over the edges of the shortest-path graph (those that lead from a state
//    at distance d from the start to one at d + 1), the least number of plain steps (a figure
//    walks to a neighbouring floor cell, or through the exit, and nothing else changes: no push,
//    no turn, no sink) with which a finished state is reached in par; the share is that over par;
//  - the needed pieces: each box, and each turnstile with its pivot and arms, is made a wall
//    where it stands in a copy of the level read by the game's own reader, and the copy is
//    solved again; a piece is needed when the copy has no solution or a longer one.
// Everything is exact: a state counts once however many ways lead to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "scenes/level_file.h"
#include "solver/solver.h"

namespace solver {

// One box or turnstile of a level, and what fixing it in place does to the level.
struct PieceReport {
  enum class Kind { Box, Turnstile };
  Kind kind = Kind::Box;
  std::string name;  // "box a", "turnstile 2" (turnstiles counted in the map's reading order)
  std::string tag;   // the same for machines: "a", "t2"
  int x = 0, y = 0;  // the box's pivot or the turnstile's pivot cell
  std::optional<int> parWhenFixed;  // nothing: the level cannot be finished with it fixed
  bool needed = false;
  // A box of a size that never moves (4x1, 5x1) is a wall already: fixing it changes nothing,
  // so it is neither needed nor unneeded and is left out of unneeded().
  bool neverMoves = false;
};

struct LevelReport {
  bool solved = false;
  int par = 0;
  std::size_t statesExplored = 0;  // the breadth-first search's states up to its first solution
  std::size_t reachableStates = 0;
  std::size_t deadEndStates = 0;   // reachable states from which the level cannot be finished
  int plainSteps = 0;              // the fewest plain steps of any shortest solution
  std::vector<Move> leastWalking;  // a shortest solution with that many plain steps
  std::string leastWalkingText;    // the same as the game replays it
  std::vector<PieceReport> pieces;
  double seconds = 0.0;

  double deadEndShare() const;
  double walkingShare() const;
  // The pieces nothing needs, by name ("box a", "turnstile 2"), leaving out boxes that never
  // move; empty when every piece is needed.
  std::vector<std::string> unneeded() const;
};

// Whether a step is a plain step: the figure walked (onto floor or out through the exit) and no
// box, sink or turnstile changed. The step into the exit is walking too: it asks nothing.
bool plainStep(const State& from, const State& to);

// The figures of the reachable graph alone (par, states, dead ends, walking), without the
// pieces.
LevelReport reportGraph(const BoardModel& model);

// The whole report of a level as the game's reader parsed it.
LevelReport reportLevel(const game::LevelDefinition& level);

// The level with one piece (a box's index, or a turnstile's index in level.hurdles) made a wall
// where it stands, read again by the game's reader.
game::LevelDefinition withPieceFixed(const game::LevelDefinition& level, PieceReport::Kind kind,
                                     std::size_t index);

// The report as people read it, several lines, and as one line for machines:
// "report file=level-07.txt level=7 par=21 states=... deadshare=0.352 walkshare=0.429
// unneeded=- pieces=a:needed,t1:par23" (shares to three decimals).
std::string reportText(const std::string& file, const LevelReport& report);
std::string reportLine(const std::string& file, int number, const LevelReport& report);
// One row of the table in levels/README.md: number, title, par, states, the two shares and the
// pieces nothing needs.
std::string reportRow(int number, const std::string& title, const LevelReport& report);

}  // namespace solver
