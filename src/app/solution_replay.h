// Plays a level's stored solution through the real frame loop without a window, as a player
// would: every step presses and releases the steered figure's arrow button and waits until the
// board is at rest; X clicks the change button, Z the undo button and its confirmation.
#pragma once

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

  bool completed() const { return completed_; }
  int completedSteps() const { return completedSteps_; }
  const std::string& problem() const { return problem_; }
  // The board at rest; only while the level runs.
  BoardObservation observe();

 private:
  void frame();
  void waitForRest();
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
