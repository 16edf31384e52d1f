// Plays a level's stored solution through the real frame loop without a window, as a player
// would: every step presses and releases the steered figure's arrow button and waits until the
// board is at rest; X clicks the change button, Z the undo button and its confirmation. Or by
// taps on the board's cells alone, as a player who walks by tapping would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/math.h"

namespace app {

// The board as it stands: what the solver's model must agree with after every move.
struct BoardObservation {
  std::vector<std::optional<platform::Vec3>> figures;  // figure k's position; none once it left
  std::vector<platform::Vec3> boxes;                   // in the order of the level's boxes
  std::vector<bool> sunk;
  std::vector<int> hurdles;  // orientation index 1 to 4 (where arm 1 points)
  int countStep = 0;
  int steered = 0;  // 1 to 4
};

struct ReplayReport {
  bool completed = false;
  int steps = 0;        // steps counted when the level was completed (or when play stopped)
  int failedMove = -1;  // index of the solution letter at fault; -1 when none was
  int cellTaps = 0;     // taps on cells of the board, when played by taps
  std::string message;  // what went wrong, naming the level and the move
};

class SolutionReplay {
 public:
  // Starts level `level` of `game` (whose level library holds it) and waits for its start.
  SolutionReplay(GameApp& game, int level);
  // Plays on in level `level` as `game` runs it now (a level brought back from where it was
  // left, say), without starting it again.
  struct PlayOn {};
  SolutionReplay(GameApp& game, int level, PlayOn);

  // Plays one letter: U, D, L, R, X or Z. Answers false, with the reason in `problem()`, when
  // the game did not do what the letter asks (a step refused or counted twice, no change
  // button to press, a level that ended before the letter).
  bool play(char move);
  // Plays every letter in turn and reports how the level ended.
  ReplayReport playAll(const std::string& solution);
  // Plays the solution by taps on cells: a run of plain steps is one tap on the cell where it
  // ends when that is a shortest walk (else its longest beginning that is, and so on), a push a
  // tap on the box or arm beside the figure, the step out a tap on the exit; X and Z are played
  // on their buttons as playAll does. Every tap must count exactly the steps of its letters.
  ReplayReport playByTaps(const std::string& solution);

  bool completed() const { return completed_; }
  int completedSteps() const { return completedSteps_; }
  const std::string& problem() const { return problem_; }
  // The board at rest; only while the level runs.
  BoardObservation observe();

 private:
  void frame();
  void waitForRest();
  // Taps the centre of a board cell through the pointer path of the window's touches.
  void tapCell(int x, int y);
  // How many of the letters from `first` one tap plays, and on which cell; answers 0 letters when
  // the letter at `first` is no step.
  std::size_t tapFor(const std::string& solution, std::size_t first, int& x, int& y);
  // Ends a report on a letter that went wrong.
  ReplayReport failed(const std::string& solution, std::size_t index);
  // Ends a report once every letter is played.
  ReplayReport ended(const std::string& solution);
  bool running();
  int steeredFigure();
  int figuresOut();

  GameApp& game_;
  int level_;
  int figures_;
  bool completed_ = false;
  int completedSteps_ = 0;
  std::string problem_;
  std::string notStarted_;
};

}  // namespace app
